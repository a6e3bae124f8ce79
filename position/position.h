#pragma once
// The engine's copy of the game: the board and one code per window.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "position/geometry.h"
#include "position/types.h"

namespace vireo {

/// Code steps of a stone: inside a window, and on one of its flank cells (standard rule).
constexpr WindowCode innerStep(Player p) { return p == Engine ? 6 : 1; }
constexpr WindowCode flankStep(Player p) { return p == Engine ? 108 : 36; }

/// How the window codes around a cell see a stone of `player` on it. The searches put a
/// move's stone byte on the board before its codes (a node places its last move's codes when
/// it runs): until then the stone is pending, and the windows through the cell are read with
/// innerStep added, those the cell flanks with flankStep added: the codes they will have. A
/// counted stone is in the codes already, and its windows are read as they are.
struct StoneCodes {
  Player player;
  bool pending;
  /// What to add to the code of a window through the cell, and of a window the cell flanks.
  constexpr WindowCode throughShift() const { return pending ? innerStep(player) : 0; }
  constexpr WindowCode flankedShift() const { return pending ? flankStep(player) : 0; }
};
constexpr StoneCodes pendingStone(Player p) { return {p, true}; }
constexpr StoneCodes countedStone(Player p) { return {p, false}; }

/// Number of distinct codes: below 36 in the freestyle build, below 324 in the standard one.
inline constexpr int CodeLimit = StandardRule ? 324 : 36;

/// Decoding of a code = oppIn + 6 engIn + 36 oppFlank + 108 engFlank: stones of each player
/// inside the window and on its flank cells.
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

/// Classes of window codes the searches test, as bits; a CodeSet is any union of them.
///   freestyle: engine four 24, three 18; opponent four 4, three 3
///   standard:  engine k-window 6k + 36 oppFlank; opponent k-window k + 108 engFlank;
///              flank-killed threes 126, 162, 198 (engine) and 39, 147, 255 (opponent)
enum CodeSet : std::uint8_t {
  NoCodes = 0,
  EngineFours = 1 << 0,
  OpponentFours = 1 << 1,
  EngineThrees = 1 << 2,
  OpponentThrees = 1 << 3,
  EngineKilledThrees = 1 << 4,
  OpponentKilledThrees = 1 << 5,
};
constexpr CodeSet operator|(CodeSet a, CodeSet b) {
  return CodeSet(std::uint8_t(a) | std::uint8_t(b));
}

/// Per code: the classes it belongs to.
inline constexpr std::array<std::uint8_t, CodeLimit> CodeClasses = [] {
  std::array<std::uint8_t, CodeLimit> classes{};
  for (int c = 0; c < CodeLimit; ++c) {
    const auto code = WindowCode(c);
    std::uint8_t bits = 0;
    if (isLiveFour(Engine, code)) bits |= EngineFours;
    if (isLiveFour(Opponent, code)) bits |= OpponentFours;
    if (isLiveThree(Engine, code)) bits |= EngineThrees;
    if (isLiveThree(Opponent, code)) bits |= OpponentThrees;
    if (StandardRule && isFlankKilledThree(Engine, code)) bits |= EngineKilledThrees;
    if (StandardRule && isFlankKilledThree(Opponent, code)) bits |= OpponentKilledThrees;
    classes[c] = bits;
  }
  return classes;
}();

/// Whether a code (below CodeLimit) belongs to any class of `set`.
constexpr bool codeIn(WindowCode code, CodeSet set) { return (CodeClasses[code] & set) != 0; }
/// The live fours and live threes of a player.
constexpr CodeSet fourCodes(Player p) { return p == Engine ? EngineFours : OpponentFours; }
constexpr CodeSet threeCodes(Player p) { return p == Engine ? EngineThrees : OpponentThrees; }
/// Standard rule: threes of a player just killed by one own stone on a flank cell.
constexpr CodeSet killedThreeCodes(Player p) {
  return p == Engine ? EngineKilledThrees : OpponentKilledThrees;
}

/// The engine position: the board bytes (0 empty, 1 engine, 2 opponent), who began, who is to
/// move, the stones in the order they were entered, and one code per window.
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

/// What a position is loaded from: the stones (0 empty, 1 engine, 2 opponent), who began, who
/// is to move, and the stones in the order they were entered.
struct PositionSource {
  const std::array<std::uint8_t, CellCount>& board;
  std::uint8_t firstPlayer;
  std::uint8_t sideToMove;
  std::span<const CellIndex> history;
};

/// Copy the source into the position and rebuild every window code.
void loadPosition(Position& target, const PositionSource& source);
/// Rebuild every window code from the board.
void recomputeWindowCodes(Position& position);
/// Rebuild the codes of `board` into `codes` (the same as recomputeWindowCodes, for callers
/// that keep the codes apart from a Position).
void recomputeWindowCodes(std::array<WindowCode, WindowCount>& codes,
                          const std::array<std::uint8_t, CellCount>& board);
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
