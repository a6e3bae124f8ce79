#pragma once
// Late-move limits: after a move that failed to reach beta, lower the list's pickEnd.
#include <cstdint>

#include "position/move_list.h"

namespace vireo {

void limitScoutMoves(MoveList& list, Value v, std::int16_t depth, std::uint16_t rootDistance);
void limitFullMoves(MoveList& list, Value v, std::int16_t depth, std::uint16_t rootDistance);

}  // namespace vireo
