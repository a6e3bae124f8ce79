// Root move selection: the answers that need no search and their order, the filter against
// the opponent's double fours, the table hint, and how the deepening starts and ends.
#include <gtest/gtest.h>

#include <algorithm>

#include "search/search.h"
#include "search_helpers.h"

namespace vireo::test {
namespace {

using RootTest = SearchTest;

struct ImmediateCase {
  const char* name;
  GameRecord record;
  CellIndex freestyle, standard;  ///< the expected answer of each build
};

// Each case holds an answer that needs no search; none may run a node.
TEST_F(RootTest, ImmediateAnswersInOrder) {
  std::vector<ImmediateCase> cases;
  {
    // Engine four in row 2 (completed at (6,2)), opponent four in row 8 (blocked at (6,8)).
    GameRecord r;
    addLine(r, 2, 2, 1, 0, 4, Engine);
    addLine(r, 1, 2, 0, 0, 1, Opponent);
    addLine(r, 2, 8, 1, 0, 4, Opponent);
    addLine(r, 1, 8, 0, 0, 1, Engine);
    cases.push_back({"own five before the block", r, cellAt(6, 2), cellAt(6, 2)});
  }
  {
    // Two engine fours: a vertical one completed on the lower cell (0,4), a horizontal one in
    // row 6 completed on (7,6). Horizontal windows come first in window order.
    GameRecord r;
    addLine(r, 0, 0, 0, 1, 4, Engine);
    addLine(r, 3, 6, 1, 0, 4, Engine);
    addLine(r, 2, 6, 0, 0, 1, Opponent);
    cases.push_back({"lowest window first", r, cellAt(7, 6), cellAt(7, 6)});
  }
  {
    // Two opponent fours, no engine four: the block of the lower window.
    GameRecord r;
    addLine(r, 12, 1, 0, 1, 4, Opponent);  // vertical, completed at (12,5)
    addLine(r, 4, 9, 1, 0, 4, Opponent);   // horizontal, completed at (8,9)
    addLine(r, 3, 9, 0, 0, 1, Engine);
    cases.push_back({"block of the lowest window", r, cellAt(8, 9), cellAt(8, 9)});
  }
  {
    // An engine open three _ _ E E E _ _ in row 3 (its first double-four cell is (2,3)) and an
    // opponent open three in row 10.
    GameRecord r;
    addLine(r, 3, 3, 1, 0, 3, Engine);
    addLine(r, 3, 10, 1, 0, 3, Opponent);
    cases.push_back({"double-four cell before any search", r, cellAt(2, 3), cellAt(2, 3)});
  }
  {
    // O E E E E _ E in row 10 with an opponent four in row 13: under the standard rule (5,10)
    // would make six, so the opponent's four is blocked instead.
    GameRecord r;
    addLine(r, 1, 10, 1, 0, 4, Engine);
    addLine(r, 0, 10, 0, 0, 1, Opponent);
    addLine(r, 6, 10, 0, 0, 1, Engine);
    addLine(r, 2, 13, 1, 0, 4, Opponent);
    addLine(r, 1, 13, 0, 0, 1, Engine);
    cases.push_back(
        {"overline is no four under the standard rule", r, cellAt(5, 10), cellAt(6, 13)});
  }
  {
    // O E E E E _ O: opponent stones on the flanks leave the engine's four live.
    GameRecord r;
    addLine(r, 1, 10, 1, 0, 4, Engine);
    addLine(r, 0, 10, 0, 0, 1, Opponent);
    addLine(r, 6, 10, 0, 0, 1, Opponent);
    addLine(r, 2, 13, 1, 0, 4, Opponent);
    addLine(r, 1, 13, 0, 0, 1, Engine);
    cases.push_back({"opponent flank stones do not matter", r, cellAt(5, 10), cellAt(5, 10)});
  }
  for (const ImmediateCase& c : cases) {
    SCOPED_TRACE(c.name);
    Position position;
    loadPosition(position, c.record);
    searchControl.nodes = 0;
    EXPECT_EQ(chooseMove(position, SearchLimits::untilDecided()).move,
              StandardRule ? c.standard : c.freestyle);
    EXPECT_EQ(searchControl.nodes, 0u);
  }
}

TEST_F(RootTest, EmptyBoardIsAnsweredWithTheCentreWithoutTouchingTheTable) {
  Position position = positionWith({});
  EXPECT_EQ(chooseMove(position, SearchLimits::untilDecided()).move, centreCell);
  EXPECT_EQ(searchControl.nodes, 0u);
  for (std::uint64_t i = 0; i < hashing.count; ++i) ASSERT_EQ(hashing.table[i].check, 0u) << i;
}

TEST_F(RootTest, FullBoardGivesNoMoveAndOneEmptyCellIsPlayedAtOnce) {
  GameRecord record;
  for (int c = 0; c < CellCount; ++c) {
    record.board[c] = std::uint8_t(1 + ((c % N + 2 * (c / N)) / 2) % 2);
    record.history.push_back(CellIndex(c));
  }
  Position position;
  loadPosition(position, record);
  EXPECT_EQ(chooseMove(position, SearchLimits::untilDecided()).move, NoMove);
  EXPECT_EQ(searchControl.nodes, 0u);

  const CellIndex last = cellAt(N / 2, N / 2);
  record.board[last] = Empty;
  record.history.erase(std::find(record.history.begin(), record.history.end(), last));
  loadPosition(position, record);
  EXPECT_EQ(chooseMove(position, SearchLimits::untilDecided()).move, last);
  EXPECT_EQ(searchControl.nodes, 0u);
}

// The opponent's open three _ _ O O O _ _ in row 2 has double-four cells at (2,2) and (6,2).
GameRecord openThreeInRowTwo() {
  GameRecord record;
  addLine(record, 3, 2, 1, 0, 3, Opponent);
  return record;
}

TEST_F(RootTest, FilterWithoutSurvivorPlaysTheCellCoveringMostGroups) {
  // A second open three in row 9: four groups, and no cell defuses them all. (1,2) covers one
  // group and is lower than (2,2), which covers two.
  GameRecord record = openThreeInRowTwo();
  addLine(record, 3, 9, 1, 0, 3, Opponent);
  Position position;
  loadPosition(position, record);
  EXPECT_EQ(chooseMove(position, SearchLimits::untilDecided()).move, cellAt(2, 2));
  EXPECT_EQ(searchControl.nodes, 0u);
}

TEST_F(RootTest, SingleSurvivorOfTheFilterIsPlayedWithoutSearch) {
  // A closed vertical three (2,3)..(2,5) under the engine stone (2,6) gives (2,2) a third
  // partner: its group then only counts at (2,2), and (2,2) is the one cell that defuses
  // both groups.
  GameRecord record = openThreeInRowTwo();
  addLine(record, 2, 3, 0, 1, 3, Opponent);
  addLine(record, 2, 6, 0, 0, 1, Engine);
  Position position;
  loadPosition(position, record);
  ThreatMap threats;
  buildThreatMap(threats, position, Opponent);
  ASSERT_EQ(threats.groupCount, 2);
  EXPECT_EQ(chooseMove(position, SearchLimits::untilDecided()).move, cellAt(2, 2));
  EXPECT_EQ(searchControl.nodes, 0u);
}

RootResult fixedDepthResult(const GameRecord& record, int depth) {
  clearTable();
  searchControl = SearchControl{};
  Position position;
  loadPosition(position, record);
  return searchRoot(position, SearchLimits::toDepth(depth));
}

TEST_F(RootTest, TableEntryHints) {
  const GameRecord record = quietMiddleGame();
  Position position;
  loadPosition(position, record);
  const std::uint64_t hash = positionHash(position).hash;
  const Value eval = staticEvaluation(position);
  GainTable gains;
  computeEngineGain(gains, position);
  // The candidate with the smallest gain: never first by the gains alone.
  MoveList list;
  buildMoveList(list, position);
  const CellIndex worst = *std::min_element(
      list.cells.begin(), list.cells.begin() + list.count, [&](CellIndex a, CellIndex b) {
        return gains.gains[a] < gains.gains[b];
      });

  struct Case {
    const char* name;
    Value lower, upper;
    CellIndex move;
    bool played;  ///< played without search
    bool first;   ///< searched first
  };
  for (const Case& c :
       {Case{"decisive win", 29500, 29500, worst, true, true},
        Case{"decisive loss", -29990, -29990, worst, true, true},
        Case{"undecided exact value", 100, 100, worst, false, true},
        Case{"bound only", 29500, 31000, worst, false, false},
        Case{"move not a cell", 29500, 29500, CellIndex(CellCount), false, false}}) {
    SCOPED_TRACE(c.name);
    clearTable();
    slotFor(hash) =
        TableEntry{std::uint32_t(hash >> 32), c.lower, c.upper, eval, c.move, 0, FullNode};
    // Limits without a search: the move the first iteration would search first, or the
    // decided entry's.
    searchControl.nodes = 0;
    const RootResult result = chooseMove(position, SearchLimits::answersOnly());
    EXPECT_EQ(searchControl.nodes, 0u);
    EXPECT_EQ(result.reason, c.played ? RootReason::Known : RootReason::NotSearched);
    if (c.played) {
      EXPECT_EQ(result.value, c.lower);
    }
    EXPECT_EQ(result.move == worst, c.first);
  }
}

TEST_F(RootTest, ZeroBudgetCompletesExactlyTheFirstIteration) {
  const GameRecord record = quietMiddleGame();
  const RootResult fixed = fixedDepthResult(record, FirstIterationDepth);
  const std::uint64_t fixedNodes = searchControl.nodes;
  ASSERT_EQ(fixed.depth, FirstIterationDepth);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    clearTable();
    searchControl = SearchControl{};
    const SearchLimits limits = SearchLimits::forBudget(0, monotonicNanos());
    Position position;
    loadPosition(position, record);
    const RootResult result = searchRoot(position, limits);
    EXPECT_EQ(result.depth, FirstIterationDepth);
    EXPECT_EQ(result.move, fixed.move);
    EXPECT_EQ(result.value, fixed.value);
    EXPECT_EQ(searchControl.nodes, fixedNodes);
    EXPECT_FALSE(searchControl.stopSearch);
  }
}

TEST_F(RootTest, HardDeadlineInTheSecondIterationKeepsTheFirstIterationsMove) {
  const GameRecord record = quietMiddleGame();
  const RootResult first = fixedDepthResult(record, FirstIterationDepth);
  clearTable();
  searchControl = SearchControl{};
  SearchLimits limits = SearchLimits::forBudget(3600'000, monotonicNanos());
  limits.hardDeadline = limits.softDeadline - 1200'000'000'000;  // the start: now
  Position position;
  loadPosition(position, record);
  const Position loaded = position;
  const RootResult result = searchRoot(position, limits);
  EXPECT_TRUE(searchControl.stopSearch);
  EXPECT_EQ(result.move, first.move);
  EXPECT_EQ(result.depth, FirstIterationDepth);
  EXPECT_EQ(position.board, loaded.board);
  EXPECT_EQ(position.windowCodes, loaded.windowCodes);
}

TEST_F(RootTest, FixedDepthSearchIsReproducible) {
  const GameRecord record = quietMiddleGame();
  const RootResult a = fixedDepthResult(record, 70);
  const std::uint64_t nodes = searchControl.nodes;
  const RootResult b = fixedDepthResult(record, 70);
  EXPECT_EQ(a.move, b.move);
  EXPECT_EQ(a.value, b.value);
  EXPECT_EQ(a.depth, 70);
  EXPECT_EQ(searchControl.nodes, nodes);
}

TEST_F(RootTest, DeepeningEndsOnceItReachesAProvenFive) {
  // O E E E _ _ O in row 5 and E E below (4,5): (4,5) makes a four and an open three at once.
  // The block at (5,5) leaves the open three's double-four cells, so the engine completes
  // five at the ply S + 6: with S = 7 stones that is 5 plies from the root, reached by the
  // depth-50 iteration.
  GameRecord record;
  addLine(record, 1, 5, 1, 0, 3, Engine);
  addLine(record, 4, 6, 0, 1, 2, Engine);
  addLine(record, 0, 5, 0, 0, 1, Opponent);
  addLine(record, 6, 5, 0, 0, 1, Opponent);
  Position position;
  loadPosition(position, record);
  const RootResult result = searchRoot(position, SearchLimits::untilDecided());
  EXPECT_EQ(result.move, cellAt(4, 5));
  EXPECT_EQ(result.value, winValue(7 + 6));
  EXPECT_EQ(result.depth, 50);
}

// Every way the root answers carries its reason, and the value it knows.
TEST_F(RootTest, TheRootSaysWhy) {
  struct Case {
    const char* name;
    GameRecord record;
    RootReason reason;
  };
  std::vector<Case> cases;
  cases.push_back({"empty board", GameRecord{}, RootReason::FirstStone});
  {
    GameRecord r;
    addLine(r, 2, 2, 1, 0, 4, Engine);
    addLine(r, 1, 2, 0, 0, 1, Opponent);
    addLine(r, 9, 9, 1, 0, 3, Opponent);
    cases.push_back({"own four", r, RootReason::Five});
  }
  {
    GameRecord r;
    addLine(r, 2, 8, 1, 0, 4, Opponent);
    addLine(r, 1, 8, 0, 0, 1, Engine);
    addLine(r, 9, 2, 0, 1, 2, Engine);
    cases.push_back({"other side's four", r, RootReason::Block});
  }
  {
    GameRecord r = openThreeInRowTwo();
    addLine(r, 3, 9, 1, 0, 3, Opponent);
    cases.push_back({"no cell defuses every group", r, RootReason::PartialDefence});
  }
  {
    GameRecord r = openThreeInRowTwo();
    addLine(r, 2, 3, 0, 1, 3, Opponent);
    addLine(r, 2, 6, 0, 0, 1, Engine);
    cases.push_back({"one cell defuses both groups", r, RootReason::OnlyMove});
  }
  cases.push_back({"quiet", quietMiddleGame(), RootReason::Searched});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearTable();
    Position position;
    loadPosition(position, c.record);
    const RootResult result = chooseMove(position, SearchLimits::toDepth(50));
    EXPECT_EQ(result.reason, c.reason);
    EXPECT_LT(result.move, CellCount);
    const bool searched = c.reason == RootReason::Searched;
    EXPECT_EQ(result.depth, searched ? 50 : 0);
    if (c.reason == RootReason::Five) {
      EXPECT_EQ(result.value, winValue(unsigned(c.record.history.size()) + 2));
    } else if (!searched) {
      EXPECT_EQ(result.value, 0);
    }
  }
}

}  // namespace
}  // namespace vireo::test
