#pragma once
// The lane helpers of position/simd.h in WebAssembly SIMD (wasm_simd128.h), for the browser
// build: the same functions with the same results, lane for lane. A helper is written with
// the WebAssembly operation that does its work in one step where there is one (the bit
// select, the 64-bit zero-extending load, a whole reversal as one shuffle) instead of the
// SSE2 sequence built for x86-64. Every shuffle has constant lanes, which the browser's
// compiler turns into the x86-64 or ARM shuffle it stands for when it finds one; lane moves
// take consecutive lanes of two vectors, which it always finds.
#if !defined(__wasm_simd128__)
#error "position/simd_wasm.h needs WebAssembly SIMD (-msimd128)"
#endif

#include <cstdint>
#include <utility>

#include <wasm_simd128.h>

#include "position/types.h"

namespace vireo {

/// Eight 16-bit lanes (sixteen bytes).
using Lanes = v128_t;

#define VIREO_LANES [[gnu::always_inline]] inline
/// Before a loop of a sorting network: unrolled whole, so that its blocks stay in registers.
#define VIREO_UNROLLED _Pragma("GCC unroll 64")

// Making lanes.

VIREO_LANES Lanes zeroLanes() { return wasm_i64x2_const(0, 0); }
/// Every lane `value`.
VIREO_LANES Lanes everyLane(std::int16_t value) { return wasm_i16x8_splat(value); }
/// Lane i holds i.
VIREO_LANES Lanes laneNumbers() { return wasm_i16x8_const(0, 1, 2, 3, 4, 5, 6, 7); }

/// Sixteen bytes from `from`, any alignment (eight 16-bit values, or a part of a record).
template <typename T>
VIREO_LANES Lanes loadLanes(const T* from) {
  return wasm_v128_load(from);
}
/// As loadLanes, `from` aligned to sixteen bytes.
template <typename T>
VIREO_LANES Lanes loadAlignedLanes(const T* from) {
  return *reinterpret_cast<const v128_t*>(from);
}
template <typename T>
VIREO_LANES void storeLanes(T* to, Lanes lanes) {
  wasm_v128_store(to, lanes);
}
template <typename T>
VIREO_LANES void storeAlignedLanes(T* to, Lanes lanes) {
  *reinterpret_cast<v128_t*>(to) = lanes;
}

// Gathers: values from scattered places, one lane each. The search calls them in its inner
// loops, so nothing on the way to the reads may stay a call.

namespace detail {
/// `into` with lane First + K replaced by read(Skip + K) for each K.
template <int First, int Skip, typename Read, int... K>
VIREO_LANES Lanes insertEach(Lanes into, Read& read, std::integer_sequence<int, K...>) {
  ((into = wasm_i16x8_replace_lane(into, First + K, std::int16_t(read(Skip + K)))), ...);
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
  return detail::insertEach<1, 1>(wasm_i32x4_make(std::uint16_t(read(0)), 0, 0, 0), read,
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
  return wasm_i16x8_replace_lane(into, I, std::int16_t(value));
}
/// Lane I, zero-extended.
template <int I>
VIREO_LANES int laneAt(Lanes lanes) {
  return wasm_u16x8_extract_lane(lanes, I);
}
/// Lane 0.
VIREO_LANES std::int16_t firstLane(Lanes lanes) { return std::int16_t(wasm_i32x4_extract_lane(lanes, 0)); }

// Arithmetic, wrapping, lane by lane.

VIREO_LANES Lanes addLanes(Lanes a, Lanes b) { return wasm_i16x8_add(a, b); }
VIREO_LANES Lanes subtractLanes(Lanes a, Lanes b) { return wasm_i16x8_sub(a, b); }
/// a - b, held to the 16-bit range instead of wrapping.
VIREO_LANES Lanes subtractSaturated(Lanes a, Lanes b) { return wasm_i16x8_sub_sat(a, b); }
VIREO_LANES Lanes maxLanes(Lanes a, Lanes b) { return wasm_i16x8_max(a, b); }
VIREO_LANES Lanes minLanes(Lanes a, Lanes b) { return wasm_i16x8_min(a, b); }

namespace detail {
/// The eight lanes from lane First on of the sixteen of a and b (a's lanes, then b's).
/// Consecutive lanes of two vectors: one instruction (an alignment shift) on x86-64 and ARM.
template <int First>
VIREO_LANES Lanes lanesFrom(Lanes a, Lanes b) {
  static_assert(First >= 0 && First <= 8);
  return wasm_i16x8_shuffle(a, b, First, First + 1, First + 2, First + 3, First + 4, First + 5, First + 6,
                            First + 7);
}
}  // namespace detail

/// Lane i + N holds lane i; the lowest N lanes 0.
template <int N>
VIREO_LANES Lanes lanesUp(Lanes lanes) {
  return detail::lanesFrom<8 - N>(zeroLanes(), lanes);
}
/// Each lane shifted up by N bits, the low N bits 0.
template <int N>
VIREO_LANES Lanes shiftLanesLeft(Lanes lanes) {
  return wasm_i16x8_shl(lanes, N);
}
/// Lane i holds lane i + N; the highest N lanes 0.
template <int N>
VIREO_LANES Lanes lanesDown(Lanes lanes) {
  return detail::lanesFrom<N>(lanes, zeroLanes());
}

// Masks: a lane of all ones where a condition holds, of zeros where it does not.

VIREO_LANES Lanes equalLanes(Lanes a, Lanes b) { return wasm_i16x8_eq(a, b); }
/// Signed a > b.
VIREO_LANES Lanes greaterLanes(Lanes a, Lanes b) { return wasm_i16x8_gt(a, b); }
/// The lanes of `lanes` equal to the same lane of a, b or c.
VIREO_LANES Lanes equalToAny(Lanes lanes, Lanes a, Lanes b, Lanes c) {
  return wasm_v128_or(wasm_v128_or(wasm_i16x8_eq(lanes, a), wasm_i16x8_eq(lanes, b)), wasm_i16x8_eq(lanes, c));
}
/// `lanes` where `mask` is set, 0 elsewhere.
VIREO_LANES Lanes keepLanes(Lanes mask, Lanes lanes) { return wasm_v128_and(mask, lanes); }
/// The bits of either.
VIREO_LANES Lanes orLanes(Lanes a, Lanes b) { return wasm_v128_or(a, b); }
/// `lanes` where `mask` is clear, 0 elsewhere.
VIREO_LANES Lanes dropLanes(Lanes mask, Lanes lanes) { return wasm_v128_andnot(lanes, mask); }
/// `a` where `mask` is set, `b` elsewhere.
VIREO_LANES Lanes selectLanes(Lanes mask, Lanes a, Lanes b) { return wasm_v128_bitselect(a, b, mask); }

// Reductions.

/// Bit i set for each set lane i of the mask (bits 8 and up clear).
VIREO_LANES unsigned laneBits(Lanes mask) {
  return wasm_i8x16_bitmask(wasm_i8x16_narrow_i16x8(mask, zeroLanes()));
}
/// Bit i set for each set lane i of `low`, bit 8 + i for each set lane i of `high`.
VIREO_LANES unsigned laneBits(Lanes low, Lanes high) {
  return wasm_i8x16_bitmask(wasm_i8x16_narrow_i16x8(low, high));
}
/// Whether every lane of the mask is set.
VIREO_LANES bool allLanesSet(Lanes mask) { return wasm_i8x16_bitmask(mask) == 0xffff; }

namespace detail {
/// The greater (Max) or the lesser of each lane and the lanes 4, 2 and 1 places away, so
/// that lane 0 (and with Max every lane) ends with the extreme of the eight.
template <bool Max>
VIREO_LANES Lanes spreadExtreme(Lanes lanes) {
  const auto pick = [](Lanes a, Lanes b) __attribute__((always_inline)) {
    return Max ? wasm_i16x8_max(a, b) : wasm_i16x8_min(a, b);
  };
  lanes = pick(lanes, wasm_i32x4_shuffle(lanes, lanes, 2, 3, 0, 1));
  lanes = pick(lanes, wasm_i32x4_shuffle(lanes, lanes, 1, 0, 3, 2));
  return pick(lanes, wasm_i16x8_shuffle(lanes, lanes, 1, 0, 3, 2, 5, 4, 7, 6));
}
}  // namespace detail

/// Every lane set to the greatest of the eight signed lanes.
VIREO_LANES Lanes spreadGreatest(Lanes lanes) { return detail::spreadExtreme<true>(lanes); }
/// The greatest of the eight signed lanes.
VIREO_LANES std::int16_t greatestLane(Lanes lanes) { return firstLane(spreadGreatest(lanes)); }
/// The least of the eight signed lanes.
VIREO_LANES std::int16_t leastLane(Lanes lanes) { return firstLane(detail::spreadExtreme<false>(lanes)); }

// Sorting.

namespace detail {
/// a, b = the greater and the lesser lane by lane.
VIREO_LANES void orderPair(Lanes& a, Lanes& b) {
  const Lanes greater = wasm_i16x8_max(a, b);
  b = wasm_i16x8_min(a, b);
  a = greater;
}
/// The lanes in reverse order.
VIREO_LANES Lanes reverseLanes(Lanes lanes) { return wasm_i16x8_shuffle(lanes, lanes, 7, 6, 5, 4, 3, 2, 1, 0); }
/// Lanes 0 .. 3 of a and b interleaved (a0 b0 a1 b1 ...), and lanes 4 .. 7.
VIREO_LANES Lanes interleaveLow16(Lanes a, Lanes b) { return wasm_i16x8_shuffle(a, b, 0, 8, 1, 9, 2, 10, 3, 11); }
VIREO_LANES Lanes interleaveHigh16(Lanes a, Lanes b) { return wasm_i16x8_shuffle(a, b, 4, 12, 5, 13, 6, 14, 7, 15); }
/// The same with pairs of lanes (32 bits) and halves (64 bits).
VIREO_LANES Lanes interleaveLow32(Lanes a, Lanes b) { return wasm_i32x4_shuffle(a, b, 0, 4, 1, 5); }
VIREO_LANES Lanes interleaveHigh32(Lanes a, Lanes b) { return wasm_i32x4_shuffle(a, b, 2, 6, 3, 7); }
VIREO_LANES Lanes lowHalves(Lanes a, Lanes b) { return wasm_i64x2_shuffle(a, b, 0, 2); }
VIREO_LANES Lanes highHalves(Lanes a, Lanes b) { return wasm_i64x2_shuffle(a, b, 1, 3); }
/// Lane j of block i swapped with lane i of block j, for eight blocks.
VIREO_LANES void transposeEight(Lanes* v) {
  Lanes t[8], u[8];
  VIREO_UNROLLED
  for (int i = 0; i < 4; ++i) {
    t[2 * i] = interleaveLow16(v[2 * i], v[2 * i + 1]);
    t[2 * i + 1] = interleaveHigh16(v[2 * i], v[2 * i + 1]);
  }
  VIREO_UNROLLED
  for (int i = 0; i < 2; ++i) {
    u[4 * i] = interleaveLow32(t[4 * i], t[4 * i + 2]);
    u[4 * i + 1] = interleaveHigh32(t[4 * i], t[4 * i + 2]);
    u[4 * i + 2] = interleaveLow32(t[4 * i + 1], t[4 * i + 3]);
    u[4 * i + 3] = interleaveHigh32(t[4 * i + 1], t[4 * i + 3]);
  }
  VIREO_UNROLLED
  for (int i = 0; i < 4; ++i) {
    v[2 * i] = lowHalves(u[i], u[i + 4]);
    v[2 * i + 1] = highHalves(u[i], u[i + 4]);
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
/// that length, until one run holds all the blocks (the bitonic merge of simd.h's
/// detail::mergeRuns, step for step).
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
/// the greatest, lane 7 of v[Blocks-1] the least (the network of simd.h).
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
  const v128_t lanes = wasm_i64x2_make(std::int64_t(bytes), 0);
  return wasm_i8x16_bitmask(wasm_i8x16_eq(lanes, zeroLanes())) & 0xffu;
}

// Saturated sums, single lanes spread, places in descending order.

/// a + b, held to the 16-bit range instead of wrapping.
VIREO_LANES Lanes addSaturated(Lanes a, Lanes b) { return wasm_i16x8_add_sat(a, b); }
/// Every lane set to lane I.
template <int I>
VIREO_LANES Lanes spreadLane(Lanes lanes) {
  static_assert(I >= 0 && I < 8);
  return wasm_i16x8_shuffle(lanes, lanes, I, I, I, I, I, I, I, I);
}
/// Lane i holds how many of the eight signed lanes are greater than lane i: for distinct
/// lanes, lane i's place in descending order.
VIREO_LANES Lanes placesDescending(Lanes lanes) {
  Lanes above = zeroLanes();
  [&]<int... I>(std::integer_sequence<int, I...>) __attribute__((always_inline)) {
    ((above = wasm_i16x8_sub(above, wasm_i16x8_gt(spreadLane<I>(lanes), lanes))), ...);
  }(std::make_integer_sequence<int, 8>{});
  return above;
}

// Gain updates: the changes of a run of windows, four per window, turned into lanes.

/// Lanes 0 .. 3 from the eight bytes at `from` (four 16-bit values), lanes 4 .. 7 zero.
template <typename T>
VIREO_LANES Lanes loadLowLanes(const T* from) {
  return wasm_v128_load64_zero(from);
}
/// rows[i] holds four values in lanes 0 .. 3 (the upper lanes are not read); lane i of
/// columns[k] becomes lane k of rows[i], for i = 0 .. 7 and k = 0 .. 3.
VIREO_LANES void transposeFours(const Lanes (&rows)[8], Lanes (&columns)[4]) {
  using detail::interleaveHigh32, detail::interleaveLow16, detail::interleaveLow32;
  const Lanes r01 = interleaveLow16(rows[0], rows[1]), r23 = interleaveLow16(rows[2], rows[3]);
  const Lanes r45 = interleaveLow16(rows[4], rows[5]), r67 = interleaveLow16(rows[6], rows[7]);
  const Lanes low03 = interleaveLow32(r01, r23), high03 = interleaveHigh32(r01, r23);
  const Lanes low47 = interleaveLow32(r45, r67), high47 = interleaveHigh32(r45, r67);
  columns[0] = detail::lowHalves(low03, low47);
  columns[1] = detail::highHalves(low03, low47);
  columns[2] = detail::lowHalves(high03, high47);
  columns[3] = detail::highHalves(high03, high47);
}

#undef VIREO_LANES
#undef VIREO_UNROLLED

}  // namespace vireo
