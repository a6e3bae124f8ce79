#pragma once
// Eight 16-bit lanes at a time: the loads, gathers, compares and reductions that the position
// model, the move orderings, the four-threat search and the defence filter share. Every
// intrinsic of the engine is here and none goes beyond SSE2.
//
// The engine needs SSE2 (every x86-64 processor has it) or WebAssembly SIMD, whose helpers
// with the same interface are in position/simd_wasm.h; there is no scalar fallback, and the
// scalar loops left in the callers handle what lanes do not fit (short tails, reads past the
// end of an array).
#if defined(__wasm_simd128__)
#include "position/simd_wasm.h"
#else
#if !defined(__SSE2__)
#error "Vireo needs SSE2 (x86-64) or WebAssembly SIMD (-msimd128)"
#endif

#include <cstdint>
#include <utility>

#include <emmintrin.h>

#include "position/types.h"

namespace vireo {

/// Eight 16-bit lanes (sixteen bytes).
using Lanes = __m128i;

#define VIREO_LANES [[gnu::always_inline]] inline
/// Before a loop of a sorting network: unrolled whole, so that its blocks stay in registers.
#define VIREO_UNROLLED _Pragma("GCC unroll 64")

// Making lanes.

VIREO_LANES Lanes zeroLanes() { return _mm_setzero_si128(); }
/// Every lane `value`.
VIREO_LANES Lanes everyLane(std::int16_t value) { return _mm_set1_epi16(value); }
/// Lane i holds i.
VIREO_LANES Lanes laneNumbers() { return _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7); }

/// Sixteen bytes from `from`, any alignment (eight 16-bit values, or a part of a record).
template <typename T>
VIREO_LANES Lanes loadLanes(const T* from) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
}
/// As loadLanes, `from` aligned to sixteen bytes.
template <typename T>
VIREO_LANES Lanes loadAlignedLanes(const T* from) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(from));
}
template <typename T>
VIREO_LANES void storeLanes(T* to, Lanes lanes) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), lanes);
}
template <typename T>
VIREO_LANES void storeAlignedLanes(T* to, Lanes lanes) {
  _mm_store_si128(reinterpret_cast<__m128i*>(to), lanes);
}

// Gathers: values from scattered places, one lane each. The search calls them in its inner
// loops, so nothing on the way to the reads may stay a call.

namespace detail {
/// `into` with lane First + K replaced by read(Skip + K) for each K.
template <int First, int Skip, typename Read, int... K>
VIREO_LANES Lanes insertEach(Lanes into, Read& read, std::integer_sequence<int, K...>) {
  ((into = _mm_insert_epi16(into, read(Skip + K), First + K)), ...);
  return into;
}
}  // namespace detail

/// `into` with lanes First .. First + Count - 1 replaced by read(0) .. read(Count - 1).
template <int Count, int First = 0, typename Read>
VIREO_LANES Lanes insertLanes(Lanes into, Read&& read) {
  static_assert(Count >= 0 && First >= 0 && First + Count <= 8);
  return detail::insertEach<First, 0>(into, read, std::make_integer_sequence<int, Count>{});
}
/// Lane i holds read(i) for i = 0 .. 7.
template <typename Read>
VIREO_LANES Lanes gatherLanes(Read&& read) {
  return detail::insertEach<1, 1>(_mm_cvtsi32_si128(std::uint16_t(read(0))), read,
                                  std::make_integer_sequence<int, 7>{});
}
/// Lane i holds read(cells[i]) for i = 0 .. 7.
template <typename Read>
VIREO_LANES Lanes gatherCellLanes(const CellIndex* cells, Read&& read) {
  return gatherLanes([&](int i) __attribute__((always_inline)) { return read(cells[i]); });
}
/// `into` with lane I replaced by the low 16 bits of `value`.
template <int I>
VIREO_LANES Lanes insertLane(Lanes into, int value) {
  static_assert(I >= 0 && I < 8);
  return _mm_insert_epi16(into, value, I);
}
/// Lane I, zero-extended.
template <int I>
VIREO_LANES int laneAt(Lanes lanes) {
  return _mm_extract_epi16(lanes, I);
}
/// Lane 0.
VIREO_LANES std::int16_t firstLane(Lanes lanes) { return std::int16_t(_mm_cvtsi128_si32(lanes)); }

// Arithmetic, wrapping, lane by lane.

