// The move orderings of the root and of the search nodes.
#include "search/ordering.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <functional>
#include <utility>

#include "position/record_copy.h"
#include "position/simd.h"
#if defined(VIREO_WIDE_RANK_SORT)
#include "position/simd_avx2.h"
#endif

namespace vireo {

// Where the program loader picks the form of the record copies (x86-64 under Linux, built
// with GCC for any x86-64 processor: position/record_copy.h), it picks the sorting networks'
// form too. The 64-lane network comes in an AVX2 clone, the same lanes in three-operand
// instructions that need no copies of the blocks they order; against the plain form, with
// the 128-lane network cloned alike, on the AMD EPYC of the shared machine: 1.0% / 1.0% fewer
// search instructions on 20x20 / 15x15 (callgrind, depth 70) and 1.014x / 1.010x the speed
// (depth 110, 32 pinned runs of each alternated, from four fresh copies of either binary,
// medians). The 128-lane network has a form of its own on AVX2's 32-byte registers
// (rankSorts::wide, below).
#if defined(VIREO_LOADER_PICKS_COPIES)
#define VIREO_AVX2_CLONES [[gnu::target_clones("avx2", "default")]]
#else
#define VIREO_AVX2_CLONES
#endif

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
  for (int i = 0; i < size; ++i)
    packed[i] = (std::uint32_t(std::uint16_t(keys[i]) ^ 0x8000u) << 16) | cells[i];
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

/// What a node key is made of: the mover's gains, its links and the four bonus.
struct KeySource {
  const GainTable& gains;
  const ThreatMap& threats;
  std::int16_t bonus;
};

/// The node keys of eight cells, each in its 16-bit lane: the mover's gain, plus the bonus
/// when the cell makes a four for the mover (it has a partner), wrapping in 16 bits. This is
/// the one definition of the node key. Without `AnyLinked` the mover has no live three, no
/// cell makes a four, and the keys are the gains alone.
template <bool AnyLinked>
inline Lanes keyLanes(const CellIndex* c, const KeySource& key) {
  const Lanes gain = gatherCellLanes(c, [&](CellIndex x) { return key.gains.gains[x]; });
  if constexpr (!AnyLinked) return gain;
  const Lanes partner = gatherCellLanes(c, [&](CellIndex x) { return key.threats.partner[x]; });
  const Lanes noPartner = unlinkedLanes(partner);
  return addLanes(gain, dropLanes(noPartner, everyLane(key.bonus)));
}

// Ranks: a cell's key distance below an anchor, at or above the greatest key of the range,
// in the high bits (less distance, greater rank), and the cell number in the low bits, so
// that a greater rank is a larger key or, on equal keys, the higher cell, as the node order
// wants. Distances from RankSpan on share the lowest band of ranks, where only the cell
// number orders them; the picks and the sort fall back to the keys there.
constexpr int CellShift = std::bit_width(unsigned(CellCount - 1));
constexpr int RankSpan = (1 << (16 - CellShift)) - 1;
constexpr int RankBias = (1 << (15 - CellShift)) - 1;
/// The least rank of a distance below RankSpan.
constexpr std::int16_t LeastExactRank = std::int16_t(INT16_MIN + (1 << CellShift));
/// The low bits of a rank, which hold its cell.
constexpr std::int16_t RankCellBits = std::int16_t((1 << CellShift) - 1);
/// How far above the greatest key of its first block the scan sets the anchor. A greater key
/// later within that room keeps the ranks (the keys down to RankSpan - AnchorRoom below the
/// greatest stay apart); one beyond it has the range ranked again against the greatest key.
constexpr int AnchorRoom = RankSpan / 4;

/// The ranks of eight cells from their keys and the anchor (in every lane), which is not
/// below any of the keys: the one place where a rank is made.
inline Lanes rankLanes(Lanes keys, Lanes cells, Lanes anchor) {
  const Lanes below = maxLanes(subtractSaturated(keys, anchor), everyLane(std::int16_t(-RankSpan)));
  return orLanes(shiftLanesLeft<CellShift>(addLanes(below, everyLane(std::int16_t(RankBias)))),
                 cells);
}

/// The cells that eight ranks hold.
inline Lanes cellsOfRanks(Lanes ranks) { return keepLanes(everyLane(RankCellBits), ranks); }
/// The cell that a rank holds.
inline CellIndex cellOfRank(std::int16_t rank) { return CellIndex(rank & RankCellBits); }
/// Whether a rank orders its cell by its key (it lies above the lowest band).
inline bool isExactRank(std::int16_t rank) { return rank >= LeastExactRank; }
/// The lanes of eight ranks that are not exact.
inline Lanes inexactRanks(Lanes ranks) { return greaterLanes(everyLane(LeastExactRank), ranks); }

/// Ranks keys[0 .. size-1] again, against `top` (in every lane; the greatest of the keys),
/// the cells taken from the low bits of their ranks; both arrays readable and writable in
/// whole blocks of eight, where the padding ranks lowest. Returns the greatest rank.
inline std::int16_t rankAgain(const std::int16_t* keys, std::int16_t* ranks, int size, Lanes top) {
  Lanes greatest = everyLane(INT16_MIN);
  for (int i = 0; i < size; i += 8) {
    const Lanes blockRanks =
        rankLanes(loadLanes(keys + i), cellsOfRanks(loadLanes(ranks + i)), top);
    storeLanes(ranks + i, blockRanks);
    greatest = maxLanes(greatest, blockRanks);
  }
  return greatestLane(greatest);
}

/// The keys and ranks of cells[0 .. size-1] (`from`, at least one cell), in whole blocks of
/// eight: a short last block is filled up with cell 0 of the least key, which ranks lowest
/// and which the picks never find before a range cell. `base` is the range's place in the
/// list, whose array bounds the reads. The ranks come in the same scan as the keys, against
/// an anchor AnchorRoom above the first block's greatest key. Returns the greatest rank.
/// Always inlined into the constructor: 0.4% / 0.5% fewer search instructions on 20x20 /
/// 15x15 (callgrind, depth 70) than the call the compiler makes of it otherwise.
template <bool AnyLinked>
[[gnu::always_inline]] inline std::int16_t keysAndRanks(const CellIndex* from, int base, int size,
                                                        const KeySource& key, std::int16_t* keys,
                                                        std::int16_t* ranks) {
  // Each block's cells wait where its ranks go.
  auto* cells = reinterpret_cast<CellIndex*>(ranks);
  const int whole = size & ~7;
  const auto wholeBlock = [&](int i) {
    storeAlignedLanes(cells + i, loadLanes(from + i));
    return keyLanes<AnyLinked>(cells + i, key);
  };
  const auto lastBlock = [&]() {
    const Lanes inRange = greaterLanes(everyLane(std::int16_t(size - whole)), laneNumbers());
    if (base + whole + 8 <= CellCount) {
      storeAlignedLanes(cells + whole, keepLanes(inRange, loadLanes(from + whole)));
    } else {
      for (int k = 0; k < 8; ++k) cells[whole + k] = whole + k < size ? from[whole + k] : 0;
    }
    return selectLanes(inRange, keyLanes<AnyLinked>(cells + whole, key), everyLane(INT16_MIN));
  };
  Lanes greatestKey = everyLane(INT16_MIN), greatestRank = everyLane(INT16_MIN);
  const auto rankBlock = [&](int i, Lanes blockKeys, Lanes anchor) {
    storeAlignedLanes(keys + i, blockKeys);
    greatestKey = maxLanes(greatestKey, blockKeys);
    const Lanes blockRanks = rankLanes(blockKeys, loadAlignedLanes(cells + i), anchor);
    storeAlignedLanes(ranks + i, blockRanks);
    greatestRank = maxLanes(greatestRank, blockRanks);
  };
  const Lanes firstKeys = whole > 0 ? wholeBlock(0) : lastBlock();
  const Lanes anchor = addSaturated(spreadGreatest(firstKeys), everyLane(std::int16_t(AnchorRoom)));
  rankBlock(0, firstKeys, anchor);
  for (int i = 8; i < whole; i += 8) rankBlock(i, wholeBlock(i), anchor);
  if (whole > 0 && whole < size) rankBlock(whole, lastBlock(), anchor);
  // A key above the anchor: the range ranked again against the greatest key.
  if (laneBits(greaterLanes(greatestKey, anchor)) != 0)
    return rankAgain(keys, ranks, size, spreadGreatest(greatestKey));
  return greatestLane(greatestRank);
}

/// The greatest of values[0 .. size-1], readable in whole blocks of eight.
inline std::int16_t greatestOf(const std::int16_t* values, int size) {
  Lanes greatest = everyLane(INT16_MIN);
  for (int i = 0; i < size; i += 8) greatest = maxLanes(greatest, loadLanes(values + i));
  return greatestLane(greatest);
}

/// The greatest of ranks[0 .. size-1] (readable in whole blocks of eight) and its place, in
/// one pass: each lane keeps the place where its greatest first rose. An exact rank holds its
/// cell, so only one lane holds it and the place is its own; for a rank in the lowest band
/// the place may be another cell's.
inline std::int16_t greatestRankOf(const std::int16_t* ranks, int size, int& at) {
  Lanes greatest = everyLane(INT16_MIN), places = laneNumbers(), placeOfGreatest = zeroLanes();
  for (int i = 0; i < size; i += 8) {
    const Lanes blockRanks = loadLanes(ranks + i);
    placeOfGreatest =
        maxLanes(placeOfGreatest, keepLanes(greaterLanes(blockRanks, greatest), places));
    greatest = maxLanes(greatest, blockRanks);
    places = addLanes(places, everyLane(8));
  }
  const Lanes top = spreadGreatest(greatest);
  at = greatestLane(keepLanes(equalLanes(greatest, top), placeOfGreatest));
  return firstLane(top);
}

/// The first place of `rank`, which ranks[] holds, searched in blocks of eight.
inline int findRank(const std::int16_t* ranks, std::int16_t rank) {
  const Lanes wanted = everyLane(rank);
  for (int i = 0;; i += 8) {
    const unsigned hits = laneBits(equalLanes(loadLanes(ranks + i), wanted));
    if (hits != 0) return i + std::countr_zero(hits);
  }
}

/// Node order of cells[0 .. size-1], at most eight, by their ranks, when every rank is exact;
/// false, and nothing changed, otherwise. ranks[size .. 7] holds padding below every exact
/// rank. Each cell goes to the place that the number of greater ranks gives it.
bool sortFewByRanks(CellIndex* cells, const std::int16_t* ranks, int size) {
  const Lanes v = loadLanes(ranks);
  const Lanes inRange = greaterLanes(everyLane(std::int16_t(size)), laneNumbers());
  if (laneBits(keepLanes(inRange, inexactRanks(v))) != 0) return false;
  alignas(16) std::array<std::int16_t, 8> places;
  storeAlignedLanes(places.data(), placesDescending(v));
  for (int i = 0; i < size; ++i) cells[places[i]] = cellOfRank(ranks[i]);
  return true;
}

/// The ranks of cells[0 .. size-1] (at most 8 * Blocks) in blocks of eight, the blocks past
/// the range below every exact rank; false when a rank of the range is not exact.
/// ranks[size .. size+7] holds the constructor's padding (below every exact rank), read with
/// the last block.
template <int Blocks>
[[gnu::always_inline]] inline bool loadExactRanks(Lanes (&v)[Blocks], const std::int16_t* ranks,
                                                  int size) {
  // The least rank of the whole blocks and of the range's last eight.
  Lanes least = loadLanes(ranks + size - 8);
#pragma GCC unroll 16
  for (int b = 0; b < Blocks; ++b) {
    if (8 * b >= size) {
      v[b] = everyLane(INT16_MIN);  // below every exact rank: sorted to the end
    } else {
      v[b] = loadLanes(ranks + 8 * b);
      if (8 * b + 8 <= size) least = minLanes(least, v[b]);
    }
  }
  return isExactRank(leastLane(least));
}

/// cells[0 .. size-1] from the cells of the sorted ranks; the last block's cells one by one,
/// as the list goes on after the range.
template <int Blocks>
[[gnu::always_inline]] inline void storeCellsOfRanks(CellIndex* cells, const Lanes (&v)[Blocks],
                                                     int size) {
#pragma GCC unroll 16
  for (int b = 0; b < Blocks; ++b) {
    if (8 * b + 8 <= size) {
      storeLanes(cells + 8 * b, cellsOfRanks(v[b]));
    } else if (8 * b < size) {
      alignas(16) std::array<CellIndex, 8> last;
      storeAlignedLanes(last.data(), cellsOfRanks(v[b]));
      for (int i = 8 * b; i < size; ++i) cells[i] = last[i - 8 * b];
    }
  }
}

/// Node order of cells[0 .. size-1] (more than eight, at most 8 * Blocks) by sorting their
/// ranks, when every rank is exact (no key in the lowest band); false, and nothing changed,
/// otherwise.
template <int Blocks>
[[gnu::always_inline]] inline bool sortByRanks(CellIndex* cells, const std::int16_t* ranks,
                                               int size) {
  Lanes v[Blocks];
  if (!loadExactRanks(v, ranks, size)) return false;
  sortLanesDescending<Blocks>(v);
  storeCellsOfRanks(cells, v, size);
  return true;
}

}  // namespace

