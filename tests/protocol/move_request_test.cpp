// The time budget and deadlines of a move request, and the move request itself.
#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "protocol/front_end.h"
#include "protocol/move_request.h"
#include "search/control.h"
#include "hashing/transposition.h"

namespace vireo {
namespace {

constexpr std::int64_t Int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t Int64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t Milli = 1000000;

struct TimingCase {
  std::int64_t timeoutTurn;
  std::int64_t timeLeft;
  std::int64_t budget;      ///< milliseconds
  std::int64_t softMillis;  ///< SoftDeadline - start, in milliseconds
};

TEST(MoveTiming, BudgetAndDeadlines) {
  const TimingCase cases[] = {
      {5000, 120000, 5000, 1666},  // the defaults
      {5000, 30000, 1500, 500},
      {5000, 999, 49, 16},
      {5000, 0, 0, 0},
      {1000, 120000, 1000, 333},    // BENCH 1000
      {10000, 120000, 6000, 2000},  // BENCH 10000 120000
      {0, 120000, 0, 0},
      {2, 120000, 2, 0},
      {5000, 59, 2, 0},
      {5000, 19, 0, 0},
      {-10, 120000, -10, -3},  // divisions truncate toward zero
      {5000, -39, -1, 0},
      {5000, -60, -3, -1},
  };
  const std::int64_t start = 123456789;
  for (const TimingCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.timeoutTurn << " / " << c.timeLeft);
    const MoveTiming t = moveTiming(c.timeoutTurn, c.timeLeft, start);
    EXPECT_EQ(t.budget, c.budget);
    EXPECT_EQ(t.hardDeadline, start + c.budget * Milli);
    EXPECT_EQ(t.softDeadline, start + c.softMillis * Milli);
  }
}

TEST(MoveTiming, ZeroBudgetPutsBothDeadlinesAtTheStart) {
  const MoveTiming t = moveTiming(5000, 0, 77);
  EXPECT_EQ(t.hardDeadline, 77);
  EXPECT_EQ(t.softDeadline, 77);
}

TEST(MoveTiming, ExtremeSettingsDoNotOverflow) {
  // Run under UBSan: every product and sum here would overflow without the clamp.
  const std::int64_t starts[] = {
      0, 1, 5'000'000'000'000'000'000, Int64Max, -5'000'000'000'000'000'000, Int64Min};
  const std::int64_t values[] = {Int64Max,
                                 Int64Min,
                                 Int64Max / 20,
                                 MaxBudgetMillis + 1,
                                 -MaxBudgetMillis - 1,
                                 10'000'000'000'000};
  for (const std::int64_t start : starts) {
    for (const std::int64_t turn : values) {
      for (const std::int64_t left : values) {
        const MoveTiming t = moveTiming(turn, left, start);
        EXPECT_EQ(t.budget, std::min(left / 20, turn));
        if (t.budget > 0) {
          EXPECT_GE(t.hardDeadline, t.softDeadline);
          EXPECT_GE(t.softDeadline, start);
        } else {
          EXPECT_LE(t.hardDeadline, t.softDeadline);
          EXPECT_LE(t.softDeadline, start);
        }
      }
    }
  }
  // Huge budgets end at the clamp, not at a wrapped value.
  const MoveTiming huge = moveTiming(Int64Max, Int64Max, 1000);
  EXPECT_EQ(huge.hardDeadline, 1000 + MaxBudgetMillis * Milli);
  EXPECT_EQ(huge.softDeadline, 1000 + (MaxBudgetMillis / 3) * Milli);
  const MoveTiming negative = moveTiming(Int64Min, 120000, 1000);
  EXPECT_EQ(negative.hardDeadline, 1000 - MaxBudgetMillis * Milli);
  // And the sum saturates at the ends of the range.
  EXPECT_EQ(moveTiming(Int64Max, Int64Max, Int64Max).hardDeadline, Int64Max);
  EXPECT_EQ(moveTiming(Int64Min, Int64Max, Int64Min).hardDeadline, Int64Min);
}

class MoveRequestTest : public ::testing::Test {
 protected:
  // The search needs a table, as after START; a small one will do.
  void SetUp() override { ASSERT_TRUE(resizeTable(1 << 20)); }

  std::istringstream input;
  std::ostringstream output;
  FrontEnd frontEnd{input, output};
};

TEST_F(MoveRequestTest, EmptyBoardGetsTheCentreForTheSideToMove) {
  const std::int64_t before = monotonicNanos();
  requestMove(frontEnd);
  const std::int64_t after = monotonicNanos();
  const int centre = BoardSize / 2;
  EXPECT_EQ(output.str(), std::to_string(centre) + "," + std::to_string(centre) + "\n");
  const GameRecord& record = frontEnd.record;
  EXPECT_EQ(record.board[centreCell], 1);
  EXPECT_EQ(record.history, std::vector<CellIndex>{centreCell});
  EXPECT_EQ(record.sideToMove, 2);
  // Deadlines of the default settings: 5000 ms and 1666 ms after a start within the call.
  EXPECT_FALSE(searchControl.stopSearch);
  const std::int64_t start = searchControl.hardDeadline - 5000 * Milli;
  EXPECT_GE(start, before);
  EXPECT_LE(start, after);
  EXPECT_EQ(searchControl.softDeadline, start + 1666 * Milli);
}

TEST_F(MoveRequestTest, TheMoveIsRecordedForSideTwoWhenItIsToMove) {
  GameRecord& record = frontEnd.record;
  frontEnd.settings.timeout_turn = 50;
  record.board[centreCell] = 1;
  record.history.push_back(centreCell);
  record.sideToMove = 2;
  searchControl.stopSearch = true;
  requestMove(frontEnd);
  ASSERT_EQ(record.history.size(), 2u);
  const CellIndex reply = record.history[1];
  EXPECT_NE(reply, centreCell);
  EXPECT_EQ(record.board[reply], 2);
  EXPECT_EQ(record.sideToMove, 1);
  EXPECT_EQ(output.str(),
            std::to_string(reply % BoardSize) + "," + std::to_string(reply / BoardSize) + "\n");
  // The budget followed the settings: 50 ms, a third of it 16 ms.
  EXPECT_EQ(searchControl.hardDeadline - searchControl.softDeadline, (50 - 16) * Milli);
}

}  // namespace
}  // namespace vireo
