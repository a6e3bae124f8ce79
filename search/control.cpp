#include "search/control.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace vireo {

namespace {

constexpr std::int64_t NanosPerMilli = 1000000;

/// start + offset, held at the ends of the 64-bit range instead of wrapping.
std::int64_t saturatingAdd(std::int64_t start, std::int64_t offset) {
  constexpr std::int64_t Max = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t Min = std::numeric_limits<std::int64_t>::min();
  if (offset > 0 && start > Max - offset) return Max;
  if (offset < 0 && start < Min - offset) return Min;
  return start + offset;
}

}  // namespace

SearchControl searchControl;

SearchLimits SearchLimits::forMove(std::int64_t timeout_turn, std::int64_t time_left,
                                   std::int64_t start) {
  return forBudget(std::min(time_left / 20, timeout_turn), start);
}

SearchLimits SearchLimits::forBudget(std::int64_t budget, std::int64_t start) {
  SearchLimits limits;
  limits.budget = budget;
  const std::int64_t usable = std::clamp(budget, -MaxBudgetMillis, MaxBudgetMillis);
  limits.hardDeadline = saturatingAdd(start, usable * NanosPerMilli);
  limits.softDeadline = saturatingAdd(start, (usable / 3) * NanosPerMilli);
  limits.useClock = true;
  return limits;
}

SearchLimits SearchLimits::toDepth(int depth) {
  SearchLimits limits;
  limits.maxDepth = std::max(depth, FirstIterationDepth);
  return limits;
}

SearchLimits SearchLimits::untilDecided() { return SearchLimits{}; }

SearchLimits SearchLimits::answersOnly() {
  SearchLimits limits;
  limits.maxDepth = 0;
  return limits;
}

SearchLimits& SearchLimits::withCandidates(int k) {
  candidates = std::clamp(k, 1, MaxCandidates);
  return *this;
}

void RootCandidates::insert(CellIndex move, Value value, int wanted) {
  int at = std::min(count, wanted - 1);
  if (count < wanted) ++count;
  for (; at > 0 && entries[at - 1].value < value; --at) entries[at] = entries[at - 1];
  entries[at] = {move, value};
}

std::int64_t monotonicNanos() {
  using Clock = std::chrono::steady_clock;
  // count div frequency seconds, plus the remainder scaled; exact for any tick period.
  const std::int64_t count = Clock::now().time_since_epoch().count();
  constexpr std::int64_t frequency = Clock::period::den / Clock::period::num;
  static_assert(Clock::period::num == 1, "tick period must be a fraction of a second");
  return (count / frequency) * 1000000000 + ((count % frequency) * 1000000000) / frequency;
}

}  // namespace vireo
