#pragma once
// Eight 16-bit lanes at a time: the loads, gathers, compares and reductions that the position
// model, the move orderings, the four-threat search and the defence filter share.
//
// Every intrinsic of the engine is in the one platform file included below, chosen when the
// engine is compiled: SSE2 on x86-64 (every x86-64 processor has it), NEON on AArch64 (every
// AArch64 processor has it) and WebAssembly SIMD (-msimd128) in the browser build. The gathers, the
// sorting networks and the other helpers below are written once over the platform's. There is no
// scalar fallback; the scalar loops left in the callers handle what lanes do not fit (short tails,
// reads past the end of an array).
//
// A platform file defines, in namespace vireo:
//   Lanes                                 eight 16-bit lanes (sixteen bytes)
//   zeroLanes(), everyLane(v)             every lane 0, every lane v
//   laneNumbers()                         lane i holds i
//   loadLanes(p), storeLanes(p, l)        sixteen bytes at p, any alignment
//   loadAlignedLanes, storeAlignedLanes   the same, p aligned to sixteen bytes
//   loadLowLanes(p)                       lanes 0 .. 3 from the eight bytes at p, 4 .. 7 zero
//   firstLaneOnly(v)                      lane 0 v, the others 0
//   insertLane<I>(l, v)                   l with lane I replaced by the low 16 bits of v
//   laneAt<I>(l), firstLane(l)            lane I zero-extended; lane 0 as a signed value
//   spreadLane<I>(l)                      every lane set to lane I
//   addLanes, subtractLanes               wrapping, lane by lane
//   addSaturated, subtractSaturated       held to the 16-bit range instead of wrapping
//   maxLanes, minLanes                    signed, lane by lane
//   lanesUp<N>(l)                         lane i + N holds lane i; the lowest N lanes 0
//   lanesDown<N>(l)                       lane i holds lane i + N; the highest N lanes 0
//   shiftLanesLeft<N>(l)                  each lane shifted up by N bits, the low N bits 0
//   equalLanes(a, b), greaterLanes(a, b)  masks (a lane of all ones where the condition
//                                         holds, of zeros where not); greater is signed
//   keepLanes(m, l), dropLanes(m, l)      l where the mask m is set / clear, 0 elsewhere
//   orLanes(a, b)                         the bits of either
//   selectLanes(m, a, b)                  a where m is set, b elsewhere
//   laneBits(m)                           bit i set for each set lane i of m (bits 8 up clear)
//   laneBits(low, high)                   bit i for lane i of low, bit 8 + i for lane i of high
//   allLanesSet(m)                        whether every lane of m is set
//   spreadGreatest(l)                     every lane set to the greatest of the signed lanes
//   greatestLane(l), leastLane(l)         the greatest, the least of the eight signed lanes
//   zeroBytes(b)                          bit i set for each zero byte i of the 64-bit b (the
//                                         first byte in the low bits)
//   reverseLanes(l)                       the lanes in reverse order
//   interleaveLow<B>(a, b)                the low halves of a and b taken B bits (16, 32 or
//   interleaveHigh<B>(a, b)                 64) at a time, a's first; the high halves
// Each is [[gnu::always_inline]]: the search calls them in its inner loops.
#include <cstdint>
#include <utility>

#include "position/types.h"

#define VIREO_LANES [[gnu::always_inline]] inline
/// Before a loop of a sorting network: unrolled whole, so that its blocks stay in registers.
#define VIREO_UNROLLED _Pragma("GCC unroll 64")

#if defined(__wasm_simd128__)
#include "position/simd_wasm.h"
#elif defined(__SSE2__)
#include "position/simd_sse2.h"
#elif defined(__aarch64__)
#include "position/simd_neon.h"
#else
#error "Vireo needs SSE2 (x86-64), AArch64 NEON or WebAssembly SIMD (-msimd128)"
#endif

