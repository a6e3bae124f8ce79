#pragma once
// The page's playing levels: the engine made weaker in the ways a person notices, for those
// who cannot yet beat it. A level searches only a few plies, and now and then plays a move
// that merely looks good (one of the cells where its own stone gains most), which may leave
// the other side's three unanswered or miss a won line. It always completes its own five and
// blocks the other side's. None of this touches the programs' move path: a level is the
// page's choice, the full engine is what the programs and Hint play.
#include <array>
#include <cstdint>
#include <random>

#include "position/position.h"
#include "search/control.h"

namespace vireo {

struct PlayingLevel {
  const char* name;
  int depth;        ///< tenths of a ply: the last iteration of the searched move
  int slipPercent;  ///< how often the move is a look-good move instead of the searched one
  int slipWidth;    ///< a look-good move is one of this many cells of greatest own gain
};

/// Weakest first; the page names them in this order. Their measured strength is in
/// CONTRIBUTING ("Measuring the engine").
inline constexpr std::array<PlayingLevel, 3> PlayingLevels{{
    {"Beginner", 30, 65, 8},
    {"Casual", 30, 30, 5},
    {"Club", 50, 4, 3},
}};

/// The move of `level` for the Engine (the side to move) of a position loaded as a study
/// position: a five or a block with its reason, a slip (NotSearched), or the root's result of
/// a fixed-depth search without the clock. `random` decides the slips, so a fixed seed gives
/// the same moves. The move is NoMove only when no move is left. Hands the position back as
/// loaded.
RootResult levelMove(Position& position, const PlayingLevel& level, std::mt19937_64& random);

}  // namespace vireo
