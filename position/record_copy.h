#pragma once
// Copies of the fixed-size records that the searches duplicate at every step (gain tables,
// threat maps). A plain assignment of a record this size becomes a string move instruction
// whose start-up costs more than the copy itself; sixteen-byte moves, unrolled, do not, and
// 32-byte moves take half as many steps again where the processor has them.
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "position/evaluation.h"
#include "position/simd.h"
#include "position/threat_map.h"

// x86-64 under Linux, built with GCC for any x86-64 processor: the gain tables and the threat
// maps' partner entries are copied by functions of which the program loader picks, once, the
// 32-byte form where the processor has AVX2 and the sixteen-byte form elsewhere. Built for
// AVX2 (VIREO_NATIVE on such a processor) the 32-byte form is inlined; WebAssembly with the
// bulk memory operations copies with memory.copy (below); every other target inlines the
// sixteen-byte form. The 32-byte copies measured against the sixteen-byte ones
// on the AMD EPYC of the shared machine: 4.8% / 2.3% fewer search instructions (20x20 /
// 15x15, callgrind, depth 70) and 1.063x / 1.035x the speed (depth 110, three fresh copies of
// either binary, nine pinned runs of each alternated).
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(__AVX2__)
#define VIREO_LOADER_PICKS_COPIES 1
#endif

namespace vireo {

/// Copies Bytes bytes between two records that do not overlap, sixteen bytes at a time.
template <std::size_t Bytes>
inline void copyBlock(void* target, const void* source) {
  auto* to = static_cast<unsigned char*>(target);
  const auto* from = static_cast<const unsigned char*>(source);
  constexpr std::size_t Whole = Bytes - Bytes % 16;
#pragma GCC unroll 64
  for (std::size_t i = 0; i < Whole; i += 16) storeLanes(to + i, loadLanes(from + i));
  if constexpr (Bytes % 16 != 0) std::memcpy(to + Whole, from + Whole, Bytes % 16);
}

#if defined(__AVX2__) || defined(VIREO_LOADER_PICKS_COPIES)
/// copyBlock with 32-byte moves, for code compiled for AVX2.
template <std::size_t Bytes>
[[gnu::always_inline]] inline void copyWideBlock(void* target, const void* source) {
  using Wide [[gnu::vector_size(32), gnu::aligned(1), gnu::may_alias]] = long long;
  auto* to = static_cast<unsigned char*>(target);
  const auto* from = static_cast<const unsigned char*>(source);
  constexpr std::size_t Whole = Bytes - Bytes % 32;
#pragma GCC unroll 64
  for (std::size_t i = 0; i < Whole; i += 32)
    *reinterpret_cast<Wide*>(to + i) = *reinterpret_cast<const Wide*>(from + i);
  if constexpr (Bytes % 32 != 0) copyBlock<Bytes % 32>(to + Whole, from + Whole);
}
#endif

/// The bytes of a threat map that copyThreatMap copies as one block: the linked cells and
/// the partner entries.
inline constexpr std::size_t LinkBytes = sizeof(ThreatMap::linked) + sizeof(ThreatMap::partner);

#if defined(VIREO_LOADER_PICKS_COPIES)
/// The two copies in the form the loader picked (record_copy.cpp).
void copyGainBytes(GainTable& target, const GainTable& source);
void copyLinkBytes(ThreatMap& target, const ThreatMap& source);
#elif defined(__wasm_bulk_memory__)
// WebAssembly with the bulk memory operations (the browser build): each copy is one
// memory.copy, which the browser runs as its own wide copy (on x86-64 the C library's, with
// 32-byte or wider moves), where copyBlock's sixteen-byte moves stay sixteen-byte moves and
// WebAssembly has none wider. Measured in node against copyBlock, depth 110, sets of seven
// and nine alternated pinned runs: 1.07x-1.10x the nodes per second on 20x20 (800 and 856
// bytes), 1.00x-1.02x on 15x15 (450 and 482); the shared-memory modules 1.08x / 1.02x. One
// memory.copy for the threat map's groups in use with the rest: no further gain.
inline void copyGainBytes(GainTable& target, const GainTable& source) {
  std::memcpy(&target, &source, sizeof(GainTable));
}
inline void copyLinkBytes(ThreatMap& target, const ThreatMap& source) {
  std::memcpy(&target, &source, LinkBytes);
}
#else
inline void copyGainBytes(GainTable& target, const GainTable& source) {
#if defined(__AVX2__)
  copyWideBlock<sizeof(GainTable)>(&target, &source);
#else
  copyBlock<sizeof(GainTable)>(&target, &source);
#endif
}
inline void copyLinkBytes(ThreatMap& target, const ThreatMap& source) {
#if defined(__AVX2__)
  copyWideBlock<LinkBytes>(&target, &source);
#else
  copyBlock<LinkBytes>(&target, &source);
#endif
}
#endif

inline void copyGainTable(GainTable& target, const GainTable& source) {
  static_assert(std::is_trivially_copyable_v<GainTable>);
  copyGainBytes(target, source);
}

/// The linked cells, the partner entries, the group count and the groups in use: the slots
/// beyond groupCount are never read before a new group is written into them.
inline void copyThreatMap(ThreatMap& target, const ThreatMap& source) {
  static_assert(std::is_trivially_copyable_v<ThreatMap>);
  static_assert(offsetof(ThreatMap, partner) == sizeof(source.linked));
  copyLinkBytes(target, source);
  target.groupCount = source.groupCount;
  for (int g = 0; g < source.groupCount; ++g) target.groups[g] = source.groups[g];
}

}  // namespace vireo
