// The move orderings of the root and of the search nodes.
#include "threats/ordering.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <functional>
#include <utility>

#include "position/simd.h"

namespace vireo {

namespace {

/// Moves a node needs left before sorting them is worth anything.
constexpr std::uint16_t MinMovesToSort = 2;

/// Widest spread of keys (largest minus smallest, plus one) sorted by counting. The keys of a
/// node's candidates almost always lie within a few dozen of each other.
constexpr int CountingKeys = 128;

/// Node order by sorting the keys and cells packed into one unsigned number each: the key,
/// offset to unsigned, in the high half and the cell in the low half, so that a greater
/// number is a larger key or, on equal keys, the higher cell. For any spread of keys.
void sortPacked(CellIndex* cells, const std::int16_t* keys, int size) {
  std::array<std::uint32_t, CellCount> packed;
  for (int i = 0; i < size; ++i) packed[i] = (std::uint32_t(std::uint16_t(keys[i]) ^ 0x8000u) << 16) | cells[i];
  std::sort(packed.begin(), packed.begin() + size, std::greater<>());
  for (int i = 0; i < size; ++i) cells[i] = CellIndex(packed[i] & 0xffff);
}

/// Node order of cells[0 .. size-1], whose keys are keys[0 .. size-1]; keys[size ..] is
/// readable up to the next multiple of eight, and is overwritten.
void sortByKeys(CellIndex* cells, std::int16_t* keys, int size) {
  // The least and greatest key on SSE2 lanes, the last block filled up with the first key.
  const Lanes firstKey = everyLane(keys[0]);
  storeLanes(keys + size, firstKey);
  Lanes least = firstKey, greatest = firstKey;
  for (int i = 0; i < size; i += 8) {
    const Lanes block = loadLanes(keys + i);
    least = minLanes(least, block);
    greatest = maxLanes(greatest, block);
  }
  const std::int16_t high = greatestLane(greatest);
  const int spread = high - leastLane(least);
  if (spread >= CountingKeys) {
    sortPacked(cells, keys, size);
    return;
  }
  // Counting sort, without comparisons that the branch predictor cannot guess: the cells are
  // marked in a bitmap and counted by their key's distance below the greatest key; read
  // from the bitmap in ascending cell order, each cell goes to the last free place of its
  // key, the places of larger keys coming first.
  const int countBlocks = spread / 8 + 1;
  alignas(16) std::array<std::uint16_t, CountingKeys> next;
  for (int b = 0; b < countBlocks; ++b) storeAlignedLanes(next.data() + 8 * b, zeroLanes());
  std::array<std::uint8_t, CellCount> slotOf;
  CellBits present{};
  for (int i = 0; i < size; ++i) {
    const CellIndex c = cells[i];
    const auto slot = std::uint8_t(high - keys[i]);
    slotOf[c] = slot;
    ++next[slot];
    addCell(present, c);
  }
  // A list never holds a cell twice (its cells come from one scan of the board, and a child
  // adds only cells no stone was near before), so every cell has a bit of its own.
  assert(cellsIn(present) == size);
  // The end of each key's places: the counts summed up to it, eight at a time (within a
  // block by shifted adds, then the blocks before it).
  Lanes before = zeroLanes();
  for (int b = 0; b < countBlocks; ++b) {
    Lanes sums = loadAlignedLanes(next.data() + 8 * b);
    sums = addLanes(sums, lanesUp<1>(sums));
    sums = addLanes(sums, lanesUp<2>(sums));
    sums = addLanes(sums, lanesUp<4>(sums));
    sums = addLanes(sums, before);
    storeAlignedLanes(next.data() + 8 * b, sums);
    before = everyLane(std::int16_t(laneAt<7>(sums)));
  }
  // The places of each key filled from their end, the cells read in ascending order.
  for (int w = 0; w < CellWords; ++w) {
    for (std::uint64_t bits = present[w]; bits != 0; bits &= bits - 1) {
      const auto c = CellIndex(w * 64 + std::countr_zero(bits));
      cells[--next[slotOf[c]]] = c;
    }
  }
}

/// The node keys of eight cells, each in its 16-bit lane. Without `AnyLinked` the mover has
/// no live three, no cell makes a four, and the keys are the gains alone.
template <bool AnyLinked>
[[gnu::always_inline]] inline Lanes keyLanes(const CellIndex* c, const GainTable& gains, const ThreatMap& threats,
                                             Lanes bonusLanes) {
  const Lanes gain = gatherCellLanes(c, [&](CellIndex x) { return gains.gains[x]; });
  if constexpr (!AnyLinked) return gain;
  const Lanes partner = gatherCellLanes(c, [&](CellIndex x) { return threats.partner[x]; });
  const Lanes noPartner = equalLanes(partner, everyLane(std::int16_t(NoMove)));
  return addLanes(gain, dropLanes(noPartner, bonusLanes));
}

/// Copies cells[0 .. size-1] (`from`) to `cells` and their keys to `keys`, in whole blocks
/// of eight: a short last block is filled up with cell 0 of the least key, which the picks
/// never find before a range cell. `base` is the range's place in the list, whose array
/// bounds the reads. Returns the greatest key.
template <bool AnyLinked>
std::int16_t copyWithKeys(const CellIndex* from, int base, int size, const GainTable& gains,
                          const ThreatMap& threats, std::int16_t bonus, CellIndex* cells, std::int16_t* keys) {
  const Lanes bonusLanes = everyLane(bonus);
  Lanes greatest = everyLane(INT16_MIN);
  const int whole = size & ~7;
  for (int i = 0; i < whole; i += 8) {
    storeAlignedLanes(cells + i, loadLanes(from + i));
    const Lanes blockKeys = keyLanes<AnyLinked>(cells + i, gains, threats, bonusLanes);
    storeAlignedLanes(keys + i, blockKeys);
    greatest = maxLanes(greatest, blockKeys);
  }
  if (whole < size) {
    const Lanes inRange = greaterLanes(everyLane(std::int16_t(size - whole)), laneNumbers());
    if (base + whole + 8 <= CellCount) {
      storeAlignedLanes(cells + whole, keepLanes(inRange, loadLanes(from + whole)));
    } else {
      for (int k = 0; k < 8; ++k) cells[whole + k] = whole + k < size ? from[whole + k] : 0;
    }
    const Lanes blockKeys =
        selectLanes(inRange, keyLanes<AnyLinked>(cells + whole, gains, threats, bonusLanes), everyLane(INT16_MIN));
    storeAlignedLanes(keys + whole, blockKeys);
    greatest = maxLanes(greatest, blockKeys);
  }
  return greatestLane(greatest);
}

/// The highest of cells[0 .. size-1] whose key equals the greatest key (in every lane of
/// `bestKey`); both arrays readable in whole blocks of eight. Lanes of other keys count as
/// cell 0, which the answer is at least.
inline CellIndex selectCell(const std::int16_t* keys, const CellIndex* cells, int size, Lanes bestKey) {
  Lanes best = zeroLanes();
  for (int i = 0; i < size; i += 8)
    best = maxLanes(best, keepLanes(equalLanes(loadLanes(keys + i), bestKey), loadLanes(cells + i)));
  return CellIndex(greatestLane(best));
}

/// The first place of `cell`, which cells[] holds, searched in blocks of eight.
inline int findCell(const CellIndex* cells, CellIndex cell) {
  const Lanes wanted = everyLane(std::int16_t(cell));
  for (int i = 0;; i += 8) {
    const unsigned hits = laneBits(equalLanes(loadLanes(cells + i), wanted));
    if (hits != 0) return i + std::countr_zero(hits);
  }
}

}  // namespace

void orderRootMoves(MoveList& list, const RootScores& scores) {
  // Insertion sort: stable, in place, and cheap for the few hundred root cells sorted once
  // per iteration.
  for (int i = 1; i < list.searchEnd; ++i) {
    const CellIndex cell = list.cells[i];
    int j = i;
    for (; j > 0 && scores[list.cells[j - 1]] < scores[cell]; --j) list.cells[j] = list.cells[j - 1];
    list.cells[j] = cell;
  }
}

void orderScoutMoves(MoveList& list, const GainTable& gains, const ThreatMap& threats) {
  SelectionOrder(list, gains, threats, ScoutFourBonus).sort(list);
}

void orderFullMoves(MoveList& list, const GainTable& gains, const ThreatMap& threats) {
  SelectionOrder(list, gains, threats, FullFourBonus).sort(list);
}

CellIndex pickBestKeyed(MoveList& list, const GainTable& gains, const ThreatMap& threats, std::int16_t bonus) {
  if (list.cursor >= list.searchEnd) return NoMove;
  return SelectionOrder(list, gains, threats, bonus).pick(list);
}

SelectionOrder::SelectionOrder(const MoveList& list, const GainTable& gains, const ThreatMap& threats,
                               std::int16_t bonus)
    : base_(list.cursor), size_(list.searchEnd > list.cursor ? list.searchEnd - list.cursor : 0) {
  // The cells copied in blocks of eight, with their keys; the greatest key serves the first
  // pick. Whole blocks lie inside the list's array, as the range does.
  const CellIndex* from = list.cells.data() + base_;
  firstBest_ = anyCell(threats.linked)
                   ? copyWithKeys<true>(from, base_, size_, gains, threats, bonus, cells_.data(), keys_.data())
                   : copyWithKeys<false>(from, base_, size_, gains, threats, bonus, cells_.data(), keys_.data());
  // One more block of padding, for picks from later cursors.
  storeLanes(cells_.data() + size_, zeroLanes());
  storeLanes(keys_.data() + size_, everyLane(INT16_MIN));
}

CellIndex SelectionOrder::pick(MoveList& list) {
  const int first = list.cursor - base_;
  std::int16_t* keys = keys_.data() + first;
  CellIndex* cells = cells_.data() + first;
  const int size = size_ - first;
  std::int16_t key = firstBest_;
  if (first > 0) {
    Lanes greatest = everyLane(INT16_MIN);
    for (int i = 0; i < size; i += 8) greatest = maxLanes(greatest, loadLanes(keys + i));
    key = greatestLane(greatest);
  }
  const CellIndex best = selectCell(keys, cells, size, everyLane(key));
  const int at = findCell(cells, best);
  keys[at] = keys[0];
  keys[0] = key;
  cells[at] = cells[0];
  cells[0] = best;
  std::swap(list.cells[base_ + first + at], list.cells[list.cursor]);
  return nextMove(list);
}

void SelectionOrder::sort(MoveList& list) {
  if (remainingMoves(list) < MinMovesToSort) return;
  const int first = list.cursor - base_;
  sortByKeys(list.cells.data() + list.cursor, keys_.data() + first, size_ - first);
}

}  // namespace vireo
