#include "search/control.h"

#include <chrono>

namespace vireo {

SearchControl searchControl;

std::int64_t monotonicNanos() {
  using Clock = std::chrono::steady_clock;
  // count div frequency seconds, plus the remainder scaled; exact for any tick period.
  const std::int64_t count = Clock::now().time_since_epoch().count();
  constexpr std::int64_t frequency = Clock::period::den / Clock::period::num;
  static_assert(Clock::period::num == 1, "tick period must be a fraction of a second");
  return (count / frequency) * 1000000000 + ((count % frequency) * 1000000000) / frequency;
}

}  // namespace vireo
