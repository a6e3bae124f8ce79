#pragma once
// Copies of the fixed-size records that the searches duplicate at every step (gain tables,
// threat maps). A plain assignment of a record this size becomes a string move instruction
// whose start-up costs more than the copy itself; sixteen-byte moves, unrolled, do not.
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "position/evaluation.h"
#include "position/simd.h"
#include "position/threat_map.h"

namespace vireo {

/// Copies Bytes bytes between two records that do not overlap.
template <std::size_t Bytes>
inline void copyBlock(void* target, const void* source) {
  auto* to = static_cast<unsigned char*>(target);
  const auto* from = static_cast<const unsigned char*>(source);
  constexpr std::size_t Whole = Bytes - Bytes % 16;
#pragma GCC unroll 64
  for (std::size_t i = 0; i < Whole; i += 16) storeLanes(to + i, loadLanes(from + i));
  if constexpr (Bytes % 16 != 0) std::memcpy(to + Whole, from + Whole, Bytes % 16);
}

inline void copyGainTable(GainTable& target, const GainTable& source) {
  static_assert(std::is_trivially_copyable_v<GainTable>);
  copyBlock<sizeof(GainTable)>(&target, &source);
}

/// The linked cells, the partner entries, the group count and the groups in use: the slots
/// beyond groupCount are never read before a new group is written into them.
inline void copyThreatMap(ThreatMap& target, const ThreatMap& source) {
  static_assert(std::is_trivially_copyable_v<ThreatMap>);
  static_assert(offsetof(ThreatMap, partner) == sizeof(source.linked));
  copyBlock<sizeof(source.linked) + sizeof(source.partner)>(&target, &source);
  target.groupCount = source.groupCount;
  for (int g = 0; g < source.groupCount; ++g) target.groups[g] = source.groups[g];
}

}  // namespace vireo
