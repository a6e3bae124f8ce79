// The limits of a search, built once for every caller: the move budget and its deadlines,
// fixed depths and the other kinds; and the decoding of decided values into the plies and
// moves to the end.
#include <gtest/gtest.h>

#include <limits>

#include "search/control.h"
#include "search/search.h"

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

TEST(SearchLimits, BudgetAndDeadlines) {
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
    const SearchLimits t = SearchLimits::forMove(c.timeoutTurn, c.timeLeft, start);
    EXPECT_EQ(t.budget, c.budget);
    EXPECT_EQ(t.hardDeadline, start + c.budget * Milli);
    EXPECT_EQ(t.softDeadline, start + c.softMillis * Milli);
  }
}

TEST(SearchLimits, ZeroBudgetPutsBothDeadlinesAtTheStart) {
  const SearchLimits t = SearchLimits::forMove(5000, 0, 77);
  EXPECT_EQ(t.hardDeadline, 77);
  EXPECT_EQ(t.softDeadline, 77);
}

TEST(SearchLimits, ExtremeSettingsDoNotOverflow) {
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
        const SearchLimits t = SearchLimits::forMove(turn, left, start);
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
  const SearchLimits huge = SearchLimits::forMove(Int64Max, Int64Max, 1000);
  EXPECT_EQ(huge.hardDeadline, 1000 + MaxBudgetMillis * Milli);
  EXPECT_EQ(huge.softDeadline, 1000 + (MaxBudgetMillis / 3) * Milli);
  const SearchLimits negative = SearchLimits::forMove(Int64Min, 120000, 1000);
  EXPECT_EQ(negative.hardDeadline, 1000 - MaxBudgetMillis * Milli);
  // And the sum saturates at the ends of the range.
  EXPECT_EQ(SearchLimits::forMove(Int64Max, Int64Max, Int64Max).hardDeadline, Int64Max);
  EXPECT_EQ(SearchLimits::forMove(Int64Min, Int64Max, Int64Min).hardDeadline, Int64Min);
}

TEST(SearchLimits, TheOtherKinds) {
  const SearchLimits timed = SearchLimits::forBudget(300, 5);
  EXPECT_EQ(timed.hardDeadline, 5 + 300 * Milli);
  EXPECT_EQ(timed.softDeadline, 5 + 100 * Milli);
  EXPECT_TRUE(timed.useClock);
  // As a move with time_left that does not bind.
  const SearchLimits move = SearchLimits::forMove(300, Int64Max, 5);
  EXPECT_EQ(move.hardDeadline, timed.hardDeadline);
  EXPECT_EQ(move.softDeadline, timed.softDeadline);
  for (const SearchLimits& unclocked :
       {SearchLimits::toDepth(70), SearchLimits::untilDecided(), SearchLimits::answersOnly()}) {
    EXPECT_FALSE(unclocked.useClock);
    EXPECT_EQ(unclocked.observer, nullptr);
  }
  EXPECT_EQ(SearchLimits::toDepth(70).maxDepth, 70);
  // The first iteration always runs.
  EXPECT_EQ(SearchLimits::toDepth(10).maxDepth, FirstIterationDepth);
  EXPECT_EQ(SearchLimits::untilDecided().maxDepth, LastIterationDepth);
  EXPECT_LT(SearchLimits::answersOnly().maxDepth, FirstIterationDepth);
}

TEST(PliesToEnd, DecodesWinAndLossValuesModulo256) {
  struct Case {
    Value value;
    std::size_t stones;
    int plies, moves;
  };
  const Case cases[] = {
      {winValue(12), 10, 1, 1},    // the side to move completes five with its next stone
      {lossValue(13), 10, 2, -1},  // the other side completes it with its first reply
      {winValue(16), 10, 5, 3},
      {lossValue(17), 10, 6, -3},
      {winValue(260), 250, 9, 5},  // past ply 255 the values wrap, the plies do not
      {lossValue(258), 250, 7, -3},
      {winValue(300), 290, 9, 5},  // roots past ply 255 too
      {100, 10, 0, 0},             // undecided: no moves
      {-28999, 10, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.value << " at " << c.stones);
    if (isDecided(c.value)) {
      EXPECT_EQ(pliesToEnd(c.value, c.stones), c.plies);
    }
    EXPECT_EQ(movesToEnd(c.value, c.stones), c.moves);
  }
}

}  // namespace
}  // namespace vireo