namespace vireo {

// Gathers: values from scattered places, one lane each. The search calls them in its inner
// loops, so nothing on the way to the reads may stay a call.

namespace detail {
/// `into` with lane First + K replaced by read(Skip + K) for each K.
template <int First, int Skip, typename Read, int... K>
VIREO_LANES Lanes insertEach(Lanes into, Read& read, std::integer_sequence<int, K...>) {
  ((into = insertLane<First + K>(into, read(Skip + K))), ...);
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
  return detail::insertEach<1, 1>(
      firstLaneOnly(std::int16_t(read(0))), read, std::make_integer_sequence<int, 7>{});
}
/// Lane i holds read(cells[i]) for i = 0 .. 7.
template <typename Read>
VIREO_LANES Lanes gatherCellLanes(const CellIndex* cells, Read&& read) {
  return gatherLanes([&](int i) __attribute__((always_inline)) { return read(cells[i]); });
}

/// The lanes of `lanes` equal to the same lane of a, b or c.
VIREO_LANES Lanes equalToAny(Lanes lanes, Lanes a, Lanes b, Lanes c) {
  return orLanes(orLanes(equalLanes(lanes, a), equalLanes(lanes, b)), equalLanes(lanes, c));
}

/// Lane i holds how many of the eight signed lanes are greater than lane i: for distinct
/// lanes, lane i's place in descending order.
VIREO_LANES Lanes placesDescending(Lanes lanes) {
  Lanes above = zeroLanes();
  const auto countGreater = [&]<int... I>(std::integer_sequence<int, I...>)
      __attribute__((always_inline)) {
    ((above = subtractLanes(above, greaterLanes(spreadLane<I>(lanes), lanes))), ...);
  };
  countGreater(std::make_integer_sequence<int, 8>{});
  return above;
}

// Sorting.

namespace detail {
/// a, b = the greater and the lesser lane by lane.
VIREO_LANES void orderPair(Lanes& a, Lanes& b) {
  const Lanes greater = maxLanes(a, b);
  b = minLanes(a, b);
  a = greater;
}
/// Lane j of block i swapped with lane i of block j, for eight blocks.
VIREO_LANES void transposeEight(Lanes* v) {
  Lanes t[8], u[8];
  VIREO_UNROLLED
  for (int i = 0; i < 4; ++i) {
    t[2 * i] = interleaveLow<16>(v[2 * i], v[2 * i + 1]);
    t[2 * i + 1] = interleaveHigh<16>(v[2 * i], v[2 * i + 1]);
  }
  VIREO_UNROLLED
  for (int i = 0; i < 2; ++i) {
    u[4 * i] = interleaveLow<32>(t[4 * i], t[4 * i + 2]);
    u[4 * i + 1] = interleaveHigh<32>(t[4 * i], t[4 * i + 2]);
    u[4 * i + 2] = interleaveLow<32>(t[4 * i + 1], t[4 * i + 3]);
    u[4 * i + 3] = interleaveHigh<32>(t[4 * i + 1], t[4 * i + 3]);
  }
  VIREO_UNROLLED
  for (int i = 0; i < 4; ++i) {
    v[2 * i] = interleaveLow<64>(u[i], u[i + 4]);
    v[2 * i + 1] = interleaveHigh<64>(u[i], u[i + 4]);
  }
}
/// Batcher's 19 comparators that sort eight: the blocks they order, the greater first.
inline constexpr int SortEightPairs[19][2] = {{0, 1},
                                              {2, 3},
                                              {4, 5},
                                              {6, 7},
                                              {0, 2},
                                              {1, 3},
                                              {4, 6},
                                              {5, 7},
                                              {1, 2},
                                              {5, 6},
                                              {0, 4},
                                              {1, 5},
                                              {2, 6},
                                              {3, 7},
                                              {2, 4},
                                              {3, 5},
                                              {1, 2},
                                              {3, 4},
                                              {5, 6}};
/// Each lane sorted across the eight blocks, descending (Batcher's 19 comparators).
VIREO_LANES void sortAcrossEight(Lanes* v) {
  VIREO_UNROLLED
  for (const auto& pair : SortEightPairs) orderPair(v[pair[0]], v[pair[1]]);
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

// Gain updates: the changes of a run of windows, four per window, turned into lanes.

/// rows[i] holds four values in lanes 0 .. 3 (the upper lanes are not read); lane i of
/// columns[k] becomes lane k of rows[i], for i = 0 .. 7 and k = 0 .. 3.
VIREO_LANES void transposeFours(const Lanes (&rows)[8], Lanes (&columns)[4]) {
  const Lanes r01 = interleaveLow<16>(rows[0], rows[1]), r23 = interleaveLow<16>(rows[2], rows[3]);
  const Lanes r45 = interleaveLow<16>(rows[4], rows[5]), r67 = interleaveLow<16>(rows[6], rows[7]);
  const Lanes low03 = interleaveLow<32>(r01, r23), high03 = interleaveHigh<32>(r01, r23);
  const Lanes low47 = interleaveLow<32>(r45, r67), high47 = interleaveHigh<32>(r45, r67);
  columns[0] = interleaveLow<64>(low03, low47);
  columns[1] = interleaveHigh<64>(low03, low47);
  columns[2] = interleaveLow<64>(high03, high47);
  columns[3] = interleaveHigh<64>(high03, high47);
}

}  // namespace vireo

#undef VIREO_LANES
#undef VIREO_UNROLLED
