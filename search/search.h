#pragma once
// The engine's entry: choose the move for a loaded position.
#include <cstdint>

#include "position/position.h"

namespace vireo {

/// Result of a root search, for the benchmark tool.
struct RootResult {
  CellIndex move;
  Value value;  ///< best value of the last completed iteration (0 when no search ran)
  int depth;    ///< depth of the last completed iteration (0 when no search ran)
};

/// The cell the engine plays: the centre on an empty board, else searchRoot.
CellIndex chooseMove(Position& position);
/// The full root search with its figures.
RootResult searchRoot(Position& position);

}  // namespace vireo
