#pragma once
// The front end's own record of the game in progress.
#include <array>
#include <cstdint>
#include <vector>

#include "position/position.h"

namespace vireo {

/// The game as the manager has described it.
struct GameRecord {
  std::array<std::uint8_t, CellCount> board{};  ///< Empty, Engine or Opponent
  std::uint8_t firstPlayer = Engine;            ///< who made the first move
  std::uint8_t sideToMove = Engine;             ///< who is to move
  std::vector<CellIndex> history;               ///< stones in the order they were entered
};

/// Stones on the board: own = the engine's, opp = the opponent's.
struct StoneCounts {
  int own = 0;
  int opp = 0;
};

/// Load the engine position from the record.
inline void loadPosition(Position& target, const GameRecord& source) {
  loadPosition(target,
               PositionSource{source.board, source.firstPlayer, source.sideToMove, source.history});
}

inline StoneCounts countStones(const GameRecord& record) {
  StoneCounts counts;
  for (const std::uint8_t stone : record.board) {
    counts.own += stone == Engine;
    counts.opp += stone == Opponent;
  }
  return counts;
}

}  // namespace vireo
