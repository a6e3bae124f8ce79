// The move orderings of the root and of the search nodes.
#include "threats/ordering.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <utility>

#include <emmintrin.h>

#include "position/cell_lanes.h"

namespace vireo {

namespace {

/// Moves a node needs left before sorting them is worth anything.
constexpr std::uint16_t MinMovesToSort = 2;

/// Words of a bitmap with one bit per cell.
constexpr int CellWords = (CellCount + 63) / 64;
/// Widest spread of keys (largest minus smallest, plus one) sorted by counting. The keys of a
/// node's candidates almost always lie within a few dozen of each other.
constexpr int CountingKeys = 128;

/// Set bits of a word (std::popcount calls a library routine without a popcnt target).
constexpr int bitCount(std::uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555u;
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fu;
  return int((x * 0x0101010101010101u) >> 56);
}

/// Every lane set to the greatest of the eight signed lanes.
inline __m128i allLanesMax16(__m128i v) {
  v = _mm_max_epi16(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
  v = _mm_max_epi16(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_max_epi16(
      v, _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1)));
}

/// Node order by sorting the packed keys: for any spread of keys.
void sortPacked(CellIndex* cells, int size, const GainTable& gains, const ThreatMap& threats, std::int16_t bonus) {
  std::array<std::uint32_t, CellCount> packed;
  for (int i = 0; i < size; ++i) packed[i] = packedMoveKey(gains, threats, cells[i], bonus);
  std::sort(packed.begin(), packed.begin() + size, std::greater<>());
  for (int i = 0; i < size; ++i) cells[i] = CellIndex(packed[i] & 0xffff);
}

void orderNodeMoves(MoveList& list, const GainTable& gains, const ThreatMap& threats, std::int16_t bonus) {
  if (remainingMoves(list) < MinMovesToSort) return;
  CellIndex* cells = list.cells.data() + list.cursor;
  const int size = list.searchEnd - list.cursor;
  // Counting sort, without comparisons that the branch predictor cannot guess: the cells are
  // marked in a bitmap and their keys (offset to unsigned) noted per cell; read from the
  // bitmap in ascending cell order, each cell goes to the last free place of its key, the
  // places of larger keys coming first. The keys are counted in the same pass, by their
  // lowest seven bits: while they span fewer than 128 values, those bits tell them apart.
  std::array<std::uint8_t, CellCount> slotOf;
  std::array<std::uint64_t, CellWords> present{};
  std::array<std::uint16_t, CountingKeys> next{};
  // The keys kept in order too, for their least and greatest on SSE2 lanes (padded with the
  // first key).
  alignas(16) std::array<std::int16_t, CellCount + 8> keys;
  const auto note = [&](int i) {
    const CellIndex c = cells[i];
    const std::int16_t key = moveKey(gains, threats, c, bonus);
    keys[i] = key;
    const auto slot = std::uint8_t((std::uint16_t(key) ^ 0x8000u) % CountingKeys);
    slotOf[c] = slot;
    ++next[slot];
    present[c / 64] |= std::uint64_t(1) << (c % 64);
    return key;
  };
  const __m128i firstKey = _mm_set1_epi16(note(0));
  for (int i = 1; i < size; ++i) note(i);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(keys.data() + size), firstKey);
  __m128i least = firstKey, greatest = firstKey;
  for (int i = 0; i < size; i += 8) {
    const __m128i block = _mm_load_si128(reinterpret_cast<const __m128i*>(keys.data() + i));
    least = _mm_min_epi16(least, block);
    greatest = _mm_max_epi16(greatest, block);
  }
  least = _mm_min_epi16(least, _mm_shuffle_epi32(least, _MM_SHUFFLE(1, 0, 3, 2)));
  least = _mm_min_epi16(least, _mm_shuffle_epi32(least, _MM_SHUFFLE(2, 3, 0, 1)));
  least = _mm_min_epi16(least, _mm_shufflelo_epi16(least, _MM_SHUFFLE(2, 3, 0, 1)));
  const auto low = std::uint16_t(std::uint16_t(_mm_cvtsi128_si32(least)) ^ 0x8000u);
  const auto high = std::uint16_t(std::uint16_t(_mm_cvtsi128_si32(allLanesMax16(greatest))) ^ 0x8000u);
  int marked = 0;
  for (const std::uint64_t word : present) marked += bitCount(word);
  if (high - low >= CountingKeys || marked != size) {
    sortPacked(cells, size, gains, threats, bonus);
    return;
  }
  // The places of each key filled from their end, the cells read in ascending order.
  for (int k = high, end = 0; k >= low; --k) {
    end += next[k % CountingKeys];
    next[k % CountingKeys] = std::uint16_t(end);
  }
  for (int w = 0; w < CellWords; ++w) {
    for (std::uint64_t bits = present[w]; bits != 0; bits &= bits - 1) {
      const auto c = CellIndex(w * 64 + std::countr_zero(bits));
      cells[--next[slotOf[c]]] = c;
    }
  }
}

/// The node keys of eight cells, each in its 16-bit lane.
[[gnu::always_inline]] inline __m128i keyLanes(const CellIndex* c, const GainTable& gains, const ThreatMap& threats,
                                               __m128i bonusLanes) {
  const __m128i gain = gatherCellLanes(c, [&](CellIndex x) { return gains.gains[x]; });
  const __m128i partner = gatherCellLanes(c, [&](CellIndex x) { return threats.partner[x]; });
  const __m128i noPartner = _mm_cmpeq_epi16(partner, _mm_set1_epi16(std::int16_t(NoMove)));
  return _mm_add_epi16(gain, _mm_andnot_si128(noPartner, bonusLanes));
}

/// 0, 1, ..., 7.
inline __m128i laneNumbers() { return _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7); }

