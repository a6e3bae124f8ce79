// Window codes: loading, placing and lifting stones, the flank terms of the standard rule,
// the code classes and the empty cells of a window.
#include <gtest/gtest.h>

#include <vector>

#include "board_helpers.h"
#include "position/position.h"

namespace vireo::test {
namespace {

std::vector<int> windowsWithCode(const Position& position, WindowCode code) {
  // Goes through the windows in rising order, so the expected lists below must be sorted too.
  std::vector<int> windows;
  for (int w = 0; w < WindowCount; ++w)
    if (position.windowCodes[w] == code) windows.push_back(w);
  return windows;
}

TEST(WindowCodes, EmptyBoardHasAllCodesZero) {
  const Position position = positionWith({});
  EXPECT_EQ(windowsWithCode(position, 0).size(), size_t(WindowCount));
}

TEST(WindowCodes, SingleStoneInTheCorner) {
  const Position position = positionWith({{0, 0, Engine}});
  // An engine stone inside a window adds 6 to its code. The three windows that start in the corner
  // are horizontal, vertical and diagonal. For N = 15 the last one is 506: 2 * 165 horizontal and
  // vertical windows, 121 anti-diagonal ones, then 55 on the shorter diagonals that come before
  // the longest.
  EXPECT_EQ(windowsWithCode(position, 6), (std::vector<int>{0, N * (N - 4), N == 20 ? 1016 : 506}));
  if constexpr (StandardRule) {
    // These windows start one step from the corner, so the stone lies on their flank and adds 108
    // instead of 6. With them six codes are not zero, against three in freestyle.
    EXPECT_EQ(windowsWithCode(position, 108), (std::vector<int>{1, 166, 507}));
    EXPECT_EQ(windowsWithCode(position, 0).size(), size_t(WindowCount - 6));
  } else {
    EXPECT_EQ(windowsWithCode(position, 0).size(), size_t(WindowCount - 3));
  }
}

// The horizontal window (3,5)..(7,5) with four engine stones and (5,5) empty, and a stone
// on the flank cell (2,5) or (8,5).
TEST(WindowCodes, FourWithFlankStones) {
  const WindowIndex w = WindowIndex(5 * (N - 4) + 3);
  struct Case {
    const char* name;
    Player flankPlayer;
    WindowCode freestyle, standard;
    bool liveForEngine;
  };
  for (const Case& c : {Case{"no flank stone", Empty, 24, 24, true},
                        Case{"opponent on flank", Opponent, 24, 60, true},
                        Case{"engine on flank", Engine, 24, 132, !StandardRule}}) {
    SCOPED_TRACE(c.name);
    GameRecord record;
    for (int x : {3, 4, 6, 7}) record.board[cellAt(x, 5)] = Engine;
    record.board[cellAt(8, 5)] = c.flankPlayer;
    Position position;
    loadPosition(position, record);
    EXPECT_EQ(position.windowCodes[w], StandardRule ? c.standard : c.freestyle);
    EXPECT_EQ(codeIn(position.windowCodes[w], EngineFours), c.liveForEngine);
  }
}

// The code classes are exactly the listed code sets of each build.
TEST(WindowCodes, CodeClasses) {
  struct Class {
    CodeSet set;
    std::vector<int> freestyle, standard;
  };
  const std::vector<Class> classes = {{EngineFours, {24}, {24, 60, 96}},
                                      {OpponentFours, {4}, {4, 112, 220}},
                                      {EngineThrees, {18}, {18, 54, 90}},
                                      {OpponentThrees, {3}, {3, 111, 219}},
                                      {EngineKilledThrees, {}, {126, 162, 198}},
                                      {OpponentKilledThrees, {}, {39, 147, 255}}};
  for (const Class& c : classes) {
    std::vector<int> codes;
    for (int code = 0; code < CodeLimit; ++code)
      if (codeIn(WindowCode(code), c.set)) codes.push_back(code);
    EXPECT_EQ(codes, StandardRule ? c.standard : c.freestyle) << int(c.set);
  }
  // A window holding stones of both players is live for nobody, whatever its flanks.
  for (int code = 0; code < CodeLimit; ++code)
    if (oppIn(WindowCode(code)) > 0 && engIn(WindowCode(code)) > 0) {
      EXPECT_FALSE(
          codeIn(WindowCode(code), EngineFours | OpponentFours | EngineThrees | OpponentThrees))
          << code;
    }
}

TEST(WindowCodes, PlaceAndLiftRestoreEveryCode) {
  Position position =
      positionWith({{5, 5, Engine}, {6, 6, Opponent}, {7, 5, Engine}, {6, 4, Opponent}});
  const auto before = position.windowCodes;
  for (const CellIndex cell :
       {cellAt(6, 5), cellAt(0, 0), cellAt(N - 1, N - 1), cellAt(4, 0), cellAt(5, 6)})
    for (const Player player : {Engine, Opponent}) {
      position.board[cell] = player;
      placeStone(position, cell, player);
      EXPECT_EQ(position.windowCodes, freshCodes(position)) << cell;
      position.board[cell] = Empty;
      liftStone(position, cell, player);
      EXPECT_EQ(position.windowCodes, before) << cell;
    }
  {
    position.board[cellAt(6, 5)] = Opponent;
    const PlacedStone placed(position, cellAt(6, 5), Opponent);
    EXPECT_EQ(position.windowCodes, freshCodes(position));
    position.board[cellAt(6, 5)] = Empty;
  }
  EXPECT_EQ(position.windowCodes, before);
}

TEST(LoadPosition, CopiesTheRecordAndRebuildsTheCodes) {
  GameRecord record;
  record.board[cellAt(3, 3)] = Engine;
  record.board[cellAt(4, 4)] = Opponent;
  record.history = {cellAt(4, 4), cellAt(3, 3)};
  record.firstPlayer = 2;
  record.sideToMove = 1;
  // The position already holds other stones, so codes or history left over from them would show up
  // after the load.
  Position position = positionWith({{0, 0, Engine}, {1, 1, Opponent}, {2, 2, Engine}});
  loadPosition(position, record);
  EXPECT_EQ(position.board, record.board);
  EXPECT_EQ(position.firstPlayer, 2);
  EXPECT_EQ(position.sideToMove, 1);
  EXPECT_EQ(position.history, record.history);
  EXPECT_EQ(position.windowCodes, freshCodes(position));
}

TEST(EmptyCellsOfWindow, CellsInLineOrder) {
  // The anti-diagonal window (4,0)..(0,4): stones on (4,0), (2,2) and (0,4).
  Position position = positionWith({{4, 0, Engine}, {2, 2, Opponent}, {0, 4, Engine}});
  const WindowIndex diagonal = DirectionFirstWindow[2];
  EmptyCells result;
  emptyCellsOfWindow(result, position, diagonal);
  EXPECT_EQ(result.count, 2);
  // Unused entries are 0, which is also the index of cell (0,0), so only count tells how many
  // cells are valid.
  EXPECT_EQ(result.cells, (std::array<CellIndex, 5>{cellAt(3, 1), cellAt(1, 3), 0, 0, 0}));
  // A full window gives nothing, and an earlier result is cleared.
  for (int y = 1; y < 4; y += 2) position.board[cellAt(4 - y, y)] = Opponent;
  // Only the board was changed, not the codes, so the empty result shows that emptiness is read
  // from the board.
  emptyCellsOfWindow(result, position, diagonal);
  EXPECT_EQ(result.count, 0);
  EXPECT_EQ(result.cells, (std::array<CellIndex, 5>{}));
}

}  // namespace
}  // namespace vireo::test
