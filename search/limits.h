#pragma once
// Late-move limits: after a move that failed to reach beta, lower the list's pickEnd. The
// better the failed move still is for the mover, the fewer moves the node goes on to try.
#include <array>
#include <cstdint>

#include "position/move_list.h"

namespace vireo {

/// Entries of each array of a limit table, indexed by whole plies of depth or by distance.
inline constexpr int LimitTableSize = 100;

/// One parameter block of the move-count limit; all counts unsigned 16-bit.
struct LimitTable {
  std::uint16_t winLimit;  ///< moves kept after a failed move with a proven win
  std::array<std::uint16_t, LimitTableSize> baseByDepth;     ///< by remaining depth / 10
  std::array<std::uint16_t, LimitTableSize> baseByDistance;  ///< by distance from the root
  std::array<std::uint16_t, LimitTableSize> marginByDepth;
  std::array<std::uint16_t, LimitTableSize> marginByDistance;
  std::uint16_t divisor;  ///< value step that buys one extra move
};

extern const LimitTable ScoutLimitTable;
extern const LimitTable FullLimitTable;

/// The number of moves a node may try in all after a failed move of value v (mover's view,
/// below beta), or nothing when v is a proven loss. Depth indexes beyond the table use its
/// last entry, below it the first; a rootDistance of 100 or more uses the last entry.
/// Returns false when the count is not to be lowered.
bool moveLimit(const LimitTable& table, Value v, std::int16_t depth, std::uint16_t rootDistance,
               std::uint16_t& limit);

/// Null-window nodes: lower pickEnd by ScoutLimitTable; never raises it.
void limitScoutMoves(MoveList& list, Value v, std::int16_t depth, std::uint16_t rootDistance);
/// Full-window nodes: lower pickEnd by FullLimitTable; never raises it.
void limitFullMoves(MoveList& list, Value v, std::int16_t depth, std::uint16_t rootDistance);

}  // namespace vireo
