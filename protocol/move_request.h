#pragma once
// The common end of BEGIN, TURN and BOARD: the move's limits from the settings, the engine's
// choice, the record updated and the move written.
#include "protocol/front_end.h"
#include "search/control.h"

namespace vireo {

/// The limits of a move request with these settings, from `start` (nanoseconds): the
/// budget min(time_left div 20, timeout_turn) milliseconds (SearchLimits::forMove), told
/// to the front end's observer.
SearchLimits moveLimits(const FrontEnd& frontEnd, std::int64_t start);

/// Take the limits, load the record into the engine position, let the engine choose and,
/// if the cell is on the board and empty, record it for the side to move, switch the side
/// and write the move. An unusable cell gets the error "Bad coordinates" and changes nothing.
void requestMove(FrontEnd& frontEnd);

}  // namespace vireo
