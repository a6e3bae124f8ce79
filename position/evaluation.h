#pragma once
// Static evaluation as a sum of per-window values, and per-cell gains kept incrementally.
#include <array>
#include <cstdint>

#include "position/position.h"

namespace vireo {

/// Per empty cell: the change of the evaluation a stone would cause. An EngineGain table
/// holds it from the engine's view for an engine stone; an OpponentGain table from the
/// opponent's view for an opponent stone.
struct GainTable {
  std::array<std::int16_t, CellCount> gains;
};

/// Value of one window code from the engine's view.
Value windowValue(WindowCode code);
/// Sum of the window values, engine's view, 16-bit wrapping.
Value staticEvaluation(const Position& position);
void computeEngineGain(GainTable& table, const Position& position);
void computeOpponentGain(GainTable& table, const Position& position);
/// After placeStone(cell, mover): bring the `target` player's gains up to date.
void applyGainDeltas(GainTable& table, const Position& position, CellIndex cell, Player mover, Player target);
/// Horizon variant: an engine stone on `cell` is on the board but not yet in the codes;
/// updates the opponent's gains as if it were.
void applyOpponentGainDeltasHorizon(GainTable& table, const Position& position, CellIndex cell);

}  // namespace vireo