bool rankSorts::plain(CellIndex* cells, const std::int16_t* ranks, int size) {
  return sortByRanks<16>(cells, ranks, size);
}

#if defined(VIREO_WIDE_RANK_SORT)
[[gnu::target("avx2")]] bool rankSorts::wide(CellIndex* cells, const std::int16_t* ranks,
                                             int size) {
  Lanes v[16];
  if (!loadExactRanks(v, ranks, size)) return false;
  WideLanes w[8];
#pragma GCC unroll 8
  for (int i = 0; i < 8; ++i) w[i] = wide::joinBlocks(v[i], v[8 + i]);
  sortWideLanesDescending(w);
#pragma GCC unroll 8
  for (int i = 0; i < 8; ++i) {
    v[i] = wide::lowBlock(w[i]);
    v[8 + i] = wide::highBlock(w[i]);
  }
  storeCellsOfRanks(cells, v, size);
  return true;
}
#endif

namespace {

/// sortByRanks of at most 64 cells.
VIREO_AVX2_CLONES bool sortByRanks64(CellIndex* cells, const std::int16_t* ranks, int size) {
  return sortByRanks<8>(cells, ranks, size);
}

// The 128-lane sort on AVX2's 32-byte registers where the processor has them (the loader
// picks it as it picks the record copies' form, or the build is for AVX2): against the same
// network on eight lanes in an AVX2 clone, 649 instead of 1,160 instructions a sort, 1.02% /
// 0.90% fewer search instructions on 20x20 / 15x15 (callgrind, depth 70: 319.93 M -> 316.66 M,
// 347.63 M -> 344.51 M). The time gains less: 1.006x / 1.006x the speed at depth 110 on the
// AMD EPYC of the shared machine, the median ratio of 144 pinned pairs alternated from eight fresh
// copies of either binary (sets of 32-48 pairs gave 0.998-1.022x / 0.995-1.039x).
#if defined(VIREO_LOADER_PICKS_COPIES)
[[gnu::target("default")]] bool sortByRanks128(CellIndex* cells, const std::int16_t* ranks,
                                               int size) {
  return rankSorts::plain(cells, ranks, size);
}
[[gnu::target("avx2")]] bool sortByRanks128(CellIndex* cells, const std::int16_t* ranks, int size) {
  return rankSorts::wide(cells, ranks, size);
}
#elif defined(VIREO_WIDE_RANK_SORT)
inline bool sortByRanks128(CellIndex* cells, const std::int16_t* ranks, int size) {
  return rankSorts::wide(cells, ranks, size);
}
#else
inline bool sortByRanks128(CellIndex* cells, const std::int16_t* ranks, int size) {
  return rankSorts::plain(cells, ranks, size);
}
#endif

}  // namespace

