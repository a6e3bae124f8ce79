#pragma once
// Proofs of wins by continuous fours: the attacker plays only fours, the defender only the
// completion cell; a double four (or a double-four cell surviving a block) wins.
//
// Two steps call each other, each on private copies of both players' threat maps:
//   answerFour  the attacker has just made a four; the defender must block its completion
//   nextFour    the defender has just blocked; the attacker needs a new four near the last
//               one, or must answer a counter-four with a four of its own
// Each step adds the codes of the stone its caller put on the board and lifts them before
// it returns; the caller sets and clears the stone byte. Nothing persists between calls.
#include <cstdint>

#include "position/line_neighbours.h"
#include "position/map_updates.h"
#include "position/threat_map.h"

namespace vireo {

/// Depth of the search from a null-window node: at most ten fours along a line.
inline constexpr std::int16_t ScoutThreatDepth = 190;
/// Depth of the search from a full-window node: at most five fours along a line.
inline constexpr std::int16_t FullThreatDepth = 90;
/// A step needs more than this depth (tenths of a ply) to play anything.
inline constexpr std::int16_t ThreatDepthFloor = 9;
/// Depth one step costs.
inline constexpr std::int16_t ThreatStep = 10;

/// The attacker has just put its stone byte on fourCell (ply: the ply of that four). Value
/// from the defender's view: 0 (nothing proven) or a loss value.
template <Player Attacker>
Value answerFour(Position& position, std::int16_t depth, std::uint16_t ply,
                 const ThreatMap& defenderThreats, const ThreatMap& attackerThreats,
                 CellIndex fourCell);
/// The defender has just put its stone byte on blockCell (ply: the ply of that block), the
/// answer to the attacker's four on fourCell; the attacker's links come without blockCell's
/// already. Value from the attacker's view: 0 or a win value.
template <Player Attacker>
Value nextFour(Position& position, std::int16_t depth, std::uint16_t ply,
               const ThreatMap& attackerThreats, const ThreatMap& defenderThreats,
               CellIndex blockCell, CellIndex fourCell);

/// The attacker's links once its four on fourCell (the stone byte set, the codes without it;
/// madeThrees: the live threes the stone makes, as hitsThrough gives them) is blocked on
/// `block` (not yet on the board): `before` with the four's stone added as updateOwnThreatMap
/// adds it, and then every link of the block taken out. Every cell that keeps two partners
/// then is a double-four cell the block leaves standing.
/// For the tests alone: the search's own form of these links, checked against the plain update.
void linksAfterBlock(ThreatMap& after, const ThreatMap& before, const Position& position,
                     Player attacker, CellIndex fourCell, CellIndex block,
                     std::uint32_t madeThrees);

extern template Value answerFour<Engine>(Position&, std::int16_t, std::uint16_t, const ThreatMap&,
                                         const ThreatMap&, CellIndex);
extern template Value answerFour<Opponent>(Position&, std::int16_t, std::uint16_t, const ThreatMap&,
                                           const ThreatMap&, CellIndex);
extern template Value nextFour<Engine>(Position&, std::int16_t, std::uint16_t, const ThreatMap&,
                                       const ThreatMap&, CellIndex, CellIndex);
extern template Value nextFour<Opponent>(Position&, std::int16_t, std::uint16_t, const ThreatMap&,
                                         const ThreatMap&, CellIndex, CellIndex);

}  // namespace vireo
