#include "search/defence.h"

#include <array>
#include <bit>
#include <utility>

#include "position/simd.h"

namespace vireo {

namespace {

/// Whether a stone on `cell` defuses the groups `from` .. groupCount-1 of `attacker`.
bool defusesGroupsFrom(const ThreatMap& attacker, int from, CellIndex cell) {
  for (int g = from; g < attacker.groupCount; ++g)
    if (!defuses(attacker.groups[g], cell)) return false;
  return true;
}

}  // namespace

bool defusesEveryGroup(const ThreatMap& attacker, CellIndex cell) {
  return defusesGroupsFrom(attacker, 0, cell);
}

void countCovers(CoverCounts& covers, const ThreatMap& attacker) {
  covers.fill(0);
  for (int g = 0; g < attacker.groupCount; ++g)
    for (const CellIndex cell : defusingCells(attacker.groups[g]))
      if (cell != NoMove) ++covers[cell];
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
  // Bit i of `marked` for each kept cell at cells[first + i]: the defender's four-making cells
  // (its linked cells near a stone, a word at a time), then the defusing cells that make no
  // four. No cell is found twice: a defusing cell is linked to none.
  CellBits marked{};
  int kept = 0;
  const auto keep = [&](CellIndex cell) {
    if (list.board[cell] != Empty) return;  // in no list
    if (const int place = placeOf(list, first, end, cell); place >= 0) {
      addCell(marked, place - first);
      ++kept;
    }
  };
  for (int w = 0; w < CellWords; ++w)
    for (std::uint64_t linked = defender.linked[w] & list.neighbourhood[w]; linked != 0;
         linked &= linked - 1)
      keep(CellIndex(w * 64 + std::countr_zero(linked)));
  // A cell that defuses every group defuses the first: its owner or one of its two members;
  // the other groups are left to check.
  for (const CellIndex cell : defusingCells(attacker.groups[0]))
    if (cell < CellCount && holdsCell(list.neighbourhood, cell) && !hasPartner(defender, cell) &&
        defusesGroupsFrom(attacker, 1, cell))
      keep(cell);
  // The partition's swaps: the dropped cells in front of the kept count, in ascending order,
  // take the kept cells behind it, in descending order. There are as many of either, so the
  // highest marks taken one by one are all behind it.
  int backWord = (end - first - 1) / 64;
  std::uint64_t back = kept > 0 ? marked[backWord] : 0;
  for (int w = 0; w * 64 < kept; ++w) {
    const int inWord = kept - w * 64;
    std::uint64_t dropped =
        ~marked[w] & (inWord >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << inWord) - 1);
    for (; dropped != 0; dropped &= dropped - 1) {
      while (back == 0) back = marked[--backWord];
      const int top = 63 - std::countl_zero(back);
      back ^= std::uint64_t(1) << top;
      std::swap(list.cells[first + w * 64 + std::countr_zero(dropped)],
                list.cells[first + backWord * 64 + top]);
    }
  }
  list.searchEnd = std::uint16_t(first + kept);
  if (list.pickEnd > list.searchEnd) list.pickEnd = list.searchEnd;
  return std::uint16_t(kept);
}

}  // namespace vireo