void orderRootMoves(MoveList& list, const RootScores& scores) {
  // Insertion sort: stable, in place, and cheap for the few hundred root cells sorted once
  // per iteration.
  for (int i = 1; i < list.searchEnd; ++i) {
    const CellIndex cell = list.cells[i];
    int j = i;
    for (; j > 0 && scores[list.cells[j - 1]] < scores[cell]; --j)
      list.cells[j] = list.cells[j - 1];
    list.cells[j] = cell;
  }
}

void orderScoutMoves(MoveList& list, const GainTable& gains, const ThreatMap& threats) {
  SelectionOrder(list, gains, threats, ScoutFourBonus).sort(list);
}

void orderFullMoves(MoveList& list, const GainTable& gains, const ThreatMap& threats) {
  SelectionOrder(list, gains, threats, FullFourBonus).sort(list);
}

CellIndex pickBestKeyed(MoveList& list, const GainTable& gains, const ThreatMap& threats,
                        std::int16_t bonus) {
  if (list.cursor >= list.searchEnd) return NoMove;
  return SelectionOrder(list, gains, threats, bonus).pick(list);
}

SelectionOrder::SelectionOrder(const MoveList& list, const GainTable& gains,
                               const ThreatMap& threats, std::int16_t bonus)
    : base_(list.cursor), size_(list.searchEnd > list.cursor ? list.searchEnd - list.cursor : 0) {
  firstRank_ = INT16_MIN;
  if (size_ > 0) {
    const CellIndex* from = list.cells.data() + base_;
    const KeySource key{gains, threats, bonus};
    firstRank_ = anyCell(threats.linked)
                     ? keysAndRanks<true>(from, base_, size_, key, keys_.data(), ranks_.data())
                     : keysAndRanks<false>(from, base_, size_, key, keys_.data(), ranks_.data());
  }
  // One more block of padding, for picks from later cursors.
  storeLanes(ranks_.data() + size_, everyLane(INT16_MIN));
  storeLanes(keys_.data() + size_, everyLane(INT16_MIN));
}

