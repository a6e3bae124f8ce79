#pragma once
// The front end's own record of the game in progress.
#include <array>
#include <cstdint>
#include <vector>

#include "position/types.h"

namespace vireo {

/// The game as the manager has described it. board, firstPlayer and sideToMove lie together
/// as one block of CellCount + 2 bytes, copied in one step by loadPosition.
struct GameRecord {
  std::array<std::uint8_t, CellCount> board{};  ///< 0 empty, 1 engine, 2 opponent
  std::uint8_t firstPlayer = 1;                 ///< 1: the engine made the first move
  std::uint8_t sideToMove = 1;                  ///< 1: the engine is to move
  std::vector<CellIndex> history;               ///< stones in the order they were entered
};

/// Stones on the board: own = the engine's (1), opp = the opponent's (2).
struct StoneCounts {
  int own = 0;
  int opp = 0;
};

inline StoneCounts countStones(const GameRecord& record) {
  StoneCounts counts;
  for (const std::uint8_t stone : record.board) {
    counts.own += stone == 1;
    counts.opp += stone == 2;
  }
  return counts;
}

}  // namespace vireo
