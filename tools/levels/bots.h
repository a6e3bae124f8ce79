#pragma once
// Two fixed opponents for measuring the page's levels: players of the kind a person meets in
// a first game, not engines. Both see only the board and the stones played so far.
//   random  a uniform choice among the empty cells near the last two stones;
//   greedy  completes a five, else blocks the other side's five, else plays where its own
//           longest line through the cell becomes longest (it never answers a three).
// Their choices among equals come from the generator they are given, so a match with a fixed
// seed plays the same games every time.
#include <array>
#include <cstdint>
#include <random>
#include <span>

#include "config/config.h"
#include "position/types.h"

namespace vireo::bots {

/// A board as the match keeps it: 0 empty, 1 Black, 2 White.
using Stones = std::array<std::uint8_t, CellCount>;

/// The longest line of `colour` through `cell` once a stone of `colour` stands on it.
int lineThrough(const Stones& stones, CellIndex cell, std::uint8_t colour);
/// Whether a stone of `colour` on the empty `cell` wins: five in a row, or more under the
/// freestyle rule; exactly five under the standard rule.
bool makesFive(const Stones& stones, CellIndex cell, std::uint8_t colour);

/// The random player's move: an empty cell at most two rows and columns from one of the last
/// two stones, or from any stone when those have no empty cell near, or the centre of an
/// empty board. NoMove on a full board.
CellIndex randomMove(const Stones& stones, std::span<const CellIndex> history,
                     std::mt19937_64& random);
/// The greedy player's move for `colour`; NoMove on a full board.
CellIndex greedyMove(const Stones& stones, std::span<const CellIndex> history, std::uint8_t colour,
                     std::mt19937_64& random);

}  // namespace vireo::bots
