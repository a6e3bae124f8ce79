// Studies of a position: the reports of a search that plays nothing, the best line read back
// from the table, the reasons and outcomes of forced moves, and the threat view.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <set>

#include "search/search.h"
#include "search/study.h"
#include "search/threat_view.h"
#include "search_helpers.h"

namespace vireo::test {
namespace {

using StudyTest = SearchTest;

/// Keeps every report.
struct Reports final : StudyListener {
  std::vector<StudyReport> all;
  void reported(const StudyReport& report) override { all.push_back(report); }
};

/// The second position of the benchmark, still open at depth 90.
GameRecord openPosition() {
  return recordWith({{12, 8, Engine},
                     {8, 10, Opponent},
                     {12, 7, Engine},
                     {11, 7, Opponent},
                     {11, 6, Engine},
                     {12, 6, Opponent},
                     {10, 8, Engine},
                     {13, 8, Opponent},
                     {10, 9, Engine},
                     {10, 10, Opponent}});
}

Position loaded(const GameRecord& record) {
  Position position;
  loadStudyPosition(position, record.board, record.history);
  return position;
}

/// The line holds distinct empty cells of the position, no move after a five.
void expectLegalLine(const Position& position, const std::vector<CellIndex>& line) {
  Position p = position;
  Player mover = Engine;
  for (std::size_t i = 0; i < line.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_LT(line[i], CellCount);
    ASSERT_EQ(p.board[line[i]], Empty);
    ASSERT_FALSE(hasFive(p, Engine) || hasFive(p, Opponent));
    p.board[line[i]] = mover;
    placeStone(p, line[i], mover);
    mover = otherPlayer(mover);
  }
}

/// The position after the line's moves, the Engine's first.
Position afterLine(const Position& position, const std::vector<CellIndex>& line) {
  Position end = position;
  Player mover = Engine;
  for (const CellIndex move : line) {
    end.board[move] = mover;
    placeStone(end, move, mover);
    mover = otherPlayer(mover);
  }
  return end;
}

SearchLimits fixedDepth(int depth) {
  searchControl = SearchControl{};
  return SearchLimits::toDepth(depth);
}

TEST_F(StudyTest, ReportsEveryIterationWithALegalBestLine) {
  Position position = loaded(openPosition());
  const Position before = position;
  Reports reports;
  const StudyReport result = studyPosition(position, fixedDepth(90), &reports);

  ASSERT_EQ(reports.all.size(), 4u);  // depths 30, 50, 70, 90
  for (std::size_t i = 0; i < reports.all.size(); ++i) {
    SCOPED_TRACE(i);
    const StudyReport& r = reports.all[i];
    EXPECT_EQ(r.depth, FirstIterationDepth + int(i) * IterationDepthStep);
    EXPECT_EQ(r.reason, RootReason::Searched);
    ASSERT_FALSE(r.line.empty());
    EXPECT_EQ(r.line.front(), r.move);
    expectLegalLine(position, r.line);
    if (i > 0) {
      EXPECT_GE(r.nodes, reports.all[i - 1].nodes);
    }
  }
  // The nodes record no move for their first selected move; the line goes on through it.
  EXPECT_GE(reports.all.back().line.size(), 5u);
  EXPECT_EQ(result.movesToEnd, 0);
  EXPECT_EQ(result.move, reports.all.back().move);
  EXPECT_EQ(result.value, reports.all.back().value);
  EXPECT_EQ(result.line, reports.all.back().line);
  EXPECT_EQ(position.board, before.board);
  EXPECT_EQ(position.windowCodes, before.windowCodes);
}

TEST_F(StudyTest, ListeningChangesNoNodeOfTheSearch) {
  const GameRecord record = quietMiddleGame();
  Position position;
  loadPosition(position, record);
  const RootResult plain = searchRoot(position, fixedDepth(70));
  const std::uint64_t plainNodes = searchControl.nodes;

  clearTable();
  Position studied = loaded(record);
  Reports reports;
  const StudyReport result = studyPosition(studied, fixedDepth(70), &reports);
  EXPECT_EQ(searchControl.nodes, plainNodes);
  EXPECT_EQ(result.move, plain.move);
  EXPECT_EQ(result.value, plain.value);
  EXPECT_EQ(result.depth, plain.depth);
}

TEST_F(StudyTest, CandidatesAreDistinctMovesBestFirstWithTheirLines) {
  for (const GameRecord& record : {openPosition(), quietMiddleGame()}) {
    for (const int wanted : {1, 3, MaxCandidates}) {
      SCOPED_TRACE(wanted);
      clearTable();
      Position position = loaded(record);
      Reports reports;
      const StudyReport result =
          studyPosition(position, SearchLimits::toDepth(70).withCandidates(wanted), &reports);
      ASSERT_EQ(reports.all.size(), 3u);
      for (const StudyReport& r : reports.all) {
        if (wanted == 1) {
          EXPECT_TRUE(r.candidates.empty());
          continue;
        }
        ASSERT_EQ(r.candidates.size(), std::size_t(wanted));
        // Best first, the report's own move and value at the head, each a distinct move with
        // a legal line that starts with it.
        EXPECT_EQ(r.candidates.front().move, r.move);
        EXPECT_EQ(r.candidates.front().value, r.value);
        std::set<CellIndex> moves;
        for (std::size_t i = 0; i < r.candidates.size(); ++i) {
          const StudyCandidate& c = r.candidates[i];
          if (i > 0) {
            EXPECT_LE(c.value, r.candidates[i - 1].value);
          }
          moves.insert(c.move);
          ASSERT_FALSE(c.line.empty());
          EXPECT_EQ(c.line.front(), c.move);
          expectLegalLine(position, c.line);
        }
        EXPECT_EQ(moves.size(), r.candidates.size());
      }
      EXPECT_EQ(result.candidates.size(), reports.all.back().candidates.size());
    }
  }
  // The limits hold the count to what an analysis may ask.
  EXPECT_EQ(SearchLimits::untilDecided().withCandidates(0).candidates, 1);
  EXPECT_EQ(SearchLimits::untilDecided().withCandidates(99).candidates, MaxCandidates);
}

TEST_F(StudyTest, CandidatesKeepTheBestMoveOfTheFirstIteration) {
  // Full windows for the first candidates search another tree, but the best move and value
  // of the first iteration, from a cleared table, are the single search's.
  for (const GameRecord& record : {openPosition(), quietMiddleGame()}) {
    Position position = loaded(record);
    const StudyReport one = studyPosition(position, SearchLimits::toDepth(30), nullptr);
    clearTable();
    const StudyReport three =
        studyPosition(position, SearchLimits::toDepth(30).withCandidates(3), nullptr);
    EXPECT_EQ(three.move, one.move);
    EXPECT_EQ(three.value, one.value);
    clearTable();
  }
}

TEST_F(StudyTest, BestLineStopsWhereTheTableKnowsNothing) {
  Position position = loaded(quietMiddleGame());
  clearTable();
  EXPECT_EQ(bestLine(position, cellAt(10, 10)), std::vector<CellIndex>{cellAt(10, 10)});
  EXPECT_TRUE(bestLine(position, cellAt(7, 7)).empty());  // a stone is there
  EXPECT_TRUE(bestLine(position, NoMove).empty());
  // An entry that names a taken cell ends the line after the first move.
  Position after = position;
  after.board[cellAt(10, 10)] = Engine;
  placeStone(after, cellAt(10, 10), Engine);
  const std::uint64_t hash = positionHash(after).hash;
  slotFor(hash) = TableEntry{
      hashCheck(hash), 0, 0, Value(-staticEvaluation(after)), cellAt(8, 8), 50, FullNode};
  EXPECT_EQ(bestLine(position, cellAt(10, 10)).size(), 1u);
  slotFor(hash).move = cellAt(11, 11);
  EXPECT_EQ(bestLine(position, cellAt(10, 10)),
            (std::vector<CellIndex>{cellAt(10, 10), cellAt(11, 11)}));
  // No move: an upper bound alone (no move raised alpha) ends the line; a raised lower bound
  // names the first selected move, a candidate near the stones.
  slotFor(hash).move = NoMove;
  slotFor(hash).lower = -Infinite;
  EXPECT_EQ(bestLine(position, cellAt(10, 10)).size(), 1u);
  slotFor(hash).lower = 0;
  const std::vector<CellIndex> line = bestLine(position, cellAt(10, 10));
  ASSERT_EQ(line.size(), 2u);
  MoveList candidates;
  buildMoveList(candidates, after);
  EXPECT_NE(
      std::find(candidates.cells.begin(), candidates.cells.begin() + candidates.count, line[1]),
      candidates.cells.begin() + candidates.count);
}

TEST_F(StudyTest, BestLineFollowsFoursWithoutTheTable) {
  // O X X X in row 3: (6,3) makes a four, blocked at (7,3); in row 12 the other side's
  // X X X X . is completed after the block of the engine's four in column 1.
  clearTable();
  GameRecord r = recordWith({{3, 3, Engine}, {4, 3, Engine}, {5, 3, Engine}, {2, 3, Opponent}});
  EXPECT_EQ(bestLine(loaded(r), cellAt(6, 3)),
            (std::vector<CellIndex>{cellAt(6, 3), cellAt(7, 3)}));
  addLine(r, 1, 8, 0, 1, 3, Engine);
  addLine(r, 1, 7, 0, 0, 1, Opponent);
  addLine(r, 4, 12, 1, 0, 4, Opponent);
  addLine(r, 3, 12, 0, 0, 1, Engine);
  // (1,11) makes the engine's second four: the other side completes its own five first.
  EXPECT_EQ(bestLine(loaded(r), cellAt(1, 11)),
            (std::vector<CellIndex>{cellAt(1, 11), cellAt(8, 12)}));
}

/// The engine wins by fours after its four on (5,3) and the block: in row 8 and row 11
/// closed threes, in column 8 two stones that the four on (8,11) or (8,8) makes a third and
/// a fourth, so that the second of those fours is a double four. No single four wins at once.
GameRecord winByFours() {
  GameRecord r;
  addLine(r, 1, 3, 0, 0, 1, Opponent);
  addLine(r, 2, 3, 1, 0, 3, Engine);
  for (const int y : {8, 11}) {
    addLine(r, 4, y, 0, 0, 1, Opponent);
    addLine(r, 5, y, 1, 0, 3, Engine);
  }
  addLine(r, 8, 9, 0, 1, 2, Engine);
  addLine(r, 8, 12, 0, 0, 1, Opponent);
  return r;
}

/// The value of a win whose five is the `plies`-th move of a line from `position`.
Value winIn(const Position& position, int plies) {
  const auto stones = unsigned(
      std::count_if(position.board.begin(), position.board.end(), [](auto s) { return s != 0; }));
  return winValue(stones + unsigned(plies) + 1);
}

TEST_F(StudyTest, ADecidedLineGoesOnWithAWinByFours) {
  clearTable();
  const Position position = loaded(winByFours());
  const CellIndex four = cellAt(5, 3);
  const std::vector<CellIndex> tableLine{four, cellAt(6, 3)};
  // The table knows nothing: the line ends after the block, whatever the value, unless the
  // value is a win of the side to move there.
  EXPECT_EQ(bestLine(position, four), tableLine);
  EXPECT_EQ(bestLine(position, four, Value(-winIn(position, 7))), tableLine);  // a loss
  for (const int plies : {7, 5, 9, 31}) {
    SCOPED_TRACE(plies);
    // The announced length first; a value that announces more or less still gets a win.
    const std::vector<CellIndex> line = bestLine(position, four, winIn(position, plies));
    ASSERT_EQ(line.size(), 7u);
    expectLegalLine(position, line);
    EXPECT_TRUE(std::equal(tableLine.begin(), tableLine.end(), line.begin()));
    EXPECT_TRUE(hasFive(afterLine(position, line), Engine));
  }
  // The other side's win, with the stones swapped, after a quiet move of the engine: its
  // four, the block, its double four, the block and its five. Never the loser's fours.
  GameRecord swapped = winByFours();
  for (std::uint8_t& stone : swapped.board)
    if (stone != Empty) stone = std::uint8_t(otherPlayer(Player(stone)));
  const Position other = loaded(swapped);
  const CellIndex quiet = cellAt(13, 0);
  const std::vector<CellIndex> line = bestLine(other, quiet, Value(-winIn(other, 6)));
  ASSERT_EQ(line.size(), 6u);
  expectLegalLine(other, line);
  EXPECT_EQ(bestLine(other, quiet, winIn(other, 6)), std::vector<CellIndex>{quiet});
}

TEST_F(StudyTest, ADecidedLineWithoutAWinByFoursStaysTheTablesLine) {
  // Closed threes in every third row give fours that lead nowhere: the completion searches
  // within its bound and gives back the line as the table has it.
  clearTable();
  GameRecord r;
  addLine(r, 1, 3, 0, 0, 1, Opponent);
  addLine(r, 2, 3, 1, 0, 3, Engine);
  for (const int y : {5, 8, 11, 14}) {
    addLine(r, 1, y, 0, 0, 1, Opponent);
    addLine(r, 2, y, 1, 0, 3, Engine);
    addLine(r, 8, y, 0, 0, 1, Opponent);
    addLine(r, 9, y, 1, 0, 3, Engine);
  }
  const Position position = loaded(r);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(bestLine(position, cellAt(5, 3), winIn(position, 9)),
            (std::vector<CellIndex>{cellAt(5, 3), cellAt(6, 3)}));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(StudyTest, TheCompletionOfCrowdedBoardsIsLegalAndBounded) {
  // Random boards, the same in every run, from sparse to crowded with threes: whatever the
  // completion finds within its bound is a legal line on to the winner's five, else the
  // table's line, and it never waits long.
  std::mt19937 random(29);
  int completed = 0;
  std::chrono::steady_clock::duration longest{};
  for (int i = 0; i < 60; ++i) {
    SCOPED_TRACE(i);
    clearTable();
    // Stones at random cells, each kept only when it leaves no four on the board.
    GameRecord r;
    Position grown = loaded(r);
    for (int k = 0; k < CellCount * (1 + i % 4) / 10; ++k) {
      const auto c = CellIndex(random() % CellCount);
      const Player player = k % 2 == 0 ? Engine : Opponent;
      if (grown.board[c] != Empty) continue;
      grown.board[c] = player;
      placeStone(grown, c, player);
      if (firstFourCompletion(grown, Engine) == NoMove &&
          firstFourCompletion(grown, Opponent) == NoMove) {
        addLine(r, c % N, c / N, 0, 0, 1, player);
        continue;
      }
      liftStone(grown, c, player);
      grown.board[c] = Empty;
    }
    const Position position = loaded(r);
    CellIndex first = NoMove;
    for (int c = int(random() % CellCount); first == NoMove; c = (c + 1) % CellCount)
      if (position.board[c] == Empty) first = CellIndex(c);
    const std::vector<CellIndex> table = bestLine(position, first);
    for (const Value value : {winIn(position, 31), Value(-winIn(position, 31))}) {
      const auto start = std::chrono::steady_clock::now();
      const std::vector<CellIndex> line = bestLine(position, first, value);
      longest = std::max(longest, std::chrono::steady_clock::now() - start);
      expectLegalLine(position, line);
      ASSERT_GE(line.size(), table.size());
      ASSERT_TRUE(std::equal(table.begin(), table.end(), line.begin()));
      if (line.size() == table.size()) continue;
      ++completed;
      EXPECT_TRUE(hasFive(afterLine(position, line), value > 0 ? Engine : Opponent));
    }
  }
  EXPECT_GT(completed, 0);
  EXPECT_LT(longest, std::chrono::seconds(2));
}

/// A position of the bench fixture (tests/bench), "x,y,p" stones in order, p 1 for the side
/// to move.
Position fixturePosition(const char* stones) {
  GameRecord r;
  for (const char* s = stones; *s;) {
    char* end = nullptr;
    const auto x = int(std::strtol(s, &end, 10));
    const auto y = int(std::strtol(end + 1, &end, 10));
    const auto p = int(std::strtol(end + 1, &end, 10));
    addLine(r, x, y, 0, 0, 1, p == 1 ? Engine : Opponent);
    s = *end ? end + 1 : end;
  }
  return loaded(r);
}

TEST_F(StudyTest, EveryDecidedLineOfAnAnalysisIsAsLongAsItsWin) {
  // Fixture positions whose decided lines stopped where the loser was to move: the search's
  // node where every move loses records none, so the table's line ended there (a win in 3
  // shown as its first move; a loss in 3 as two moves). Each line now goes on with the
  // loser's longest defence to the winner's five, in every report and candidate.
  const std::vector<const char*> cases =
      BoardSize == 15
          ? std::vector<const char*>{
                // a win in 3 moves
                "8,5,1 7,7,2 5,6,1 6,5,2 6,8,1 8,8,2 7,6,1 6,6,2 9,9,1 9,4,2 5,7,1 5,5,2 4,4,1 "
                "6,4,2 6,3,1 7,4,2 8,4,1 4,6,2 3,7,1 8,3,2 10,5,1 9,5,2 9,2,1 9,7,2 9,3,1 7,9,2 "
                "6,10,1 9,8,2 9,6,1 10,4,2 8,6,1 4,5,2 2,5,1 11,8,2 10,8,1 7,2,2 7,3,1 11,7,2 "
                "11,4,1 8,7,2 10,7,1 10,6,2 11,5,1 11,10,2 11,9,1 12,9,2 12,11,1 12,6,2 12,8,1 "
                "10,11,2 13,8,1 7,11,2 10,3,1 7,10,2 7,8,1 8,13,2 9,12,1 7,13,2 7,12,1 6,1,2 "
                "5,0,1 7,5,2 3,5,1 8,1,2",
                // a loss in 3 moves
                "7,5,2 9,9,1 8,6,2 9,7,1 9,5,2 7,7,1 6,6,2 8,5,1 8,4,2 5,7,1 9,4,2 6,7,1 8,7,2 "
                "4,7,1 3,7,2 9,6,1 7,4,2 10,4,1 7,3,2"}
          : std::vector<const char*>{
                "8,9,1 8,10,2 11,10,1 12,12,2 9,8,1 10,9,2 11,8,1 12,9,2 11,9,1 11,7,2 9,10,1 "
                "12,13,2 10,8,1 12,10,2 12,11,1 8,8,2 11,11,1 11,12,2",
                "8,11,1 12,12,2 11,12,1 12,13,2 12,14,1 11,14,2 10,15,1 13,13,2 11,11,1 13,12,2 "
                "14,13,1 13,11,2 13,10,1 15,12,2 12,11,1 13,15,2 13,14,1 10,13,2 9,11,1 10,11,2 "
                "11,13,1 14,12,2 16,12,1 15,10,2 14,11,1 15,13,2 11,9,1 11,10,2 10,12,1 8,10,2"};
  // The table of the programs, as the fixture's figures were taken with.
  ASSERT_TRUE(resizeTable(TableBudget));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    clearTable();
    searchControl = SearchControl{};
    Position position = fixturePosition(cases[i]);
    const Position root = position;
    Reports reports;
    studyPosition(position, SearchLimits::toDepth(110).withCandidates(3), &reports);
    int decided = 0;
    for (const StudyReport& r : reports.all) {
      std::vector<std::pair<Value, const std::vector<CellIndex>*>> lines{{r.value, &r.line}};
      for (const StudyCandidate& c : r.candidates) lines.emplace_back(c.value, &c.line);
      for (const auto& [value, line] : lines) {
        if (!isDecided(value)) continue;
        ++decided;
        expectLegalLine(root, *line);
        EXPECT_EQ(int(line->size()), pliesToEnd(value, root.history.size()));
        EXPECT_TRUE(hasFive(afterLine(root, *line), value > 0 ? Engine : Opponent));
      }
    }
    EXPECT_GT(decided, 0);
  }
}

struct ForcedCase {
  const char* name;
  GameRecord record;
  RootReason reason;
  CellIndex move;
  int movesToEnd;  ///< as the report must give it
};

TEST_F(StudyTest, ForcedMovesReportTheirReasonAndOutcome) {
  std::vector<ForcedCase> cases;
  {
    GameRecord r;
    addLine(r, 4, 4, 1, 0, 4, Engine);
    addLine(r, 3, 4, 0, 0, 1, Opponent);
    addLine(r, 4, 9, 1, 0, 3, Opponent);
    cases.push_back({"own four: five now", r, RootReason::Five, cellAt(8, 4), 1});
  }
  {
    // An open four of the other side: one end blocked, the other completes.
    GameRecord r;
    addLine(r, 4, 4, 1, 0, 4, Opponent);
    addLine(r, 4, 9, 1, 0, 3, Engine);
    cases.push_back({"open four against: lost in 1", r, RootReason::Block, cellAt(3, 4), -1});
  }
  {
    // Two threes of the engine crossing at (6,6): two fours at once, the five next.
    GameRecord r;
    addLine(r, 3, 6, 1, 0, 3, Engine);
    addLine(r, 6, 3, 0, 1, 3, Engine);
    addLine(r, 2, 6, 0, 0, 1, Opponent);
    addLine(r, 6, 2, 0, 0, 1, Opponent);
    addLine(r, 12, 12, 1, 0, 3, Opponent);
    addLine(r, 12, 0, 0, 0, 1, Opponent);
    cases.push_back({"double four: wins in 2", r, RootReason::DoubleFour, cellAt(6, 6), 2});
  }
  {
    // The other side's four blocked at (8,4), and its open three in column 12 then wins.
    GameRecord r;
    addLine(r, 4, 4, 1, 0, 4, Opponent);
    addLine(r, 3, 4, 0, 0, 1, Engine);
    addLine(r, 12, 6, 0, 1, 3, Opponent);
    for (const auto& [x, y] : {std::pair{0, 14}, {14, 0}, {14, 14}, {0, 9}, {9, 14}})
      addLine(r, x, y, 0, 0, 1, Engine);
    cases.push_back({"block, then the open three wins", r, RootReason::Block, cellAt(8, 4), -2});
  }
  {
    GameRecord r;
    addLine(r, 4, 4, 1, 0, 5, Opponent);
    addLine(r, 4, 9, 1, 0, 4, Engine);
    cases.push_back({"five on the board", r, RootReason::Searched, NoMove, 0});
  }
  cases.push_back({"empty board", GameRecord{}, RootReason::FirstStone, centreCell, 0});

  for (const ForcedCase& c : cases) {
    SCOPED_TRACE(c.name);
    clearTable();
    Position position = loaded(c.record);
    Reports reports;
    const StudyReport result = studyPosition(position, fixedDepth(70), &reports);
    EXPECT_EQ(result.reason, c.reason);
    EXPECT_EQ(result.gameOver, c.move == NoMove);
    EXPECT_EQ(result.move, c.move);
    EXPECT_EQ(result.movesToEnd, c.movesToEnd);
    if (c.move != NoMove) {
      ASSERT_FALSE(result.line.empty());
      EXPECT_EQ(result.line.front(), c.move);
      expectLegalLine(position, result.line);
    }
    if (c.movesToEnd != 0) {
      // The line reaches the five: the winner's moves in it are the moves to the end.
      const std::size_t winnerMoves =
          c.movesToEnd > 0 ? (result.line.size() + 1) / 2 : result.line.size() / 2;
      EXPECT_EQ(int(winnerMoves), std::abs(c.movesToEnd));
    }
    // The reports during the search of what follows carry the first forced move and reason.
    for (const StudyReport& r : reports.all) {
      EXPECT_EQ(r.move, c.move);
      EXPECT_EQ(r.reason, c.reason);
    }
  }
}

TEST(FirstPlayerOfCounts, MoreStonesBeganTheMoverOnEqualCounts) {
  // Where a game's counts fit, as TURN and BOARD infer it: equal counts, the mover began;
  // the other side one stone ahead, it began. Any other counts: the side with more.
  const struct {
    int mover, other;
    Player first;
  } cases[] = {{0, 0, Engine},
               {4, 4, Engine},
               {3, 4, Opponent},
               {0, 3, Opponent},
               {5, 2, Engine},
               {1, 0, Engine}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.mover << " / " << c.other);
    EXPECT_EQ(firstPlayerOfCounts(c.mover, c.other), c.first);
  }
}

TEST_F(StudyTest, AnySetUpWithEitherSideToMove) {
  // Three black stones and no white one, white to move (the engine): still searched.
  GameRecord r = recordWith({{7, 7, Opponent}, {8, 7, Opponent}, {10, 10, Opponent}});
  Position position = loaded(r);
  const StudyReport result = studyPosition(position, fixedDepth(50), nullptr);
  ASSERT_LT(result.move, CellCount);
  EXPECT_EQ(position.board[result.move], Empty);
  EXPECT_EQ(result.depth, 50);
  EXPECT_EQ(position.firstPlayer, Opponent);
}

TEST_F(StudyTest, AGameMovesReportAfterAForcedMoveSearchesNothing) {
  // The block is forced. In a game its report reads on only as far as moves answered
  // without a search go: through the five that follows the block of an open four, not
  // into the search that the position after a closed four's block needs.
  struct Case {
    const char* name;
    GameRecord record;
    CellIndex block;
    int movesToEnd;
    std::size_t line;
  };
  GameRecord openFour;
  addLine(openFour, 4, 4, 1, 0, 4, Opponent);
  addLine(openFour, 4, 9, 1, 0, 3, Engine);
  GameRecord closedFour;
  addLine(closedFour, 4, 4, 1, 0, 4, Opponent);
  addLine(closedFour, 3, 4, 0, 0, 1, Engine);
  addLine(closedFour, 6, 8, 1, 1, 2, Engine);
  for (const Case& c : {Case{"open four: lost in 1", openFour, cellAt(3, 4), -1, 2},
                        Case{"closed four: the rest is open", closedFour, cellAt(8, 4), 0, 1}}) {
    SCOPED_TRACE(c.name);
    clearTable();
    Position position = loaded(c.record);
    searchControl = SearchControl{};
    const RootResult found = chooseMove(position, SearchLimits::forBudget(50, monotonicNanos()));
    ASSERT_EQ(found.reason, RootReason::Block);
    const StudyReport report = moveReport(position, found, 0, 0);
    EXPECT_EQ(report.move, c.block);
    EXPECT_EQ(report.reason, RootReason::Block);
    EXPECT_EQ(report.movesToEnd, c.movesToEnd);
    EXPECT_EQ(report.line.size(), c.line);
    EXPECT_EQ(report.depth, c.movesToEnd == 0 ? 0 : PlyDepth);
    EXPECT_EQ(searchControl.nodes, 0u);
    for (std::uint64_t i = 0; i < hashing.count; ++i) ASSERT_EQ(hashing.table[i].check, 0u) << i;
  }
}

/// Sets the stop flag, as the browser page's Stop does, once a report reaches `depth`; keeps
/// the root moves it is told of.
struct StopAtDepth final : StudyListener {
  int depth;
  std::vector<StudyReport> reports;
  std::vector<std::pair<int, int>> searched;  ///< (searchingDepth, searchingMove)
  explicit StopAtDepth(int d) : depth(d) {}
  void reported(const StudyReport& report) override {
    reports.push_back(report);
    if (report.depth >= depth) searchControl.stopSearch = true;
  }
  void searching() override {
    searched.emplace_back(searchControl.searchingDepth, searchControl.searchingMove);
  }
};

TEST_F(StudyTest, AStopFromOutsideEndsTheStudyWithTheBestMoveSoFar) {
  // Stopped in the third iteration (after the report of depth 50): the last completed
  // iteration's depth, and its move or a better one of the stopped iteration.
  Position position = loaded(openPosition());
  const Position before = position;
  StopAtDepth stop(50);
  const StudyReport result = studyPosition(position, SearchLimits::untilDecided(), &stop);
  ASSERT_EQ(stop.reports.size(), 2u);
  EXPECT_EQ(result.depth, 50);
  EXPECT_EQ(result.value, stop.reports.back().value);
  EXPECT_EQ(result.reason, RootReason::Searched);
  ASSERT_LT(result.move, CellCount);
  EXPECT_EQ(position.board[result.move], Empty);
  EXPECT_EQ(position.board, before.board);
  // Told of every root move before its search: iterations 30, 50, then 70 until the stop.
  ASSERT_FALSE(stop.searched.empty());
  EXPECT_EQ(stop.searched.front().first, FirstIterationDepth);
  EXPECT_EQ(stop.searched.back().first, 70);
  for (const auto& [depth, move] : stop.searched) {
    ASSERT_LT(move, CellCount);
    EXPECT_EQ(position.board[move], Empty);
  }

  // A stop that came before the study: every search clears the flag as it begins, so the
  // page's listener sets it again as the root begins each move. The forced move is played
  // and the search of what follows ends with its first iteration, which no node stops.
  GameRecord r = quietMiddleGame();
  addLine(r, 2, 2, 1, 0, 4, Opponent);
  addLine(r, 1, 2, 0, 0, 1, Engine);
  Position blocked = loaded(r);
  struct StopAlways final : StudyListener {
    void reported(const StudyReport&) override {}
    void searching() override { searchControl.stopSearch = true; }
  } always;
  const StudyReport block = studyPosition(blocked, SearchLimits::untilDecided(), &always);
  EXPECT_EQ(block.move, cellAt(6, 2));
  EXPECT_EQ(block.reason, RootReason::Block);
  EXPECT_LE(block.depth, FirstIterationDepth + PlyDepth);
}

// Threat view fixtures, in row 5 from column 3: '.' empty, 'X' the engine, 'O' the other side.
struct ShapeCase {
  const char* name;
  const char* row;
  int fours, threes;
  std::vector<int> complete, answer;  ///< columns of the first shape (a four if any, else a three)
  bool open;
};

TEST_F(StudyTest, ThreatViewShapes) {
  const std::vector<ShapeCase> cases = {
      {"open three", "..XXX..", 0, 1, {3, 4, 8, 9}, {4, 8}, true},
      {"split three", ".X.XX.", 0, 1, {3, 5, 8}, {3, 5, 8}, true},
      {"closed three", "OXXX..", 0, 1, {7, 8}, {7, 8}, false},
      {"open four", ".XXXX.", 1, 0, {3, 8}, {3, 8}, false},
      {"closed four", "OXXXX.", 1, 0, {8}, {8}, false},
      {"broken four", "XX.XX", 1, 0, {5}, {5}, false},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameRecord r;
    for (int i = 0; c.row[i] != '\0'; ++i) {
      if (c.row[i] == 'X') addLine(r, 3 + i, 5, 0, 0, 1, Engine);
      if (c.row[i] == 'O') addLine(r, 3 + i, 5, 0, 0, 1, Opponent);
    }
    const Position position = loaded(r);
    const auto view = threatView(position);
    const PlayerThreats& own = view[Engine - 1];
    ASSERT_EQ(int(own.fours.size()), c.fours);
    ASSERT_EQ(int(own.threes.size()), c.threes);
    const ThreatShape& shape = c.fours > 0 ? own.fours[0] : own.threes[0];
    const auto columns = [](std::vector<CellIndex> cells) {
      std::vector<int> xs;
      for (const CellIndex cell : cells) xs.push_back(cell % N);
      std::sort(xs.begin(), xs.end());
      return xs;
    };
    EXPECT_EQ(columns(shape.complete), c.complete);
    EXPECT_EQ(columns(shape.answer), c.answer);
    EXPECT_EQ(shape.open, c.open);
    EXPECT_TRUE(view[Opponent - 1].fours.empty() && view[Opponent - 1].threes.empty());
  }
}

TEST_F(StudyTest, ThreatViewOfBothSidesWithADoubleFourCell) {
  // The engine's threes in row 6 and column 6 cross at (6,6); the other side has a four in row 12.
  GameRecord r;
  addLine(r, 3, 6, 1, 0, 3, Engine);
  addLine(r, 6, 3, 0, 1, 3, Engine);
  addLine(r, 2, 6, 0, 0, 1, Opponent);
  addLine(r, 6, 2, 0, 0, 1, Opponent);
  addLine(r, 10, 12, 1, 0, 4, Opponent);
  addLine(r, 9, 12, 0, 0, 1, Engine);
  const auto view = threatView(loaded(r));
  const PlayerThreats& own = view[Engine - 1];
  const PlayerThreats& other = view[Opponent - 1];
  EXPECT_EQ(own.threes.size(), 2u);
  EXPECT_EQ(own.doubleFours, std::vector<CellIndex>{cellAt(6, 6)});
  ASSERT_EQ(other.fours.size(), 1u);
  EXPECT_EQ(
      other.fours[0].stones,
      (std::vector<CellIndex>{cellAt(10, 12), cellAt(11, 12), cellAt(12, 12), cellAt(13, 12)}));
  EXPECT_EQ(other.fours[0].answer, std::vector<CellIndex>{cellAt(14, 12)});
  EXPECT_TRUE(other.doubleFours.empty());
}

}  // namespace
}  // namespace vireo::test
