#pragma once
// The lane helpers in WebAssembly SIMD (wasm_simd128.h), for the browser build. Included by
// position/simd.h only, which says what each helper does. A helper is written with the
// WebAssembly operation that does its work in one step where there is one (the bit select,
// the 64-bit zero-extending load, a whole reversal as one shuffle) instead of the SSE2
// sequence built for x86-64. Every shuffle has constant lanes, which the browser's compiler
// turns into the x86-64 or ARM shuffle it stands for when it finds one; lane moves take
// consecutive lanes of two vectors, which it always finds (written as two byte shuffles each,
// the first version of these moves was 6% slower on 15 x 15 in node).
#include <wasm_simd128.h>

namespace vireo {

using Lanes = v128_t;

VIREO_LANES Lanes zeroLanes() { return wasm_i64x2_const(0, 0); }
VIREO_LANES Lanes everyLane(std::int16_t value) { return wasm_i16x8_splat(value); }
VIREO_LANES Lanes laneNumbers() { return wasm_i16x8_const(0, 1, 2, 3, 4, 5, 6, 7); }

template <typename T>
VIREO_LANES Lanes loadLanes(const T* from) {
  return wasm_v128_load(from);
}
template <typename T>
VIREO_LANES Lanes loadAlignedLanes(const T* from) {
  return *reinterpret_cast<const v128_t*>(from);
}
template <typename T>
VIREO_LANES Lanes loadLowLanes(const T* from) {
  return wasm_v128_load64_zero(from);
}
template <typename T>
VIREO_LANES void storeLanes(T* to, Lanes lanes) {
  wasm_v128_store(to, lanes);
}
template <typename T>
VIREO_LANES void storeAlignedLanes(T* to, Lanes lanes) {
  *reinterpret_cast<v128_t*>(to) = lanes;
}

VIREO_LANES Lanes firstLaneOnly(std::int16_t value) {
  return wasm_i32x4_make(std::uint16_t(value), 0, 0, 0);
}
template <int I>
VIREO_LANES Lanes insertLane(Lanes into, int value) {
  static_assert(I >= 0 && I < 8);
  return wasm_i16x8_replace_lane(into, I, std::int16_t(value));
}
template <int I>
VIREO_LANES int laneAt(Lanes lanes) {
  return wasm_u16x8_extract_lane(lanes, I);
}
VIREO_LANES std::int16_t firstLane(Lanes lanes) {
  return std::int16_t(wasm_i32x4_extract_lane(lanes, 0));
}
template <int I>
VIREO_LANES Lanes spreadLane(Lanes lanes) {
  static_assert(I >= 0 && I < 8);
  return wasm_i16x8_shuffle(lanes, lanes, I, I, I, I, I, I, I, I);
}

VIREO_LANES Lanes addLanes(Lanes a, Lanes b) { return wasm_i16x8_add(a, b); }
VIREO_LANES Lanes subtractLanes(Lanes a, Lanes b) { return wasm_i16x8_sub(a, b); }
VIREO_LANES Lanes addSaturated(Lanes a, Lanes b) { return wasm_i16x8_add_sat(a, b); }
VIREO_LANES Lanes subtractSaturated(Lanes a, Lanes b) { return wasm_i16x8_sub_sat(a, b); }
VIREO_LANES Lanes maxLanes(Lanes a, Lanes b) { return wasm_i16x8_max(a, b); }
VIREO_LANES Lanes minLanes(Lanes a, Lanes b) { return wasm_i16x8_min(a, b); }

namespace wasm {
/// The eight lanes from lane First on of the sixteen of a and b (a's lanes, then b's).
/// Consecutive lanes of two vectors: one instruction (an alignment shift) on x86-64 and ARM.
template <int First>
VIREO_LANES Lanes lanesFrom(Lanes a, Lanes b) {
  static_assert(First >= 0 && First <= 8);
  return wasm_i16x8_shuffle(
      a, b, First, First + 1, First + 2, First + 3, First + 4, First + 5, First + 6, First + 7);
}
/// The greater (Max) or the lesser of each lane and the lanes 4, 2 and 1 places away, so
/// that every lane ends with the extreme of the eight.
template <bool Max>
VIREO_LANES Lanes spreadExtreme(Lanes lanes) {
  const auto pick = [](Lanes a, Lanes b) __attribute__((always_inline)) {
    return Max ? wasm_i16x8_max(a, b) : wasm_i16x8_min(a, b);
  };
  lanes = pick(lanes, wasm_i32x4_shuffle(lanes, lanes, 2, 3, 0, 1));
  lanes = pick(lanes, wasm_i32x4_shuffle(lanes, lanes, 1, 0, 3, 2));
  return pick(lanes, wasm_i16x8_shuffle(lanes, lanes, 1, 0, 3, 2, 5, 4, 7, 6));
}
}  // namespace wasm

template <int N>
VIREO_LANES Lanes lanesUp(Lanes lanes) {
  static_assert(N >= 0 && N <= 8);
  return wasm::lanesFrom<8 - N>(zeroLanes(), lanes);
}
template <int N>
VIREO_LANES Lanes lanesDown(Lanes lanes) {
  static_assert(N >= 0 && N <= 8);
  return wasm::lanesFrom<N>(lanes, zeroLanes());
}
template <int N>
VIREO_LANES Lanes shiftLanesLeft(Lanes lanes) {
  static_assert(N >= 0 && N < 16);
  return wasm_i16x8_shl(lanes, N);
}

VIREO_LANES Lanes equalLanes(Lanes a, Lanes b) { return wasm_i16x8_eq(a, b); }
VIREO_LANES Lanes greaterLanes(Lanes a, Lanes b) { return wasm_i16x8_gt(a, b); }
VIREO_LANES Lanes keepLanes(Lanes mask, Lanes lanes) { return wasm_v128_and(mask, lanes); }
VIREO_LANES Lanes orLanes(Lanes a, Lanes b) { return wasm_v128_or(a, b); }
VIREO_LANES Lanes dropLanes(Lanes mask, Lanes lanes) { return wasm_v128_andnot(lanes, mask); }
VIREO_LANES Lanes selectLanes(Lanes mask, Lanes a, Lanes b) {
  return wasm_v128_bitselect(a, b, mask);
}

VIREO_LANES unsigned laneBits(Lanes mask) {
  return wasm_i8x16_bitmask(wasm_i8x16_narrow_i16x8(mask, zeroLanes()));
}
VIREO_LANES unsigned laneBits(Lanes low, Lanes high) {
  return wasm_i8x16_bitmask(wasm_i8x16_narrow_i16x8(low, high));
}
VIREO_LANES bool allLanesSet(Lanes mask) { return wasm_i8x16_bitmask(mask) == 0xffff; }
VIREO_LANES Lanes spreadGreatest(Lanes lanes) { return wasm::spreadExtreme<true>(lanes); }
VIREO_LANES std::int16_t greatestLane(Lanes lanes) { return firstLane(spreadGreatest(lanes)); }
VIREO_LANES std::int16_t leastLane(Lanes lanes) {
  return firstLane(wasm::spreadExtreme<false>(lanes));
}
VIREO_LANES unsigned zeroBytes(std::uint64_t bytes) {
  const v128_t lanes = wasm_i64x2_make(std::int64_t(bytes), 0);
  return wasm_i8x16_bitmask(wasm_i8x16_eq(lanes, zeroLanes())) & 0xffu;
}

VIREO_LANES Lanes reverseLanes(Lanes lanes) {
  return wasm_i16x8_shuffle(lanes, lanes, 7, 6, 5, 4, 3, 2, 1, 0);
}
template <int Bits>
VIREO_LANES Lanes interleaveLow(Lanes a, Lanes b) {
  static_assert(Bits == 16 || Bits == 32 || Bits == 64);
  if constexpr (Bits == 16) {
    return wasm_i16x8_shuffle(a, b, 0, 8, 1, 9, 2, 10, 3, 11);
  } else if constexpr (Bits == 32) {
    return wasm_i32x4_shuffle(a, b, 0, 4, 1, 5);
  } else {
    return wasm_i64x2_shuffle(a, b, 0, 2);
  }
}
template <int Bits>
VIREO_LANES Lanes interleaveHigh(Lanes a, Lanes b) {
  static_assert(Bits == 16 || Bits == 32 || Bits == 64);
  if constexpr (Bits == 16) {
    return wasm_i16x8_shuffle(a, b, 4, 12, 5, 13, 6, 14, 7, 15);
  } else if constexpr (Bits == 32) {
    return wasm_i32x4_shuffle(a, b, 2, 6, 3, 7);
  } else {
    return wasm_i64x2_shuffle(a, b, 1, 3);
  }
}

}  // namespace vireo
