#pragma once
// Static evaluation as a sum of per-window values, and per-cell gains kept incrementally.
#include <array>
#include <cstdint>
#include <type_traits>

#include "position/line_neighbours.h"
#include "position/position.h"
#include "position/window_values.h"

namespace vireo {

/// Per empty cell: the change of the evaluation a stone would cause. An EngineGain table
/// holds it from the engine's view for an engine stone; an OpponentGain table from the
/// opponent's view for an opponent stone. Entries of occupied cells mean nothing (the updates
/// may leave a stone's own entry as it was). Copied whole by every search node.
struct GainTable {
  std::array<std::int16_t, CellCount> gains;
};
static_assert(sizeof(GainTable) == 2 * CellCount);
static_assert(std::is_trivially_copyable_v<GainTable>);

// windowValue (window_values.h): value of one window code from the engine's view.

/// Sum of the window values, engine's view, 16-bit wrapping.
Value staticEvaluation(const Position& position);
/// The engine's gains from scratch: per cell, the sum of windowGain(Engine, false, code) over
/// the windows containing it (and, standard rule, of windowGain(Engine, true, code) over the
/// windows it flanks), each times its window's weight.
void computeEngineGain(GainTable& table, const Position& position);
/// The opponent's gains from scratch, the same sums of windowGain(Opponent, ...): from the
/// opponent's view.
void computeOpponentGain(GainTable& table, const Position& position);
/// After placeStone(cell, mover): bring the `target` player's gains up to date.
/// The tests' plain reference for applyGainDeltasToBoth, which the search calls.
void applyGainDeltas(GainTable& table, const Position& position, CellIndex cell, Player mover,
                     Player target);
/// Both players' gains after placeStone(cell, mover) in one pass over the stone's lines: each
/// entry ends as the two applyGainDeltas calls leave it. The tables are different ones.
void applyGainDeltasToBoth(GainTable& engineGains, GainTable& opponentGains,
                           const Position& position, CellIndex cell, Player mover);
/// Reach of a stone's gain changes along each of its four lines: the windows through the
/// stone hold the cells up to four away; under the standard rule their flank cells lie five
/// away, and the flank cells of the windows the stone flanks six.
inline constexpr int GainReach = StandardRule ? 6 : 4;
/// Whether a stone on `stone` may change the gain of another cell: only the cells of its
/// four lines within reach can change.
inline bool gainMayChange(CellIndex cell, CellIndex stone) {
  return holdsCell(LineNeighbourSetsWithin<GainReach>[stone], cell);
}
/// Horizon variant: an engine stone on `cell` is on the board but not yet in the codes;
/// updates the opponent's gains as if it were.
void applyOpponentGainDeltasHorizon(GainTable& table, const Position& position, CellIndex cell);
/// The same horizon change for one cell alone: the entry of `target` that
/// applyOpponentGainDeltasHorizon would leave in `table`, from the same sums over the one
/// line of `cell` that holds `target` (all four for `cell` itself); the table is unchanged.
std::int16_t opponentGainAfterHorizon(const GainTable& table, const Position& position,
                                      CellIndex cell, CellIndex target);

}  // namespace vireo