/// The highest of cells[0 .. size-1] whose key equals the greatest key (in every lane of
/// `bestKey`); both arrays readable in whole blocks of eight. Lanes of other keys count as
/// cell 0, which the answer is at least.
inline CellIndex selectCell(const std::int16_t* keys, const CellIndex* cells, int size, __m128i bestKey) {
  __m128i best = _mm_setzero_si128();
  for (int i = 0; i < size; i += 8) {
    const __m128i hit = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + i)), bestKey);
    best = _mm_max_epi16(best, _mm_and_si128(hit, _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + i))));
  }
  return CellIndex(_mm_cvtsi128_si32(allLanesMax16(best)) & 0xffff);
}

/// The first place of `cell`, which cells[] holds, searched in blocks of eight.
inline int findCell(const CellIndex* cells, CellIndex cell) {
  const __m128i wanted = _mm_set1_epi16(std::int16_t(cell));
  for (int i = 0;; i += 8) {
    const int hits =
        _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + i)), wanted));
    if (hits != 0) return i + std::countr_zero(unsigned(hits)) / 2;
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
  orderNodeMoves(list, gains, threats, ScoutFourBonus);
}

void orderFullMoves(MoveList& list, const GainTable& gains, const ThreatMap& threats) {
  orderNodeMoves(list, gains, threats, FullFourBonus);
}

CellIndex pickBestKeyed(MoveList& list, const GainTable& gains, const ThreatMap& threats, std::int16_t bonus) {
  const int first = list.cursor, end = list.searchEnd;
  if (first >= end) return NoMove;
  // The cells of the range copied in blocks of eight, a short last block filled up with the
  // first cell (which cannot change the order's first cell), and their keys.
  alignas(16) std::array<CellIndex, CellCount + 8> cells;
  alignas(16) std::array<std::int16_t, CellCount + 8> keys;
  const __m128i bonusLanes = _mm_set1_epi16(bonus);
  __m128i bestKey = _mm_set1_epi16(INT16_MIN);
  const int size = end - first;
  for (int i = 0; i < size; i += 8) {
    const CellIndex* from = list.cells.data() + first + i;
    __m128i block;
    if (first + i + 8 <= CellCount) {
      block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
      if (i + 8 > size) {
        const __m128i inRange = _mm_cmpgt_epi16(_mm_set1_epi16(std::int16_t(size - i)), laneNumbers());
        block = _mm_or_si128(_mm_and_si128(inRange, block),
                             _mm_andnot_si128(inRange, _mm_set1_epi16(std::int16_t(list.cells[first]))));
      }
    } else {
      for (int k = 0; k < 8; ++k) cells[i + k] = i + k < size ? from[k] : list.cells[first];
      block = _mm_load_si128(reinterpret_cast<const __m128i*>(cells.data() + i));
    }
    _mm_store_si128(reinterpret_cast<__m128i*>(cells.data() + i), block);
    const __m128i blockKeys = keyLanes(cells.data() + i, gains, threats, bonusLanes);
    _mm_store_si128(reinterpret_cast<__m128i*>(keys.data() + i), blockKeys);
    bestKey = _mm_max_epi16(bestKey, blockKeys);
  }
  const CellIndex best = selectCell(keys.data(), cells.data(), size, allLanesMax16(bestKey));
  const int at = findCell(cells.data(), best);
  std::swap(list.cells[first + at], list.cells[first]);
  return nextMove(list);
}

SelectionOrder::SelectionOrder(const MoveList& list, const GainTable& gains, const ThreatMap& threats,
                               std::int16_t bonus)
    : base_(list.cursor), size_(list.searchEnd > list.cursor ? list.searchEnd - list.cursor : 0) {
  const __m128i bonusLanes = _mm_set1_epi16(bonus);
  std::copy_n(list.cells.data() + base_, size_, cells_.data());
  // Padding lanes: cell 0 with the least key, never found before a range cell.
  for (int k = 0; k < 8; ++k) {
    cells_[size_ + k] = 0;
    keys_[size_ + k] = INT16_MIN;
  }
  int i = 0;
  for (; i + 8 <= size_; i += 8)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(keys_.data() + i),
                     keyLanes(cells_.data() + i, gains, threats, bonusLanes));
  for (; i < size_; ++i) keys_[i] = moveKey(gains, threats, cells_[i], bonus);
}

CellIndex SelectionOrder::pick(MoveList& list) {
  const int first = list.cursor - base_;
  std::int16_t* keys = keys_.data() + first;
  CellIndex* cells = cells_.data() + first;
  const int size = size_ - first;
  __m128i bestKey = _mm_set1_epi16(INT16_MIN);
  for (int i = 0; i < size; i += 8)
    bestKey = _mm_max_epi16(bestKey, _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + i)));
  bestKey = allLanesMax16(bestKey);
  const auto key = std::int16_t(_mm_cvtsi128_si32(bestKey));
  const CellIndex best = selectCell(keys, cells, size, bestKey);
  const int at = findCell(cells, best);
  keys[at] = keys[0];
  keys[0] = key;
  cells[at] = cells[0];
  cells[0] = best;
  std::swap(list.cells[base_ + first + at], list.cells[list.cursor]);
  return nextMove(list);
}

}  // namespace vireo