CellIndex SelectionOrder::pick(MoveList& list) {
  const int first = list.cursor - base_;
  std::int16_t* keys = keys_.data() + first;
  std::int16_t* ranks = ranks_.data() + first;
  const int size = size_ - first;
  // The scan's greatest rank is searched for; a later pick finds its place as it finds it.
  std::int16_t rank = firstRank_;
  int at = -1;
  if (first > 0) {
    rank = greatestRankOf(ranks, size, at);
    // All left in the lowest band: ranked again, against the greatest key left.
    if (!isExactRank(rank)) {
      rank = rankAgain(keys, ranks, size, everyLane(greatestOf(keys, size)));
      at = -1;
    }
  }
  if (at < 0) at = findRank(ranks, rank);
  std::swap(keys[at], keys[0]);
  ranks[at] = ranks[0];
  ranks[0] = rank;
  std::swap(list.cells[list.cursor + at], list.cells[list.cursor]);
  return nextMove(list);
}

void SelectionOrder::sort(MoveList& list) {
  if (remainingMoves(list) < MinMovesToSort) return;
  const int first = list.cursor - base_;
  const int size = size_ - first;
  CellIndex* cells = list.cells.data() + list.cursor;
  // Places counted for a few cells, a sorting network of 64 or 128 lanes, when every rank
  // is exact. The ranks of a scan whose anchor lay well above its greatest key may not be:
  // then once more against the greatest key left, and counting by keys only if that fails.
  // What each route saves, measured by sending its ranges to the next route instead
  // (callgrind search instructions, 20x20 / 15x15, depth 70 unless said):
  //   up to 8 cells, places counted (sortFewByRanks): 0.67% / 0.51% over the 64-lane network;
  //   9 to 64 cells, the 64-lane network: 0.42% / 0.73% over the 128-lane network;
  //   65 to 128 cells, the 128-lane network: 2.3% / 1.9% over counting by keys;
  //   ranking again before counting: 0.15% on 20x20 at depth 110 (0.05% at depth 70; the
  //   15x15 searches never need it);
  //   counting by keys (sortByKeys) over sorting packed numbers: 0.27% / 0.13% on 20x20 at
  //   depth 110 / 70 (15x15: too rare to count). Packed numbers take any spread of keys.
  std::int16_t* ranks = ranks_.data() + first;
  const auto byRanks = [&] {
    return size <= 8    ? sortFewByRanks(cells, ranks, size)
           : size <= 64 ? sortByRanks64(cells, ranks, size)
                        : size <= 128 && sortByRanks128(cells, ranks, size);
  };
  bool sorted = byRanks();
  if (!sorted && size <= 128) {
    rankAgain(keys_.data() + first, ranks, size, everyLane(greatestOf(keys_.data() + first, size)));
    sorted = byRanks();
  }
  if (!sorted) sortByKeys(cells, keys_.data() + first, size);
}

}  // namespace vireo
