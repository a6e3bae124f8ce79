#pragma once
// The 128-lane sorting network of position/simd.h on AVX2's 32-byte registers, for code
// compiled for AVX2 ([[gnu::target("avx2")]] where the program loader picks the form, see
// position/record_copy.h). x86-64 only.
//
// The sixteen blocks of eight lanes go into eight registers, register i holding block i in
// its low half and block 8 + i in its high half. Every step of the network but one orders
// blocks of the same group of eight (0 .. 7 or 8 .. 15) against each other or lanes within
// blocks, and AVX2's lane instructions work on the two halves apart: one instruction does
// the step in both groups. The one step across the groups, the merge of the two 64-lane
// runs, rearranges the halves first. The comparators are those of sortLanesDescending<16>,
// so the lanes end in the same order.
#include <immintrin.h>

#include <utility>

#include "position/simd.h"

#define VIREO_WIDE [[gnu::always_inline, gnu::target("avx2")]] inline
/// Before each loop: unrolled whole, so that the registers stay registers.
#define VIREO_UNROLLED _Pragma("GCC unroll 64")

namespace vireo {

/// Two blocks of eight 16-bit lanes, one in each half.
using WideLanes = __m256i;

namespace wide {

/// The register of `low` in the low half and `high` in the high half.
VIREO_WIDE WideLanes joinBlocks(Lanes low, Lanes high) { return _mm256_set_m128i(high, low); }
VIREO_WIDE Lanes lowBlock(WideLanes w) { return _mm256_castsi256_si128(w); }
VIREO_WIDE Lanes highBlock(WideLanes w) { return _mm256_extracti128_si256(w, 1); }

VIREO_WIDE void orderPair(WideLanes& a, WideLanes& b) {
  const WideLanes greater = _mm256_max_epi16(a, b);
  b = _mm256_min_epi16(a, b);
  a = greater;
}
/// Each half's lanes in reverse order.
VIREO_WIDE WideLanes reverseHalves(WideLanes w) {
  const WideLanes order = _mm256_setr_epi8(14,
                                           15,
                                           12,
                                           13,
                                           10,
                                           11,
                                           8,
                                           9,
                                           6,
                                           7,
                                           4,
                                           5,
                                           2,
                                           3,
                                           0,
                                           1,
                                           14,
                                           15,
                                           12,
                                           13,
                                           10,
                                           11,
                                           8,
                                           9,
                                           6,
                                           7,
                                           4,
                                           5,
                                           2,
                                           3,
                                           0,
                                           1);
  return _mm256_shuffle_epi8(w, order);
}
/// transposeEight of simd.h in both groups.
VIREO_WIDE void transposeEight(WideLanes* v) {
  WideLanes t[8], u[8];
  VIREO_UNROLLED
  for (int i = 0; i < 4; ++i) {
    t[2 * i] = _mm256_unpacklo_epi16(v[2 * i], v[2 * i + 1]);
    t[2 * i + 1] = _mm256_unpackhi_epi16(v[2 * i], v[2 * i + 1]);
  }
  VIREO_UNROLLED
  for (int i = 0; i < 2; ++i) {
    u[4 * i] = _mm256_unpacklo_epi32(t[4 * i], t[4 * i + 2]);
    u[4 * i + 1] = _mm256_unpackhi_epi32(t[4 * i], t[4 * i + 2]);
    u[4 * i + 2] = _mm256_unpacklo_epi32(t[4 * i + 1], t[4 * i + 3]);
    u[4 * i + 3] = _mm256_unpackhi_epi32(t[4 * i + 1], t[4 * i + 3]);
  }
  VIREO_UNROLLED
  for (int i = 0; i < 4; ++i) {
    v[2 * i] = _mm256_unpacklo_epi64(u[i], u[i + 4]);
    v[2 * i + 1] = _mm256_unpackhi_epi64(u[i], u[i + 4]);
  }
}
/// sortAcrossEight of simd.h in both groups.
VIREO_WIDE void sortAcrossEight(WideLanes* v) {
  VIREO_UNROLLED
  for (const auto& pair : detail::SortEightPairs) orderPair(v[pair[0]], v[pair[1]]);
}
/// orderBlocksApart of simd.h in both groups.
template <int Apart, int Size>
VIREO_WIDE void orderBlocksApart(WideLanes* v) {
  if constexpr (Apart > 0) {
    VIREO_UNROLLED
    for (int i = 0; i < Size; ++i)
      if ((i & Apart) == 0) orderPair(v[i], v[i + Apart]);
    orderBlocksApart<Apart / 2, Size>(v);
  }
}
/// mergeWithinEight of simd.h in both groups.
VIREO_WIDE void mergeWithinEight(WideLanes* v) {
  transposeEight(v);
  orderBlocksApart<4, 8>(v);
  transposeEight(v);
}
/// mergeRuns of simd.h up to runs of eight blocks, in both groups.
template <int Run>
VIREO_WIDE void mergeRunsInGroups(WideLanes* v) {
  VIREO_UNROLLED
  for (int r = 0; r < 8; r += 2 * Run) {
    WideLanes* low = v + r;
    WideLanes* high = low + Run;
    WideLanes reversed[Run];
    VIREO_UNROLLED
    for (int i = 0; i < Run; ++i) reversed[i] = reverseHalves(high[Run - 1 - i]);
    VIREO_UNROLLED
    for (int i = 0; i < Run; ++i) {
      orderPair(low[i], reversed[i]);
      high[i] = reversed[i];
    }
    orderBlocksApart<Run / 2, 2 * Run>(low);
  }
  mergeWithinEight(v);
  if constexpr (2 * Run < 8) mergeRunsInGroups<2 * Run>(v);
}
/// The last merge: the run of blocks 0 .. 7 against the reversed run of blocks 8 .. 15,
/// block i against block 15 - i reversed, the greater to block i, the lesser to block 8 + i.
/// Registers i and 7 - i hold the blocks of two such pairs (i against 15 - i, 7 - i against
/// 8 + i): the pairs' first blocks are joined in one register, their reversed second blocks
/// in another, and the results go back to their registers.
VIREO_WIDE void mergeGroups(WideLanes* v) {
  VIREO_UNROLLED
  for (int i = 0; i < 4; ++i) {
    WideLanes& a = v[i];
    WideLanes& b = v[7 - i];
    WideLanes first = _mm256_permute2x128_si256(a, b, 0x20);                  // blocks i, 7 - i
    WideLanes second = reverseHalves(_mm256_permute2x128_si256(b, a, 0x31));  // 15 - i, 8 + i
    orderPair(first, second);
    a = _mm256_permute2x128_si256(first, second, 0x20);
    b = _mm256_permute2x128_si256(first, second, 0x31);
  }
}

}  // namespace wide

/// sortLanesDescending<16> on eight registers, register i holding block i in its low half
/// and block 8 + i in its high half.
VIREO_WIDE void sortWideLanesDescending(WideLanes (&v)[8]) {
  wide::sortAcrossEight(v);
  wide::transposeEight(v);
  wide::mergeRunsInGroups<1>(v);
  wide::mergeGroups(v);
  wide::orderBlocksApart<4, 8>(v);
  wide::mergeWithinEight(v);
}

}  // namespace vireo

#undef VIREO_WIDE
#undef VIREO_UNROLLED
