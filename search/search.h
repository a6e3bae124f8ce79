#pragma once
// The engine's entry: choose the move for a loaded position under a search's limits.
#include <cstddef>
#include <cstdint>

#include "position/position.h"
#include "search/control.h"
#include "search/depths.h"

namespace vireo {

/// Root ordering score of the move of an exact, undecided table entry: first in the first
/// iteration.
inline constexpr std::int16_t TableMoveScore = 10000;

/// Whether `value` is a proven win or loss.
constexpr bool isDecided(Value value) { return value >= DecisiveValue || value <= -DecisiveValue; }

/// Plies from a root with `rootStones` stones to the end of the game that the decided
/// `value` announces (winValue / lossValue of the ply number at which the loser is to
/// move). The value holds that ply number modulo 256, so the plies are too: 0 to 255.
constexpr int pliesToEnd(Value value, std::size_t rootStones) {
  const int endPly = value > 0 ? WinBase - value : value + WinBase;
  return ((endPly - int(rootStones % 256) - 1) % 256 + 256) % 256;
}

/// The moves to the end that `value` (the side to move's view, at a root with `rootStones`
/// stones) stands for: n > 0 when that side completes the five with its n-th move, -n when
/// the other side does with its n-th; 0 for an undecided value.
constexpr int movesToEnd(Value value, std::size_t rootStones) {
  if (!isDecided(value)) return 0;
  const int plies = pliesToEnd(value, rootStones);
  return value > 0 ? (plies + 1) / 2 : -(plies / 2);
}

/// The cell the engine plays and why: the centre on an empty board, else searchRoot's result.
/// NoMove only when the board is full. The transposition table must exist. Tells the limits'
/// observer the result.
RootResult chooseMove(Position& position, const SearchLimits& limits);
/// The empty cell of the first window, in window order, that holds a live four of `player`;
/// NoMove when there is none. The root's immediate answers: complete a five, block a four.
CellIndex firstFourCompletion(const Position& position, Player player);
/// The full root search: the answers that need no search, else the deepening under
/// `limits`. Clears the stop flag first and hands the position back with its board as
/// loaded.
RootResult searchRoot(Position& position, const SearchLimits& limits);

}  // namespace vireo
