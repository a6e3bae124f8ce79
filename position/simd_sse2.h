#pragma once
// The lane helpers on SSE2 (x86-64).
// Included by position/simd.h only, which says what each helper does.
#include <emmintrin.h>

namespace vireo {

using Lanes = __m128i;

VIREO_LANES Lanes zeroLanes() { return _mm_setzero_si128(); }
VIREO_LANES Lanes everyLane(std::int16_t value) { return _mm_set1_epi16(value); }
VIREO_LANES Lanes laneNumbers() { return _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7); }

template <typename T>
VIREO_LANES Lanes loadLanes(const T* from) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
}
template <typename T>
VIREO_LANES Lanes loadAlignedLanes(const T* from) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(from));
}
template <typename T>
VIREO_LANES Lanes loadLowLanes(const T* from) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from));
}
template <typename T>
VIREO_LANES void storeLanes(T* to, Lanes lanes) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), lanes);
}
template <typename T>
VIREO_LANES void storeAlignedLanes(T* to, Lanes lanes) {
  _mm_store_si128(reinterpret_cast<__m128i*>(to), lanes);
}

VIREO_LANES Lanes firstLaneOnly(std::int16_t value) {
  return _mm_cvtsi32_si128(std::uint16_t(value));
}
template <int I>
VIREO_LANES Lanes insertLane(Lanes into, int value) {
  static_assert(I >= 0 && I < 8);
  return _mm_insert_epi16(into, value, I);
}
template <int I>
VIREO_LANES int laneAt(Lanes lanes) {
  return _mm_extract_epi16(lanes, I);
}
VIREO_LANES std::int16_t firstLane(Lanes lanes) { return std::int16_t(_mm_cvtsi128_si32(lanes)); }
template <int I>
VIREO_LANES Lanes spreadLane(Lanes lanes) {
  static_assert(I >= 0 && I < 8);
  if constexpr (I < 4) {
    return _mm_shuffle_epi32(_mm_shufflelo_epi16(lanes, I * 0x55), 0x00);
  } else {
    return _mm_shuffle_epi32(_mm_shufflehi_epi16(lanes, (I - 4) * 0x55), 0xaa);
  }
}

VIREO_LANES Lanes addLanes(Lanes a, Lanes b) { return _mm_add_epi16(a, b); }
VIREO_LANES Lanes subtractLanes(Lanes a, Lanes b) { return _mm_sub_epi16(a, b); }
VIREO_LANES Lanes addSaturated(Lanes a, Lanes b) { return _mm_adds_epi16(a, b); }
VIREO_LANES Lanes subtractSaturated(Lanes a, Lanes b) { return _mm_subs_epi16(a, b); }
VIREO_LANES Lanes maxLanes(Lanes a, Lanes b) { return _mm_max_epi16(a, b); }
VIREO_LANES Lanes minLanes(Lanes a, Lanes b) { return _mm_min_epi16(a, b); }
template <int N>
VIREO_LANES Lanes lanesUp(Lanes lanes) {
  return _mm_slli_si128(lanes, 2 * N);
}
template <int N>
VIREO_LANES Lanes lanesDown(Lanes lanes) {
  return _mm_srli_si128(lanes, 2 * N);
}
template <int N>
VIREO_LANES Lanes shiftLanesLeft(Lanes lanes) {
  return _mm_slli_epi16(lanes, N);
}

VIREO_LANES Lanes equalLanes(Lanes a, Lanes b) { return _mm_cmpeq_epi16(a, b); }
VIREO_LANES Lanes greaterLanes(Lanes a, Lanes b) { return _mm_cmpgt_epi16(a, b); }
VIREO_LANES Lanes keepLanes(Lanes mask, Lanes lanes) { return _mm_and_si128(mask, lanes); }
VIREO_LANES Lanes orLanes(Lanes a, Lanes b) { return _mm_or_si128(a, b); }
VIREO_LANES Lanes dropLanes(Lanes mask, Lanes lanes) { return _mm_andnot_si128(mask, lanes); }
VIREO_LANES Lanes selectLanes(Lanes mask, Lanes a, Lanes b) {
  return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

VIREO_LANES unsigned laneBits(Lanes mask) {
  return unsigned(_mm_movemask_epi8(_mm_packs_epi16(mask, _mm_setzero_si128())));
}
VIREO_LANES unsigned laneBits(Lanes low, Lanes high) {
  return unsigned(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
}
VIREO_LANES bool allLanesSet(Lanes mask) { return _mm_movemask_epi8(mask) == 0xffff; }
VIREO_LANES Lanes spreadGreatest(Lanes lanes) {
  lanes = _mm_max_epi16(lanes, _mm_shuffle_epi32(lanes, _MM_SHUFFLE(1, 0, 3, 2)));
  lanes = _mm_max_epi16(lanes, _mm_shuffle_epi32(lanes, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_max_epi16(lanes,
                       _mm_shufflehi_epi16(_mm_shufflelo_epi16(lanes, _MM_SHUFFLE(2, 3, 0, 1)),
                                           _MM_SHUFFLE(2, 3, 0, 1)));
}
VIREO_LANES std::int16_t greatestLane(Lanes lanes) { return firstLane(spreadGreatest(lanes)); }
VIREO_LANES std::int16_t leastLane(Lanes lanes) {
  lanes = _mm_min_epi16(lanes, _mm_shuffle_epi32(lanes, _MM_SHUFFLE(1, 0, 3, 2)));
  lanes = _mm_min_epi16(lanes, _mm_shuffle_epi32(lanes, _MM_SHUFFLE(2, 3, 0, 1)));
  return firstLane(_mm_min_epi16(lanes, _mm_shufflelo_epi16(lanes, _MM_SHUFFLE(2, 3, 0, 1))));
}
VIREO_LANES unsigned zeroBytes(std::uint64_t bytes) {
  const __m128i lanes = _mm_cvtsi64_si128(std::int64_t(bytes));
  return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(lanes, _mm_setzero_si128()))) & 0xffu;
}

VIREO_LANES Lanes reverseLanes(Lanes lanes) {
  lanes = _mm_shufflehi_epi16(_mm_shufflelo_epi16(lanes, _MM_SHUFFLE(0, 1, 2, 3)),
                              _MM_SHUFFLE(0, 1, 2, 3));
  return _mm_shuffle_epi32(lanes, _MM_SHUFFLE(1, 0, 3, 2));
}
template <int Bits>
VIREO_LANES Lanes interleaveLow(Lanes a, Lanes b) {
  static_assert(Bits == 16 || Bits == 32 || Bits == 64);
  if constexpr (Bits == 16) {
    return _mm_unpacklo_epi16(a, b);
  } else if constexpr (Bits == 32) {
    return _mm_unpacklo_epi32(a, b);
  } else {
    return _mm_unpacklo_epi64(a, b);
  }
}
template <int Bits>
VIREO_LANES Lanes interleaveHigh(Lanes a, Lanes b) {
  static_assert(Bits == 16 || Bits == 32 || Bits == 64);
  if constexpr (Bits == 16) {
    return _mm_unpackhi_epi16(a, b);
  } else if constexpr (Bits == 32) {
    return _mm_unpackhi_epi32(a, b);
  } else {
    return _mm_unpackhi_epi64(a, b);
  }
}

}  // namespace vireo
