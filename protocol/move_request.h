#pragma once
// The common end of BEGIN, TURN and BOARD: deadlines from the settings, the engine's
// choice, the record updated and the move written.
#include <cstdint>

#include "protocol/front_end.h"

namespace vireo {

/// The time for one move and the deadlines on the monotonic clock that follow from it.
struct MoveTiming {
  std::int64_t budget;        ///< TimeBudget: min(time_left div 20, timeout_turn), milliseconds
  std::int64_t hardDeadline;  ///< start + budget ms, nanoseconds: the search must stop
  std::int64_t softDeadline;  ///< start + (budget div 3) ms: no further iteration starts
};

/// Budgets beyond this many milliseconds (about 146 years) are taken as this many when the
/// deadlines are computed, so that no product or sum overflows; any realistic budget is
/// used exactly.
inline constexpr std::int64_t MaxBudgetMillis = (INT64_MAX / 2) / 1000000;

/// The budget and deadlines for the given settings and start time (nanoseconds). Divisions
/// truncate toward zero; the third is taken before the scaling to nanoseconds.
MoveTiming moveTiming(std::int64_t timeout_turn, std::int64_t time_left, std::int64_t start);

/// Set the deadlines, load the record into the engine position, let the engine choose and,
/// if the cell is on the board and empty, record it for the side to move, switch the side
/// and write the move. An unusable cell gets the error "Bad coordinates" and changes nothing.
void requestMove(FrontEnd& frontEnd);

}  // namespace vireo
