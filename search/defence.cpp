#include "search/defence.h"

#include <utility>

namespace vireo {

bool defusesEveryGroup(const ThreatMap& attacker, CellIndex cell) {
  for (int g = 0; g < attacker.groupCount; ++g) {
    const PartnerGroup& group = attacker.groups[g];
    const bool defused =
        group.owner == cell || (group.count <= 2 && (group.members[0] == cell || group.members[1] == cell));
    if (!defused) return false;
  }
  return true;
}

void countCovers(CoverCounts& covers, const ThreatMap& attacker) {
  covers.fill(0);
  for (int g = 0; g < attacker.groupCount; ++g) {
    const PartnerGroup& group = attacker.groups[g];
    ++covers[group.owner];
    if (group.count == 2) {
      ++covers[group.members[0]];
      ++covers[group.members[1]];
    }
  }
}

std::uint16_t keepDefences(MoveList& list, const CoverCounts& covers, const ThreatMap& attacker,
                           const ThreatMap& defender) {
  const auto keep = [&](CellIndex c) { return covers[c] == attacker.groupCount || hasPartner(defender, c); };
  // front: first cell not yet known to be kept; back: one past the last cell not yet known
  // to be dropped.
  int front = list.cursor;
  int back = list.searchEnd;
  for (;;) {
    while (front < back && keep(list.cells[front])) ++front;
    while (back - 1 > front && !keep(list.cells[back - 1])) --back;
    if (back - 1 <= front) break;
    std::swap(list.cells[front], list.cells[back - 1]);
    ++front;
    --back;
  }
  list.searchEnd = std::uint16_t(front);
  if (list.pickEnd > list.searchEnd) list.pickEnd = list.searchEnd;
  return std::uint16_t(front - list.cursor);
}

std::uint16_t filterDefences(MoveList& list, const ThreatMap& attacker, const ThreatMap& defender) {
  CoverCounts covers;
  countCovers(covers, attacker);
  return keepDefences(list, covers, attacker, defender);
}

}  // namespace vireo
