// The page's playing levels and the two bots they are measured against: what every level and
// bot never misses, that a fixed seed repeats the same moves, and that the levels are weaker
// than the engine only by their own choices.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "search/levels.h"
#include "search/search.h"
#include "search/study.h"
#include "search_helpers.h"
#include "tools/levels/bots.h"

namespace vireo::test {
namespace {

using LevelsTest = SearchTest;

Position loaded(const GameRecord& record) {
  Position position;
  loadStudyPosition(position, record.board, record.history);
  return position;
}

/// The match's board (1 Black, 2 White) of a record whose Engine stones are Black's.
bots::Stones stonesOf(const GameRecord& record) {
  bots::Stones stones{};
  for (int c = 0; c < CellCount; ++c) stones[c] = record.board[c];
  return stones;
}

/// Engine: four in a row from (3, 3) to the right; Opponent: four down from (10, 3).
GameRecord bothHaveFours() {
  GameRecord record;
  addLine(record, 3, 3, 1, 0, 4, Engine);
  addLine(record, 10, 3, 0, 1, 4, Opponent);
  return record;
}

/// Only the Opponent has a four (down from (10, 3)); the Engine has a loose group.
GameRecord opponentFour() {
  GameRecord record;
  addLine(record, 3, 3, 1, 1, 2, Engine);
  addLine(record, 3, 8, 1, 0, 2, Engine);
  addLine(record, 10, 3, 0, 1, 4, Opponent);
  return record;
}

TEST_F(LevelsTest, EveryLevelCompletesItsFiveThenBlocks) {
  for (const PlayingLevel& level : PlayingLevels) {
    SCOPED_TRACE(level.name);
    // Many seeds: a slip must never come before a five or a block.
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
      std::mt19937_64 random(seed);
      Position both = loaded(bothHaveFours());
      const CellIndex five = levelMove(both, level, random).move;
      EXPECT_TRUE(five == cellAt(2, 3) || five == cellAt(7, 3)) << five;
      Position blocking = loaded(opponentFour());
      const CellIndex block = levelMove(blocking, level, random).move;
      EXPECT_TRUE(block == cellAt(10, 2) || block == cellAt(10, 7)) << block;
    }
  }
}

TEST_F(LevelsTest, ASeedRepeatsTheMovesAndTheSlipsVary) {
  const PlayingLevel& beginner = PlayingLevels[0];
  const auto moves = [&](std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::vector<CellIndex> played;
    for (int i = 0; i < 12; ++i) {
      Position position = loaded(quietMiddleGame());
      const Position before = position;
      played.push_back(levelMove(position, beginner, random).move);
      EXPECT_EQ(position.board, before.board);
      EXPECT_EQ(position.windowCodes, before.windowCodes);
      EXPECT_LT(played.back(), CellCount);
      EXPECT_EQ(before.board[played.back()], Empty);
    }
    return played;
  };
  EXPECT_EQ(moves(7), moves(7));
  // Beginner slips in most moves: twelve moves of one position are not all alike.
  const std::vector<CellIndex> played = moves(7);
  EXPECT_GT(std::set<CellIndex>(played.begin(), played.end()).size(), 1u);
}

TEST_F(LevelsTest, WithoutSlipsALevelPlaysTheEnginesMoveAtItsDepth) {
  const PlayingLevel steady{"steady", 50, 0, 1};
  std::mt19937_64 random(1);
  Position position = loaded(quietMiddleGame());
  const CellIndex move = levelMove(position, steady, random).move;
  clearTable();
  Position again = loaded(quietMiddleGame());
  EXPECT_EQ(move, chooseMove(again, SearchLimits::toDepth(50)).move);
}

TEST(Bots, GreedyCompletesThenBlocksThenExtends) {
  std::mt19937_64 random(1);
  // Black (1) to move with four in a row; White has four too: Black completes its own.
  const GameRecord both = bothHaveFours();
  const CellIndex five = bots::greedyMove(stonesOf(both), both.history, 1, random);
  EXPECT_TRUE(five == cellAt(2, 3) || five == cellAt(7, 3));
  // White to move completes its own five before it blocks Black's.
  const CellIndex other = bots::greedyMove(stonesOf(both), both.history, 2, random);
  EXPECT_TRUE(other == cellAt(10, 2) || other == cellAt(10, 7));
  // Black without a four blocks White's.
  const GameRecord blocking = opponentFour();
  const CellIndex block = bots::greedyMove(stonesOf(blocking), blocking.history, 1, random);
  EXPECT_TRUE(block == cellAt(10, 2) || block == cellAt(10, 7));
  // Otherwise its longest line grows: Black's two-diagonal becomes three.
  GameRecord quiet;
  addLine(quiet, 3, 3, 1, 1, 2, Engine);
  addLine(quiet, 12, 12, 0, 1, 1, Opponent);
  const CellIndex grow = bots::greedyMove(stonesOf(quiet), quiet.history, 1, random);
  EXPECT_EQ(bots::lineThrough(stonesOf(quiet), grow, 1), 3);
}

TEST(Bots, FivesByTheBuildsRule) {
  // Two stones, a gap, three stones: the gap makes six in a row.
  GameRecord six;
  addLine(six, 2, 5, 1, 0, 2, Engine);
  addLine(six, 5, 5, 1, 0, 3, Engine);
  EXPECT_EQ(bots::makesFive(stonesOf(six), cellAt(4, 5), 1), !StandardRule);
  EXPECT_FALSE(bots::makesFive(stonesOf(six), cellAt(8, 5), 2));
  GameRecord four;
  addLine(four, 2, 5, 1, 0, 4, Engine);
  EXPECT_TRUE(bots::makesFive(stonesOf(four), cellAt(6, 5), 1));
  EXPECT_FALSE(bots::makesFive(stonesOf(four), cellAt(6, 5), 2));
}

TEST(Bots, RandomPlaysNearTheLastStones) {
  GameRecord record;
  addLine(record, 1, 1, 1, 0, 1, Engine);
  addLine(record, 12, 12, 1, 0, 1, Opponent);
  const bots::Stones stones = stonesOf(record);
  std::mt19937_64 random(3);
  std::set<CellIndex> seen;
  for (int i = 0; i < 200; ++i) {
    const CellIndex move = bots::randomMove(stones, record.history, random);
    ASSERT_LT(move, CellCount);
    EXPECT_EQ(stones[move], 0);
    const int x = move % BoardSize, y = move / BoardSize;
    const bool nearFirst = std::abs(x - 1) <= 2 && std::abs(y - 1) <= 2;
    const bool nearLast = std::abs(x - 12) <= 2 && std::abs(y - 12) <= 2;
    EXPECT_TRUE(nearFirst || nearLast) << x << "," << y;
    seen.insert(move);
  }
  EXPECT_GT(seen.size(), 10u);
  bots::Stones empty{};
  EXPECT_EQ(bots::randomMove(empty, {}, random), centreCell);
}

}  // namespace
}  // namespace vireo::test
