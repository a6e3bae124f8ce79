#pragma once
// The engine's copy of the game: the board and one code per window.
#include <array>
#include <cstdint>
#include <vector>

#include "position/geometry.h"
#include "position/types.h"
#include "protocol/game_record.h"

namespace vireo {

/// Code steps of a stone: inside a window, and on one of its flank cells (standard rule).
constexpr WindowCode innerStep(Player p) { return p == Engine ? 6 : 1; }
constexpr WindowCode flankStep(Player p) { return p == Engine ? 108 : 36; }
/// Number of distinct codes: below 36 in the freestyle build, below 324 in the standard one.
inline constexpr int CodeLimit = StandardRule ? 324 : 36;

constexpr int oppIn(WindowCode c) { return c % 6; }
constexpr int engIn(WindowCode c) { return (c / 6) % 6; }
constexpr int oppFlank(WindowCode c) { return (c / 36) % 3; }
constexpr int engFlank(WindowCode c) { return (c / 108) % 3; }

/// A window live for player p with exactly k of p's stones: no stone of the other player
/// inside and (standard rule) no stone of p on a flank cell.
constexpr bool isLive(Player p, WindowCode c, int k) {
  if (p == Engine) return oppIn(c) == 0 && engFlank(c) == 0 && engIn(c) == k;
  return engIn(c) == 0 && oppFlank(c) == 0 && oppIn(c) == k;
}
constexpr bool isLiveFour(Player p, WindowCode c) { return isLive(p, c, 4); }
constexpr bool isLiveThree(Player p, WindowCode c) { return isLive(p, c, 3); }
/// Standard rule: a three of p with exactly one own stone on a flank cell (just killed).
constexpr bool isFlankKilledThree(Player p, WindowCode c) {
  if (p == Engine) return oppIn(c) == 0 && engIn(c) == 3 && engFlank(c) == 1;
  return engIn(c) == 0 && oppIn(c) == 3 && oppFlank(c) == 1;
}

/// The engine position. board, firstPlayer and sideToMove form one block in the same order
/// as in the GameRecord.
struct Position {
  std::array<std::uint8_t, CellCount> board{};
  std::uint8_t firstPlayer = 1;
  std::uint8_t sideToMove = 1;
  std::vector<CellIndex> history;
  std::array<WindowCode, WindowCount> windowCodes{};
};

/// Result of emptyCellsOfWindow: the empty cells in line order.
struct EmptyCells {
  std::array<CellIndex, 5> cells{};
  std::uint16_t count = 0;
};

/// Copy the record into the position and rebuild every window code.
void loadPosition(Position& target, const GameRecord& source);
/// Rebuild every window code from the board.
void recomputeWindowCodes(Position& position);
/// Add a stone's contribution to the codes (the caller sets the board byte).
void placeStone(Position& position, CellIndex cell, Player player);
/// Remove exactly what placeStone added.
void liftStone(Position& position, CellIndex cell, Player player);
/// The empty cells of window w, in line order.
void emptyCellsOfWindow(EmptyCells& result, const Position& position, WindowIndex w);

/// Scoped placement: adds the stone's codes on construction and lifts them on destruction,
/// so every way out of a search node restores the codes.
class PlacedStone {
 public:
  PlacedStone(Position& position, CellIndex cell, Player player)
      : position_(position), cell_(cell), player_(player) {
    placeStone(position_, cell_, player_);
  }
  ~PlacedStone() { liftStone(position_, cell_, player_); }
  PlacedStone(const PlacedStone&) = delete;
  PlacedStone& operator=(const PlacedStone&) = delete;

 private:
  Position& position_;
  CellIndex cell_;
  Player player_;
};

}  // namespace vireo
