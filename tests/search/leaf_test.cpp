// The horizon node: forced cases from the threat maps, and otherwise the opponent's best
// static reply, which must equal the evaluation of the position recomputed from scratch.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "search/defence.h"
#include "search_helpers.h"

namespace vireo::test {
namespace {

using LeafTest = SearchTest;

Position load(const GameRecord& record) {
  Position position;
  loadPosition(position, record);
  return position;
}

/// The static evaluation, Opponent's view, after the Engine's move m and the Opponent's
/// reply r, recomputed from the board.
Value scratchValueAfter(const Position& position, CellIndex m, CellIndex r) {
  GameRecord record;
  record.board = position.board;
  record.board[m] = Engine;
  record.board[r] = Opponent;
  const Position after = load(record);
  return Value(-staticEvaluation(after));
}

/// Runs the horizon node after the Engine's move m and checks that it leaves the parent's
/// candidates as they were.
Value leafAfter(ParentNode& parent, CellIndex m, std::uint16_t ply, Value alpha, Value beta) {
  const MoveList before = parent.moves;
  parent.play(m);
  searchControl.nodes = 0;
  const Value v = parent.leaf(ply, alpha, beta);
  EXPECT_EQ(searchControl.nodes, 1u);
  parent.undo();
  EXPECT_EQ(parent.moves.neighbourhood, before.neighbourhood);
  EXPECT_EQ(parent.moves.count, before.count);
  return v;
}

TEST_F(LeafTest, DoubleFourLosesAtOnce) {
  // _ _ E E E _ _ in row 3: (2,3) makes two fours.
  GameRecord record;
  addLine(record, 3, 3, 1, 0, 3, Engine);
  addLine(record, 4, 5, 1, 0, 2, Opponent);
  Position position = load(record);
  struct Case {
    std::uint16_t ply;
    Value alpha, beta, expected;
  };
  for (const Case& c : {Case{20, -31000, 31000, lossValue(22)},
                        Case{300, -31000, 31000, -29954},
                        Case{20, -100, 100, -100}}) {
    SCOPED_TRACE(c.ply);
    ParentNode parent(position, Engine);
    EXPECT_EQ(leafAfter(parent, cellAt(2, 3), c.ply, c.alpha, c.beta), c.expected);
  }
}

// Engine: O E E E _ _ O in row 5 and the open three (5,6)..(5,8) in column 5. (4,5) makes a
// four completed at (5,5), which is also the double-four cell (5,5) of the open three.
GameRecord blockDefusesRecord() {
  GameRecord record;
  addLine(record, 1, 5, 1, 0, 3, Engine);
  addLine(record, 0, 5, 0, 0, 1, Opponent);
  addLine(record, 6, 5, 0, 0, 1, Opponent);
  addLine(record, 5, 6, 0, 1, 3, Engine);
  addLine(record, 9, 9, 0, 0, 1, Opponent);
  return record;
}

TEST_F(LeafTest, ForcedBlock) {
  {
    SCOPED_TRACE("the block defuses every double-four cell: its static value");
    Position position = load(blockDefusesRecord());
    ParentNode parent(position, Engine);
    const CellIndex m = cellAt(4, 5), block = cellAt(5, 5);
    ASSERT_GT(parent.engineThreats.groupCount, 0);
    const Value expected = scratchValueAfter(position, m, block);
    EXPECT_EQ(leafAfter(parent, m, 20, -31000, 31000), expected);
    EXPECT_EQ(leafAfter(parent, m, 20, Value(expected + 1), 31000), Value(expected + 1));
    EXPECT_EQ(leafAfter(parent, m, 20, -31000, Value(expected - 1)), Value(expected - 1));
  }
  {
    SCOPED_TRACE("the block leaves a double-four cell: a loss two moves later");
    GameRecord record;
    addLine(record, 1, 5, 1, 0, 3, Engine);
    addLine(record, 4, 6, 0, 1, 2, Engine);
    addLine(record, 0, 5, 0, 0, 1, Opponent);
    addLine(record, 6, 5, 0, 0, 1, Opponent);
    Position position = load(record);
    ParentNode parent(position, Engine);
    EXPECT_EQ(leafAfter(parent, cellAt(4, 5), 20, -31000, 31000), lossValue(24));
  }
}

TEST_F(LeafTest, NoCandidateSurvivesTheDefence) {
  // An engine open three in row 2, and (4,9) makes a second one in row 9: four double-four
  // cells, no cell defuses them all, and the opponent has no four to make.
  GameRecord record;
  addLine(record, 3, 2, 1, 0, 3, Engine);
  addLine(record, 3, 9, 1, 0, 1, Engine);
  addLine(record, 5, 9, 1, 0, 1, Engine);
  addLine(record, 8, 12, 1, 0, 2, Opponent);
  Position position = load(record);
  ParentNode parent(position, Engine);
  EXPECT_EQ(leafAfter(parent, cellAt(4, 9), 40, -31000, 31000), lossValue(44));
  EXPECT_EQ(leafAfter(parent, cellAt(4, 9), 40, -100, 100), -100);
}

// For random positions and engine moves that make no four and leave no double-four cell, the
// node's value is the best evaluation after one opponent reply, recomputed from scratch, and
// clamped to the window; with beta below that best, the scan stops with beta.
TEST_F(LeafTest, QuietValueIsTheBestReplyRecomputed) {
  std::mt19937_64 rng(17);
  int checked = 0;
  for (int game = 0; game < 40; ++game) {
    GameRecord record;
    const int stones = 6 + int(rng() % 30);
    for (int i = 0; i < stones; ++i) {
      const int x = N / 2 - 4 + int(rng() % 9), y = N / 2 - 4 + int(rng() % 9);
      if (record.board[cellAt(x, y)] != Empty) continue;
      addLine(record, x, y, 0, 0, 1, i % 2 ? Opponent : Engine);
    }
    Position position = load(record);
    ParentNode parent(position, Engine);
    for (int k = 0; k < 3; ++k) {
      const CellIndex m = parent.moves.cells[rng() % parent.moves.count];
      if (hasPartner(parent.engineThreats, m)) continue;
      // The engine map after m, from scratch: no double-four cell.
      GameRecord after = record;
      after.board[m] = Engine;
      const Position afterMove = load(after);
      ThreatMap threats;
      buildThreatMap(threats, afterMove, Engine);
      if (threats.groupCount > 0) continue;
      Value best = -31000;
      for (int c = 0; c < CellCount; ++c) {
        if (afterMove.board[c] != Empty) continue;
        bool near = false;
        for (int i = 0; i < NeighbourTable[c].count(); ++i)
          near |= afterMove.board[NeighbourTable[c].cells[i]] != Empty;
        if (near) best = std::max(best, scratchValueAfter(position, m, CellIndex(c)));
      }
      SCOPED_TRACE(::testing::Message() << "game " << game << " move " << m);
      const std::uint16_t ply = std::uint16_t(stones + 2);
      EXPECT_EQ(leafAfter(parent, m, ply, -31000, 31000), best);
      EXPECT_EQ(leafAfter(parent, m, ply, -31000, Value(best - 3)), Value(best - 3));
      EXPECT_EQ(leafAfter(parent, m, ply, Value(best + 3), 31000), Value(best + 3));
      ++checked;
    }
  }
  EXPECT_GT(checked, 40);
}

// For random positions and engine moves that leave double-four cells, with both maps rebuilt
// after the move: after a move that makes no four, the node's value is the best evaluation,
// recomputed from scratch, after the replies that defuse every group or make a four, or a
// loss when there is none; after a move that makes one four, the evaluation after the block,
// or a loss when the block does neither. Clamped to the window.
TEST_F(LeafTest, DoubleFourValueIsTheBestDefenceRecomputed) {
  std::mt19937_64 rng(29);
  int checked = 0, lost = 0, blocks = 0, lostBlocks = 0;
  for (int game = 0; game < 3000 && checked < 1500; ++game) {
    // Stones in runs of one to three along a random line, two thirds or half of them the
    // Engine's: threes for both players.
    GameRecord record;
    const int runs = 4 + int(rng() % 10), engineShare = 2 + int(game % 2);
    int stones = 0;
    for (int i = 0; i < runs; ++i) {
      const int x = N / 2 - 4 + int(rng() % 9), y = N / 2 - 4 + int(rng() % 9);
      const int d = int(rng() % 4), dx = d == 1 ? 0 : 1, dy = d == 0 ? 0 : (d == 2 ? -1 : 1);
      const Player player = int(rng() % engineShare) != 0 ? Engine : Opponent;
      for (int j = 0, length = 1 + int(rng() % 3); j < length; ++j) {
        const int cx = x + j * dx, cy = y + j * dy;
        if (cx < 0 || cx >= N || cy < 0 || cy >= N || record.board[cellAt(cx, cy)] != Empty) break;
        addLine(record, cx, cy, 0, 0, 1, player);
        ++stones;
      }
    }
    Position position = load(record);
    ParentNode parent(position, Engine);
    for (int k = 0; k < parent.moves.count; ++k) {
      const CellIndex m = parent.moves.cells[k];
      const std::int16_t four = parent.engineThreats.partner[m];
      if (isGroupRef(four)) continue;
      GameRecord after = record;
      after.board[m] = Engine;
      const Position afterMove = load(after);
      ThreatMap engineThreats, opponentThreats;
      buildThreatMap(engineThreats, afterMove, Engine);
      if (engineThreats.groupCount == 0) continue;
      buildThreatMap(opponentThreats, afterMove, Opponent);
      const auto answers = [&](CellIndex c) {
        return defusesEveryGroup(engineThreats, c) || hasPartner(opponentThreats, c);
      };
      const std::uint16_t ply = std::uint16_t(stones + 2);
      Value best = lossValue(ply + 4u);
      bool answered = false;
      if (isSinglePartner(four)) {
        answered = answers(CellIndex(four));
        if (answered) best = scratchValueAfter(position, m, CellIndex(four));
        ++blocks;
        lostBlocks += !answered;
      } else {
        for (int c = 0; c < CellCount; ++c) {
          if (afterMove.board[c] != Empty) continue;
          bool near = false;
          for (int i = 0; i < NeighbourTable[c].count(); ++i)
            near |= afterMove.board[NeighbourTable[c].cells[i]] != Empty;
          if (!near || !answers(CellIndex(c))) continue;
          const Value v = scratchValueAfter(position, m, CellIndex(c));
          best = answered ? std::max(best, v) : v;
          answered = true;
        }
        lost += !answered;
        ++checked;
      }
      SCOPED_TRACE(::testing::Message() << "game " << game << " move " << m);
      EXPECT_EQ(leafAfter(parent, m, ply, -31000, 31000), best);
      EXPECT_EQ(leafAfter(parent, m, ply, -31000, Value(best - 3)), Value(best - 3));
      EXPECT_EQ(leafAfter(parent, m, ply, Value(best + 3), 31000), Value(best + 3));
    }
  }
  EXPECT_GE(checked, 1500);
  EXPECT_GT(lost, 0);
  EXPECT_LT(lost, checked);
  EXPECT_GT(blocks, 20);
  EXPECT_GT(lostBlocks, 0);
}

TEST_F(LeafTest, PairLinkedByTwoWindowsOpensNoGroup) {
  // O E _ E m _ E O in row 5: m makes two threes, E _ E m _ and _ E m _ E, with the same two
  // empty cells: one link. In column 6, m _ E E makes (6, 6) a double-four cell, which the
  // cell itself and its two partners defuse. Were the pair linked twice, its cells would be
  // double-four cells too, and no cell would defuse them all. (Under the standard rule each
  // three's flank holds an Engine stone: no two live threes share their empty cells.)
  if (StandardRule) GTEST_SKIP() << "no live three here under the standard rule";
  GameRecord record;
  addLine(record, 2, 5, 0, 0, 1, Opponent);
  addLine(record, 3, 5, 0, 0, 1, Engine);
  addLine(record, 5, 5, 0, 0, 1, Engine);
  addLine(record, 8, 5, 0, 0, 1, Engine);
  addLine(record, 9, 5, 0, 0, 1, Opponent);
  addLine(record, 6, 7, 0, 1, 2, Engine);
  Position position = load(record);
  ParentNode parent(position, Engine);
  const CellIndex m = cellAt(6, 5);
  GameRecord after = record;
  after.board[m] = Engine;
  const Position afterMove = load(after);
  ThreatMap threats;
  buildThreatMap(threats, afterMove, Engine);
  ASSERT_EQ(threats.partner[cellAt(4, 5)], std::int16_t(cellAt(7, 5)));
  ASSERT_EQ(threats.groupCount, 1);
  Value expected = -31000;
  for (const CellIndex c : {cellAt(6, 6), cellAt(6, 4), cellAt(6, 9)}) {
    ASSERT_TRUE(defusesEveryGroup(threats, c));
    expected = std::max(expected, scratchValueAfter(position, m, c));
  }
  EXPECT_EQ(leafAfter(parent, m, 10, -31000, 31000), expected);
}

TEST_F(LeafTest, FullBoardIsADraw) {
  // One empty cell left; the engine's move fills the board.
  GameRecord record;
  for (int c = 0; c < CellCount; ++c) {
    record.board[c] = std::uint8_t(1 + ((c % N + 2 * (c / N)) / 2) % 2);
    record.history.push_back(CellIndex(c));
  }
  const CellIndex last = cellAt(N / 2, N / 2);
  record.board[last] = Empty;
  Position position = load(record);
  ParentNode parent(position, Engine);
  if (hasPartner(parent.engineThreats, last)) GTEST_SKIP() << "the last cell makes a four";
  EXPECT_EQ(leafAfter(parent, last, 20, -31000, 31000), 0);
  EXPECT_EQ(leafAfter(parent, last, 20, 5, 31000), 5);
}

}  // namespace
}  // namespace vireo::test
