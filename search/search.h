#pragma once
// The engine's entry: choose the move for a loaded position.
#include <cstdint>

#include "position/position.h"
#include "search/control.h"
#include "search/depths.h"

namespace vireo {

/// Root ordering score of the move of an exact, undecided table entry: first in the first
/// iteration.
inline constexpr std::int16_t TableMoveScore = 10000;

/// The cell the engine plays: the centre on an empty board, else searchRoot's move. NoMove
/// only when the board is full. The transposition table must exist. What it found is kept in
/// searchControl.lastSearch.
CellIndex chooseMove(Position& position);
/// The empty cell of the first window, in window order, that holds a live four of `player`;
/// NoMove when there is none. The root's immediate answers: complete a five, block a four.
CellIndex firstFourCompletion(const Position& position, Player player);
/// The full root search with its figures. Reads searchControl (deadlines, maxDepth,
/// useClock) and hands the position back with its board as loaded.
RootResult searchRoot(Position& position);

}  // namespace vireo
