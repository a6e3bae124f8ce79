#pragma once
// Proofs of wins by continuous fours: the attacker plays only fours, the defender only the
// completion cell; a double four (or a double-four cell surviving a block) wins.
#include <array>
#include <cstdint>

#include "position/threat_map.h"

namespace vireo {

/// Per cell: the cells on its four lines within 4 steps, ascending; cells[32] the count.
struct LineNeighbourRow {
  std::array<std::uint16_t, 33> cells;
  constexpr std::uint16_t count() const { return cells[32]; }
};
extern const std::array<LineNeighbourRow, CellCount> LineNeighbours;

inline constexpr std::int16_t ScoutThreatDepth = 190;
inline constexpr std::int16_t FullThreatDepth = 90;

/// The attacker has just put its stone byte on fourCell. Value from the defender's view:
/// 0 (nothing proven) or a loss value.
template <Player Attacker>
Value answerFour(Position& position, std::int16_t depth, std::uint16_t ply, const ThreatMap& defenderThreats,
                 const ThreatMap& attackerThreats, CellIndex fourCell, CellIndex lastFourCell);
/// The defender has just put its stone byte on blockCell. Value from the attacker's view.
template <Player Attacker>
Value nextFour(Position& position, std::int16_t depth, std::uint16_t ply, const ThreatMap& attackerThreats,
               const ThreatMap& defenderThreats, CellIndex blockCell, CellIndex lastFourCell);

}  // namespace vireo
