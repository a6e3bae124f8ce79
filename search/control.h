#pragma once
// The move timing values and search counters shared by the move request and the search.
#include <cstdint>

namespace vireo {

struct SearchControl {
  std::int64_t hardDeadline = 0;  ///< MonotonicNanos at which the nodes stop the search
  std::int64_t softDeadline = 0;  ///< after it the root starts no further iteration
  bool stopSearch = false;
  std::uint64_t nodes = 0;        ///< calls of the four node functions and the horizon node
  int maxDepth = 990;             ///< last iteration depth (the benchmark tool lowers it)
  bool useClock = true;           ///< false: no deadline (benchmark tool at fixed depth)
};
extern SearchControl searchControl;

/// The platform's monotonic high-resolution counter in nanoseconds.
std::int64_t monotonicNanos();

}  // namespace vireo
