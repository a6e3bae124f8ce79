#pragma once
// Answers to the other side's double-four cells. A group of a threat map is a cell where one
// stone makes two fours at once; a stone defuses the group when it takes the group's owner,
// or one of the two partners of an owner that has exactly two.
#include <array>
#include <cstdint>

#include "position/move_list.h"
#include "position/threat_map.h"

namespace vireo {

/// The cells whose stone defuses `group`: its owner and, when it has exactly two partners,
/// both of them; NoMove in the places left.
inline std::array<CellIndex, 3> defusingCells(const PartnerGroup& group) {
  const bool pair = group.count == 2;
  return {group.owner, pair ? group.members[0] : NoMove, pair ? group.members[1] : NoMove};
}
/// Whether a stone on `cell` defuses `group`: `cell` is one of its defusingCells.
inline bool defuses(const PartnerGroup& group, CellIndex cell) {
  return group.owner == cell ||
         (group.count == 2 && (group.members[0] == cell || group.members[1] == cell));
}

/// Per cell: the number of the attacker's double-four groups a stone there defuses.
using CoverCounts = std::array<std::uint8_t, CellCount>;

/// True when a stone on `cell` defuses every double-four group of `attacker` (also when
/// there is none).
bool defusesEveryGroup(const ThreatMap& attacker, CellIndex cell);

/// Cover counts of every group of `attacker`: 1 at its owner, and 1 at each member of a
/// group with exactly two members.
void countCovers(CoverCounts& covers, const ThreatMap& attacker);

/// Keep in the unpicked range cells[cursor .. searchEnd-1] only the cells that defuse every
/// group of `attacker` or that make a four for `defender`, the kept cells first. The list
/// ends up as after an in-place partition that scans forward for a cell to drop, backward for
/// a cell to keep, swaps them, and goes on after the swapped front cell; but as the kept
/// cells are few, they are found from the threat maps and only their places are looked up.
/// Every cell of the list must be empty and near a stone (a cell that is not has no place to
/// look up), and `attacker` must hold a group. searchEnd becomes the end of the kept cells
/// and pickEnd is lowered to it.
/// Returns the number of kept cells.
std::uint16_t keepDefences(MoveList& list, const ThreatMap& attacker, const ThreatMap& defender);

}  // namespace vireo