VIREO_LANES Lanes addLanes(Lanes a, Lanes b) { return _mm_add_epi16(a, b); }
VIREO_LANES Lanes subtractLanes(Lanes a, Lanes b) { return _mm_sub_epi16(a, b); }
/// a - b, held to the 16-bit range instead of wrapping.
VIREO_LANES Lanes subtractSaturated(Lanes a, Lanes b) { return _mm_subs_epi16(a, b); }
VIREO_LANES Lanes maxLanes(Lanes a, Lanes b) { return _mm_max_epi16(a, b); }
VIREO_LANES Lanes minLanes(Lanes a, Lanes b) { return _mm_min_epi16(a, b); }
/// Lane i + N holds lane i; the lowest N lanes 0.
template <int N>
VIREO_LANES Lanes lanesUp(Lanes lanes) {
  return _mm_slli_si128(lanes, 2 * N);
}
/// Each lane shifted up by N bits, the low N bits 0.
template <int N>
VIREO_LANES Lanes shiftLanesLeft(Lanes lanes) {
  return _mm_slli_epi16(lanes, N);
}
/// Lane i holds lane i + N; the highest N lanes 0.
template <int N>
VIREO_LANES Lanes lanesDown(Lanes lanes) {
  return _mm_srli_si128(lanes, 2 * N);
}

// Masks: a lane of all ones where a condition holds, of zeros where it does not.

