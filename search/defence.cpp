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

/// Words of a bitmap with one bit per place of a list.
constexpr int PlaceWords = (CellCount + 63) / 64;
using PlaceBits = std::array<std::uint64_t, PlaceWords>;

/// The first place from `from` on whose bit is clear; the bits past the list are clear.
int firstClear(const PlaceBits& bits, int from) {
  int w = from / 64;
  std::uint64_t clear = ~bits[w] & (~std::uint64_t(0) << (from % 64));
  while (clear == 0) clear = ~bits[++w];
  return w * 64 + std::countr_zero(clear);
}

/// The last place below `below` and above `above` whose bit is set, or `above` when none.
int lastSet(const PlaceBits& bits, int above, int below) {
  int w = (below - 1) / 64;
  std::uint64_t set = bits[w] & (~std::uint64_t(0) >> (63 - (below - 1) % 64));
  while (set == 0 && w > above / 64) set = bits[--w];
  if (set == 0) return above;
  const int place = w * 64 + 63 - std::countl_zero(set);
  return place > above ? place : above;
}

}  // namespace

std::uint16_t keepDefences(MoveList& list, const CoverCounts& covers, const ThreatMap& attacker,
                           const ThreatMap& defender) {
  CellIndex* cells = list.cells.data() + list.cursor;
  const int size = list.searchEnd > list.cursor ? list.searchEnd - list.cursor : 0;
  // Which places of the range hold a cell to keep, eight cells a time where whole.
  PlaceBits keep{};
  int i = 0;
  for (; i + 8 <= size; i += 8) {
    // Kept: covers every group, or not without a partner.
    const Lanes dropped = undefendedLanes(cells + i, covers, attacker, defender);
    const auto bits = std::uint64_t(~laneBits(dropped) & 0xff);
    keep[i / 64] |= bits << (i % 64);
  }
  for (; i < size; ++i)
    if (covers[cells[i]] == attacker.groupCount || hasPartner(defender, cells[i]))
      keep[i / 64] |= std::uint64_t(1) << (i % 64);
  // front: first place not yet known to be kept; back: one past the last place not yet known
  // to be dropped. Each swap moves both past the swapped places, whose bits stay as they were.
  int front = 0;
  int back = size;
  for (;;) {
    front = std::min(firstClear(keep, front), back);
    if (back - 1 > front) back = lastSet(keep, front, back) + 1;
    if (back - 1 <= front) break;
    std::swap(cells[front], cells[back - 1]);
    ++front;
    --back;
  }
  list.searchEnd = std::uint16_t(list.cursor + front);
  if (list.pickEnd > list.searchEnd) list.pickEnd = list.searchEnd;
  return std::uint16_t(front);
}

namespace {

/// Whether a stone on `cell` takes the owner, or one of the two members, of every group:
/// the cells whose cover count equals the group count.
bool coversEveryGroup(const ThreatMap& attacker, CellIndex cell) {
  for (int g = 0; g < attacker.groupCount; ++g) {
    const PartnerGroup& group = attacker.groups[g];
    if (group.owner != cell && (group.count != 2 || (group.members[0] != cell && group.members[1] != cell)))
      return false;
  }
  return true;
}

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

std::uint16_t filterDefences(MoveList& list, const ThreatMap& attacker, const ThreatMap& defender) {
  // The cells to keep are few: the defender's four-making cells and at most three cells that
  // cover every group (each covers the first group: its owner, or one of its two members).
  // They are found on the board and their places looked up, instead of testing every place
  // of the list; the list then ends up as keepDefences leaves it.
  const int first = list.cursor, end = list.searchEnd;
  std::array<std::uint16_t, CellCount> places;
  int kept = 0;
  // A cell of the list is empty and near a stone; others need no search for their place.
  const auto keep = [&](CellIndex cell) {
    if (list.board[cell] != Empty || list.counts[cell] == 0) return;
    if (const int place = placeOf(list, first, end, cell); place >= 0) places[kept++] = std::uint16_t(place);
  };
  const Lanes none = everyLane(std::int16_t(NoMove));
  const std::int16_t* partner = defender.partner.data();
  int c = 0;
  for (; c + 16 <= CellCount; c += 16) {
    unsigned linked = ~laneBits(equalLanes(loadLanes(partner + c), none), equalLanes(loadLanes(partner + c + 8), none));
    for (linked &= 0xffffu; linked != 0; linked &= linked - 1) keep(CellIndex(c + std::countr_zero(linked)));
  }
  for (; c < CellCount; ++c)
    if (partner[c] != std::int16_t(NoMove)) keep(CellIndex(c));
  const PartnerGroup& group = attacker.groups[0];
  const std::array<CellIndex, 3> covering{group.owner, group.count == 2 ? group.members[0] : NoMove,
                                          group.count == 2 ? group.members[1] : NoMove};
  for (const CellIndex cell : covering)
    if (cell < CellCount && !hasPartner(defender, cell) && coversEveryGroup(attacker, cell)) keep(cell);
  // keepDefences' partition: the places of dropped cells in front of the kept count, in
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
