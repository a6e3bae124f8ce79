#pragma once
// The engine's entry: choose the move for a loaded position.
#include <cstdint>

#include "position/position.h"
#include "search/depths.h"

namespace vireo {

/// Root ordering score of the move of an exact, undecided table entry: first in the first
/// iteration.
inline constexpr std::int16_t TableMoveScore = 10000;

/// Result of a root search, for the benchmark tool.
struct RootResult {
  CellIndex move;
  Value value;  ///< best value of the last completed iteration (0 when no search ran)
  int depth;    ///< depth of the last completed iteration (0 when no search ran)
};

/// What the last chooseMove found (depth and value 0 when it answered without a search), for
/// the browser's search report.
extern RootResult lastSearch;

/// The cell the engine plays: the centre on an empty board, else searchRoot's move. NoMove
/// only when the board is full. The transposition table must exist.
CellIndex chooseMove(Position& position);
/// The full root search with its figures. Reads searchControl (deadlines, maxDepth,
/// useClock) and hands the position back with its board as loaded.
RootResult searchRoot(Position& position);

}  // namespace vireo
