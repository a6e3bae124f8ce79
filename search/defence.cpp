#include "search/defence.h"

#include <algorithm>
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

/// Per byte value: its set bits.
constexpr std::array<std::uint8_t, 256> ByteBits = [] {
  std::array<std::uint8_t, 256> bits{};
  for (int b = 1; b < 256; ++b) bits[b] = std::uint8_t(bits[b / 2] + b % 2);
  return bits;
}();

/// Sets bit i of `marked` for each place from + i in [from, to) of the list that holds one of
/// the cells `wanted[0 .. count-1]` (1 to 4 of them, each in the list at most once); returns
/// how many it set. One pass over the range, eight places at a time, that stops once it has
/// found them all: the only branch on what it reads.
int markPlaces(CellBits& marked, const MoveList& list, int from, int to, const CellIndex* wanted,
               int count) {
  const Lanes w0 = everyLane(std::int16_t(wanted[0])),
              w1 = everyLane(std::int16_t(wanted[count > 1 ? 1 : 0])),
              w2 = everyLane(std::int16_t(wanted[count > 2 ? 2 : 0])),
              w3 = everyLane(std::int16_t(wanted[count > 3 ? 3 : 0]));
  const auto hitsAt = [&](const CellIndex* block) {
    const Lanes cells = loadLanes(block);
    return laneBits(orLanes(equalToAny(cells, w0, w1, w2), equalLanes(cells, w3)));
  };
  // Place from + at of the range, eight at a time.
  const CellIndex* cells = list.cells.data() + from;
  const unsigned size = unsigned(to - from);
  int found = 0;
  const auto mark = [&](unsigned at, unsigned hits) {
    marked[at / 64] |= std::uint64_t(hits) << (at % 64);
    found += ByteBits[hits];
  };
  unsigned at = 0;
  for (; at + 8 <= size; at += 8) {
    mark(at, hitsAt(cells + at));
    if (found == count) return found;
  }
  if (at < size) {
    // The last few places: a whole block where the list has room for one, masked to the range.
    unsigned hits = 0;
    if (from + at + 8 <= CellCount) {
      hits = hitsAt(cells + at);
    } else {
      for (unsigned k = 0; at + k < size; ++k)
        for (int j = 0; j < count; ++j) hits |= unsigned(cells[at + k] == wanted[j]) << k;
    }
    mark(at, hits & ((1u << (size - at)) - 1));
  }
  return found;
}

}  // namespace

std::uint16_t keepDefences(MoveList& list, const ThreatMap& attacker, const ThreatMap& defender) {
  const int first = list.cursor, end = list.searchEnd;
  // The kept cells: the defender's four-making cells (its linked cells near a stone, a word at
  // a time), then the defusing cells that make no four. No cell comes twice: a defusing cell
  // is linked to none.
  std::array<CellIndex, CellCount> wanted;
  int count = 0;
  const auto want = [&](CellIndex cell) {
    wanted[count] = cell;
    count += list.board[cell] == Empty;  // a stone is in no list
  };
  for (int w = 0; w < CellWords; ++w)
    for (std::uint64_t linked = defender.linked[w] & list.neighbourhood[w]; linked != 0;
         linked &= linked - 1)
      want(CellIndex(w * 64 + std::countr_zero(linked)));
  // A cell that defuses every group defuses the first: its owner or one of its two members;
  // the other groups are left to check.
  for (const CellIndex cell : defusingCells(attacker.groups[0]))
    if (cell < CellCount && holdsCell(list.neighbourhood, cell) && !hasPartner(defender, cell) &&
        defusesGroupsFrom(attacker, 1, cell))
      want(cell);
  // Bit i of `marked` for each kept cell at cells[first + i], four cells to a pass. Instead of
  // a scan for each cell that stopped at its place, where the branch is hard to foresee: 1.3% /
  // 1.4% faster (20x20 / 15x15, 21 pinned pairs at depth 110) for 0.41% / 0.41% more search
  // instructions when measured.
  CellBits marked{};
  int kept = 0;
  for (int j = 0; j < count; j += 4)
    kept += markPlaces(marked, list, first, end, wanted.data() + j, std::min(count - j, 4));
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
