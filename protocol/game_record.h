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

}  // namespace vireo
