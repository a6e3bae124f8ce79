#include "search/defence.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

#include "position/simd.h"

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

namespace {

/// The place of `cell` in [from, to) of the list, or -1.
int placeOf(const MoveList& list, int from, int to, CellIndex cell) {
  const CellIndex* cells = list.cells.data();
  const Lanes wanted = everyLane(std::int16_t(cell));
  int i = from;
  for (; i + 8 <= to; i += 8)
    if (const unsigned hits = laneBits(equalLanes(loadLanes(cells + i), wanted)); hits != 0)
      return i + std::countr_zero(hits);
  for (; i < to; ++i)
    if (cells[i] == cell) return i;
  return -1;
}

}  // namespace

std::uint16_t keepDefences(MoveList& list, const ThreatMap& attacker, const ThreatMap& defender) {
  const int first = list.cursor, end = list.searchEnd;
  // The places of the kept cells: the defender's four-making cells (its linked cells, a word
  // at a time), then the defusing cells that make no four.
  std::array<std::uint16_t, CellCount> places;
  int kept = 0;
  const auto keep = [&](CellIndex cell) {
    if (!isCandidate(list, cell)) return;  // in no list
    if (const int place = placeOf(list, first, end, cell); place >= 0) places[kept++] = std::uint16_t(place);
  };
  for (int w = 0; w < CellWords; ++w)
    for (std::uint64_t linked = defender.linked[w]; linked != 0; linked &= linked - 1)
      keep(CellIndex(w * 64 + std::countr_zero(linked)));
  // A cell that defuses every group defuses the first: its owner or one of its two members.
  const PartnerGroup& group = attacker.groups[0];
  const std::array<CellIndex, 3> defusing{group.owner, group.count == 2 ? group.members[0] : NoMove,
                                          group.count == 2 ? group.members[1] : NoMove};
  for (const CellIndex cell : defusing)
    if (cell < CellCount && !hasPartner(defender, cell) && defusesEveryGroup(attacker, cell)) keep(cell);
  // The partition's swaps: the places of dropped cells in front of the kept count, in
  // ascending order, take the kept cells behind it, in descending order.
  std::sort(places.begin(), places.begin() + kept);
  const int split = first + kept;
  for (int place = first, lo = 0, hi = kept - 1; place < split; ++place) {
    if (lo < kept && places[lo] == place)
      ++lo;
    else
      std::swap(list.cells[place], list.cells[places[hi--]]);
  }
  list.searchEnd = std::uint16_t(split);
  if (list.pickEnd > list.searchEnd) list.pickEnd = list.searchEnd;
  return std::uint16_t(kept);
}

}  // namespace vireo
