#pragma once
// Threat maps brought up to date only where a stone changes them. The searches copy a map
// for every stone they play; most stones leave one of the two maps as it was, and then the
// parent's map serves unchanged, without a copy.
#include <cstdint>

#include "position/threat_map.h"
#include "position/record_copy.h"

namespace vireo {

/// A player's links after the other player's stone on `cell`: only cell's links go. That is
/// the map itself when cell had none; otherwise `copy`, filled and updated.
inline const ThreatMap& withoutCell(ThreatMap& copy, const ThreatMap& map, CellIndex cell) {
  if (!hasPartner(map, cell)) return map;
  copyThreatMap(copy, map);
  unlinkCell(copy, cell);
  return copy;
}

/// A player's links after the player's own stone on `cell` (already in the codes): the map
/// itself when the stone changes nothing (cell had no link, no live three of the player runs
/// through it and, standard rule, it kills no three of the player by standing on its flank),
/// otherwise `copy`, filled and updated.
/// Inlined into every caller, where the player is known: the code lanes are then constants
/// (see hitsThrough for what it bought).
[[gnu::always_inline]] inline const ThreatMap& withOwnStone(ThreatMap& copy, const ThreatMap& map,
                                                            const Position& position, Player player,
                                                            CellIndex cell) {
  const OwnStoneThrees threes = ownStoneThrees(position, cell, countedStone(player));
  if (!hasPartner(map, cell) && threes.made == 0 && threes.killed == 0) return map;
  copyThreatMap(copy, map);
  updateOwnThreatMap(copy, position, cell, threes);
  return copy;
}

}  // namespace vireo
