#pragma once
// Search depths, counted in tenths of a ply.
#include <cstdint>

namespace vireo {

/// Depth a normal child loses.
inline constexpr std::int16_t PlyDepth = 10;
/// An Opponent reply below this depth is a horizon node.
inline constexpr std::int16_t HorizonDepth = 30;
/// Only nodes deeper than this read the clock.
inline constexpr std::int16_t ClockDepth = 30;
/// Full-window nodes from this depth probe before a full search.
inline constexpr std::int16_t ProbeDepth = 40;

// Extensions of full-window nodes, added to depth - PlyDepth.
inline constexpr std::int16_t ForcedBlockExtension = 9;  ///< the block of the other side's four
inline constexpr std::int16_t SingleMoveExtension = 4;   ///< the only candidate left
inline constexpr std::int16_t DefenceExtension = 2;      ///< candidates kept against double fours
inline constexpr std::int16_t FirstMoveExtension = 1;    ///< the first move after the table move

// Iterative deepening at the root.
/// The first iteration; nodes at or below it never read the clock.
inline constexpr int FirstIterationDepth = 30;
inline constexpr int IterationDepthStep = 20;   ///< two plies per iteration
inline constexpr int LastIterationDepth = 990;  ///< the deepest iteration

}  // namespace vireo