VIREO_LANES Lanes equalLanes(Lanes a, Lanes b) { return _mm_cmpeq_epi16(a, b); }
/// Signed a > b.
VIREO_LANES Lanes greaterLanes(Lanes a, Lanes b) { return _mm_cmpgt_epi16(a, b); }
/// The lanes of `lanes` equal to the same lane of a, b or c.
VIREO_LANES Lanes equalToAny(Lanes lanes, Lanes a, Lanes b, Lanes c) {
  return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(lanes, a), _mm_cmpeq_epi16(lanes, b)), _mm_cmpeq_epi16(lanes, c));
}
/// `lanes` where `mask` is set, 0 elsewhere.
VIREO_LANES Lanes keepLanes(Lanes mask, Lanes lanes) { return _mm_and_si128(mask, lanes); }
/// The bits of either.
VIREO_LANES Lanes orLanes(Lanes a, Lanes b) { return _mm_or_si128(a, b); }
/// `lanes` where `mask` is clear, 0 elsewhere.
VIREO_LANES Lanes dropLanes(Lanes mask, Lanes lanes) { return _mm_andnot_si128(mask, lanes); }
/// `a` where `mask` is set, `b` elsewhere.
VIREO_LANES Lanes selectLanes(Lanes mask, Lanes a, Lanes b) {
  return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// Reductions.

/// Bit i set for each set lane i of the mask (bits 8 and up clear).
VIREO_LANES unsigned laneBits(Lanes mask) {
  return unsigned(_mm_movemask_epi8(_mm_packs_epi16(mask, _mm_setzero_si128())));
}
/// Bit i set for each set lane i of `low`, bit 8 + i for each set lane i of `high`.
VIREO_LANES unsigned laneBits(Lanes low, Lanes high) {
  return unsigned(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
}
/// Whether every lane of the mask is set.
VIREO_LANES bool allLanesSet(Lanes mask) { return _mm_movemask_epi8(mask) == 0xffff; }
/// Every lane set to the greatest of the eight signed lanes.
VIREO_LANES Lanes spreadGreatest(Lanes lanes) {
  lanes = _mm_max_epi16(lanes, _mm_shuffle_epi32(lanes, _MM_SHUFFLE(1, 0, 3, 2)));
  lanes = _mm_max_epi16(lanes, _mm_shuffle_epi32(lanes, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_max_epi16(
      lanes, _mm_shufflehi_epi16(_mm_shufflelo_epi16(lanes, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1)));
}
/// The greatest of the eight signed lanes.
VIREO_LANES std::int16_t greatestLane(Lanes lanes) { return firstLane(spreadGreatest(lanes)); }
/// The least of the eight signed lanes.
VIREO_LANES std::int16_t leastLane(Lanes lanes) {
  lanes = _mm_min_epi16(lanes, _mm_shuffle_epi32(lanes, _MM_SHUFFLE(1, 0, 3, 2)));
  lanes = _mm_min_epi16(lanes, _mm_shuffle_epi32(lanes, _MM_SHUFFLE(2, 3, 0, 1)));
  return firstLane(_mm_min_epi16(lanes, _mm_shufflelo_epi16(lanes, _MM_SHUFFLE(2, 3, 0, 1))));
}

// Sorting.

namespace detail {
/// a, b = the greater and the lesser lane by lane.
VIREO_LANES void orderPair(Lanes& a, Lanes& b) {
  const Lanes greater = _mm_max_epi16(a, b);
  b = _mm_min_epi16(a, b);
  a = greater;
}
/// The lanes in reverse order.
VIREO_LANES Lanes reverseLanes(Lanes lanes) {
  lanes = _mm_shufflehi_epi16(_mm_shufflelo_epi16(lanes, _MM_SHUFFLE(0, 1, 2, 3)), _MM_SHUFFLE(0, 1, 2, 3));
  return _mm_shuffle_epi32(lanes, _MM_SHUFFLE(1, 0, 3, 2));
}
/// Lane j of block i swapped with lane i of block j, for eight blocks.
VIREO_LANES void transposeEight(Lanes* v) {
  Lanes t[8], u[8];
  VIREO_UNROLLED
  for (int i = 0; i < 4; ++i) {
    t[2 * i] = _mm_unpacklo_epi16(v[2 * i], v[2 * i + 1]);
    t[2 * i + 1] = _mm_unpackhi_epi16(v[2 * i], v[2 * i + 1]);
  }
  VIREO_UNROLLED
  for (int i = 0; i < 2; ++i) {
    u[4 * i] = _mm_unpacklo_epi32(t[4 * i], t[4 * i + 2]);
    u[4 * i + 1] = _mm_unpackhi_epi32(t[4 * i], t[4 * i + 2]);
    u[4 * i + 2] = _mm_unpacklo_epi32(t[4 * i + 1], t[4 * i + 3]);
    u[4 * i + 3] = _mm_unpackhi_epi32(t[4 * i + 1], t[4 * i + 3]);
  }
  VIREO_UNROLLED
  for (int i = 0; i < 4; ++i) {
    v[2 * i] = _mm_unpacklo_epi64(u[i], u[i + 4]);
    v[2 * i + 1] = _mm_unpackhi_epi64(u[i], u[i + 4]);
  }
}
/// Each lane sorted across the eight blocks, descending (Batcher's 19 comparators).
VIREO_LANES void sortAcrossEight(Lanes* v) {
  constexpr int Pairs[19][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6}, {5, 7}, {1, 2}, {5, 6},
                                {0, 4}, {1, 5}, {2, 6}, {3, 7}, {2, 4}, {3, 5}, {1, 2}, {3, 4}, {5, 6}};
  VIREO_UNROLLED
  for (const auto& pair : Pairs) orderPair(v[pair[0]], v[pair[1]]);
}
/// Within each group of 2 * Apart of the Size blocks, each block against the one Apart
/// after it, the greater going first; then the same Apart / 2 apart, down to 1.
template <int Apart, int Size>
VIREO_LANES void orderBlocksApart(Lanes* v) {
  if constexpr (Apart > 0) {
    VIREO_UNROLLED
    for (int i = 0; i < Size; ++i)
      if ((i & Apart) == 0) orderPair(v[i], v[i + Apart]);
    orderBlocksApart<Apart / 2, Size>(v);
  }
}
/// The last three steps of a bitonic merge inside each of eight blocks, each block a bitonic
/// sequence: lanes 4 apart, then 2, then 1, the greater going first. Transposed, these are
/// blocks 4, 2 and 1 apart.
VIREO_LANES void mergeWithinEight(Lanes* v) {
  transposeEight(v);
  orderBlocksApart<4, 8>(v);
  transposeEight(v);
}
/// Merges each pair of descending runs of Run blocks into one run, then the runs of twice
/// that length, until one run holds all the blocks. A bitonic merge: the second run reversed
/// against the first, the greater values to the first, makes both halves bitonic and every
/// value of the first half at least every value of the second; each half is then sorted by
/// its halves against each other, down to blocks one apart, and the lanes within blocks.
template <int Run, int Blocks>
VIREO_LANES void mergeRuns(Lanes* v) {
  VIREO_UNROLLED
  for (int r = 0; r < Blocks; r += 2 * Run) {
    Lanes* low = v + r;
    Lanes* high = low + Run;
    Lanes reversed[Run];
    VIREO_UNROLLED
    for (int i = 0; i < Run; ++i) reversed[i] = reverseLanes(high[Run - 1 - i]);
    VIREO_UNROLLED
    for (int i = 0; i < Run; ++i) {
      orderPair(low[i], reversed[i]);
      high[i] = reversed[i];
    }
    orderBlocksApart<Run / 2, 2 * Run>(low);
  }
  VIREO_UNROLLED
  for (int g = 0; g < Blocks; g += 8) mergeWithinEight(v + g);
  if constexpr (2 * Run < Blocks) mergeRuns<2 * Run, Blocks>(v);
}
}  // namespace detail

/// Sorts the 8 * Blocks signed lanes of v[0 .. Blocks-1] descending: lane 0 of v[0] ends
/// the greatest, lane 7 of v[Blocks-1] the least. A sorting network on whole blocks: each
/// group of eight blocks becomes eight descending runs of one block (each lane sorted across
/// the blocks, then a transpose), and bitonic merges double the runs (detail::mergeRuns).
template <int Blocks>
VIREO_LANES void sortLanesDescending(Lanes* v) {
  static_assert(Blocks % 8 == 0, "whole groups of eight blocks");
  VIREO_UNROLLED
  for (int g = 0; g < Blocks; g += 8) {
    detail::sortAcrossEight(v + g);
    detail::transposeEight(v + g);
  }
  detail::mergeRuns<1, Blocks>(v);
}

// Bytes.

/// Bit i set for each zero byte i of `bytes` (eight bytes, the first in the low bits).
VIREO_LANES unsigned zeroBytes(std::uint64_t bytes) {
  const __m128i lanes = _mm_cvtsi64_si128(std::int64_t(bytes));
  return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(lanes, _mm_setzero_si128()))) & 0xffu;
}

// Saturated sums, single lanes spread, places in descending order.

/// a + b, held to the 16-bit range instead of wrapping.
VIREO_LANES Lanes addSaturated(Lanes a, Lanes b) { return _mm_adds_epi16(a, b); }
/// Every lane set to lane I.
template <int I>
VIREO_LANES Lanes spreadLane(Lanes lanes) {
  static_assert(I >= 0 && I < 8);
  if constexpr (I < 4) {
    return _mm_shuffle_epi32(_mm_shufflelo_epi16(lanes, I * 0x55), 0x00);
  } else {
    return _mm_shuffle_epi32(_mm_shufflehi_epi16(lanes, (I - 4) * 0x55), 0xaa);
  }
}
/// Lane i holds how many of the eight signed lanes are greater than lane i: for distinct
/// lanes, lane i's place in descending order.
VIREO_LANES Lanes placesDescending(Lanes lanes) {
  Lanes above = _mm_setzero_si128();
  [&]<int... I>(std::integer_sequence<int, I...>) __attribute__((always_inline)) {
    ((above = _mm_sub_epi16(above, _mm_cmpgt_epi16(spreadLane<I>(lanes), lanes))), ...);
  }(std::make_integer_sequence<int, 8>{});
  return above;
}

// Gain updates: the changes of a run of windows, four per window, turned into lanes.

/// Lanes 0 .. 3 from the eight bytes at `from` (four 16-bit values), lanes 4 .. 7 zero.
template <typename T>
VIREO_LANES Lanes loadLowLanes(const T* from) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from));
}
/// rows[i] holds four values in lanes 0 .. 3 (the upper lanes are not read); lane i of
/// columns[k] becomes lane k of rows[i], for i = 0 .. 7 and k = 0 .. 3.
VIREO_LANES void transposeFours(const Lanes (&rows)[8], Lanes (&columns)[4]) {
  const Lanes r01 = _mm_unpacklo_epi16(rows[0], rows[1]), r23 = _mm_unpacklo_epi16(rows[2], rows[3]);
  const Lanes r45 = _mm_unpacklo_epi16(rows[4], rows[5]), r67 = _mm_unpacklo_epi16(rows[6], rows[7]);
  const Lanes low03 = _mm_unpacklo_epi32(r01, r23), high03 = _mm_unpackhi_epi32(r01, r23);
  const Lanes low47 = _mm_unpacklo_epi32(r45, r67), high47 = _mm_unpackhi_epi32(r45, r67);
  columns[0] = _mm_unpacklo_epi64(low03, low47);
  columns[1] = _mm_unpackhi_epi64(low03, low47);
  columns[2] = _mm_unpacklo_epi64(high03, high47);
  columns[3] = _mm_unpackhi_epi64(high03, high47);
}

#undef VIREO_LANES
#undef VIREO_UNROLLED

}  // namespace vireo
#endif  // the SSE2 helpers
