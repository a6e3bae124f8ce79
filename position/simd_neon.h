#pragma once
// The lane helpers on AArch64 NEON. Included by position/simd.h only, which says what each
// helper does. Masks are kept as signed lanes, like every other Lanes value; the compares'
// unsigned results and the bitwise operands are reinterpreted, which costs no instruction.
// Loads and stores go through bytes, so that any record may be read as lanes.
#include <arm_neon.h>

namespace vireo {

using Lanes = int16x8_t;

namespace neon {
VIREO_LANES uint16x8_t bits(Lanes lanes) { return vreinterpretq_u16_s16(lanes); }
VIREO_LANES Lanes lanes(uint16x8_t bits) { return vreinterpretq_s16_u16(bits); }
/// Lane i holds 1 << i.
VIREO_LANES uint16x8_t laneWeights() {
  constexpr std::uint16_t Weights[8] = {1, 2, 4, 8, 16, 32, 64, 128};
  return vld1q_u16(Weights);
}
}  // namespace neon

VIREO_LANES Lanes zeroLanes() { return vdupq_n_s16(0); }
VIREO_LANES Lanes everyLane(std::int16_t value) { return vdupq_n_s16(value); }
VIREO_LANES Lanes laneNumbers() {
  constexpr std::int16_t Numbers[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  return vld1q_s16(Numbers);
}

template <typename T>
VIREO_LANES Lanes loadLanes(const T* from) {
  return vreinterpretq_s16_u8(vld1q_u8(reinterpret_cast<const std::uint8_t*>(from)));
}
template <typename T>
VIREO_LANES Lanes loadAlignedLanes(const T* from) {
  return loadLanes(from);
}
template <typename T>
VIREO_LANES Lanes loadLowLanes(const T* from) {
  return vreinterpretq_s16_u8(
      vcombine_u8(vld1_u8(reinterpret_cast<const std::uint8_t*>(from)), vdup_n_u8(0)));
}
template <typename T>
VIREO_LANES void storeLanes(T* to, Lanes lanes) {
  vst1q_u8(reinterpret_cast<std::uint8_t*>(to), vreinterpretq_u8_s16(lanes));
}
template <typename T>
VIREO_LANES void storeAlignedLanes(T* to, Lanes lanes) {
  storeLanes(to, lanes);
}

VIREO_LANES Lanes firstLaneOnly(std::int16_t value) {
  return vsetq_lane_s16(value, vdupq_n_s16(0), 0);
}
template <int I>
VIREO_LANES Lanes insertLane(Lanes into, int value) {
  static_assert(I >= 0 && I < 8);
  return vsetq_lane_s16(std::int16_t(value), into, I);
}
template <int I>
VIREO_LANES int laneAt(Lanes lanes) {
  return vgetq_lane_u16(neon::bits(lanes), I);
}
VIREO_LANES std::int16_t firstLane(Lanes lanes) { return vgetq_lane_s16(lanes, 0); }
template <int I>
VIREO_LANES Lanes spreadLane(Lanes lanes) {
  static_assert(I >= 0 && I < 8);
  return vdupq_laneq_s16(lanes, I);
}

VIREO_LANES Lanes addLanes(Lanes a, Lanes b) { return vaddq_s16(a, b); }
VIREO_LANES Lanes subtractLanes(Lanes a, Lanes b) { return vsubq_s16(a, b); }
VIREO_LANES Lanes addSaturated(Lanes a, Lanes b) { return vqaddq_s16(a, b); }
VIREO_LANES Lanes subtractSaturated(Lanes a, Lanes b) { return vqsubq_s16(a, b); }
VIREO_LANES Lanes maxLanes(Lanes a, Lanes b) { return vmaxq_s16(a, b); }
VIREO_LANES Lanes minLanes(Lanes a, Lanes b) { return vminq_s16(a, b); }
// vext takes eight consecutive lanes of the pair (first, second) from lane K of the first.
template <int N>
VIREO_LANES Lanes lanesUp(Lanes lanes) {
  static_assert(N >= 0 && N <= 8);
  if constexpr (N == 0) {
    return lanes;
  } else if constexpr (N == 8) {
    return vdupq_n_s16(0);
  } else {
    return vextq_s16(vdupq_n_s16(0), lanes, 8 - N);
  }
}
template <int N>
VIREO_LANES Lanes lanesDown(Lanes lanes) {
  static_assert(N >= 0 && N <= 8);
  if constexpr (N == 8) {
    return vdupq_n_s16(0);
  } else {
    return vextq_s16(lanes, vdupq_n_s16(0), N);
  }
}
template <int N>
VIREO_LANES Lanes shiftLanesLeft(Lanes lanes) {
  static_assert(N >= 0 && N < 16);
  return vshlq_n_s16(lanes, N);
}

VIREO_LANES Lanes equalLanes(Lanes a, Lanes b) { return neon::lanes(vceqq_s16(a, b)); }
VIREO_LANES Lanes greaterLanes(Lanes a, Lanes b) { return neon::lanes(vcgtq_s16(a, b)); }
VIREO_LANES Lanes keepLanes(Lanes mask, Lanes lanes) { return vandq_s16(mask, lanes); }
VIREO_LANES Lanes orLanes(Lanes a, Lanes b) { return vorrq_s16(a, b); }
VIREO_LANES Lanes dropLanes(Lanes mask, Lanes lanes) { return vbicq_s16(lanes, mask); }
VIREO_LANES Lanes selectLanes(Lanes mask, Lanes a, Lanes b) {
  return vbslq_s16(neon::bits(mask), a, b);
}

// The lane masks: a lane's sign bit stands for it, as in SSE2's pack and byte mask.
VIREO_LANES unsigned laneBits(Lanes mask) {
  return vaddvq_u16(vandq_u16(neon::bits(vshrq_n_s16(mask, 15)), neon::laneWeights()));
}
VIREO_LANES unsigned laneBits(Lanes low, Lanes high) { return laneBits(low) | laneBits(high) << 8; }
/// Every byte's sign bit set.
VIREO_LANES bool allLanesSet(Lanes mask) { return vminvq_u8(vreinterpretq_u8_s16(mask)) >= 0x80; }
VIREO_LANES Lanes spreadGreatest(Lanes lanes) { return vdupq_n_s16(vmaxvq_s16(lanes)); }
VIREO_LANES std::int16_t greatestLane(Lanes lanes) { return vmaxvq_s16(lanes); }
VIREO_LANES std::int16_t leastLane(Lanes lanes) { return vminvq_s16(lanes); }
VIREO_LANES unsigned zeroBytes(std::uint64_t bytes) {
  constexpr std::uint8_t Weights[8] = {1, 2, 4, 8, 16, 32, 64, 128};
  return vaddv_u8(vand_u8(vceqz_u8(vcreate_u8(bytes)), vld1_u8(Weights)));
}

/// Each half reversed, then the halves swapped.
VIREO_LANES Lanes reverseLanes(Lanes lanes) {
  const Lanes halves = vrev64q_s16(lanes);
  return vextq_s16(halves, halves, 4);
}
template <int Bits>
VIREO_LANES Lanes interleaveLow(Lanes a, Lanes b) {
  static_assert(Bits == 16 || Bits == 32 || Bits == 64);
  if constexpr (Bits == 16) {
    return vzip1q_s16(a, b);
  } else if constexpr (Bits == 32) {
    return vreinterpretq_s16_s32(vzip1q_s32(vreinterpretq_s32_s16(a), vreinterpretq_s32_s16(b)));
  } else {
    return vreinterpretq_s16_s64(vzip1q_s64(vreinterpretq_s64_s16(a), vreinterpretq_s64_s16(b)));
  }
}
template <int Bits>
VIREO_LANES Lanes interleaveHigh(Lanes a, Lanes b) {
  static_assert(Bits == 16 || Bits == 32 || Bits == 64);
  if constexpr (Bits == 16) {
    return vzip2q_s16(a, b);
  } else if constexpr (Bits == 32) {
    return vreinterpretq_s16_s32(vzip2q_s32(vreinterpretq_s32_s16(a), vreinterpretq_s32_s16(b)));
  } else {
    return vreinterpretq_s16_s64(vzip2q_s64(vreinterpretq_s64_s16(a), vreinterpretq_s64_s16(b)));
  }
}

}  // namespace vireo
