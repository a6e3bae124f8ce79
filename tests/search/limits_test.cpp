// Move-count limits after a failed move, with both parameter blocks.
#include <gtest/gtest.h>

#include "search/limits.h"

namespace vireo {
namespace {

/// pickEnd after one limit call on a list allowing `pickEnd` moves.
std::uint16_t limitedTo(void (*limit)(MoveList&, Value, std::int16_t, std::uint16_t), Value v,
                        std::int16_t depth, std::uint16_t rootDistance, std::uint16_t pickEnd) {
  MoveList list{};
  list.count = list.searchEnd = 300;
  list.pickEnd = pickEnd;
  limit(list, v, depth, rootDistance);
  return list.pickEnd;
}
std::uint16_t scout(Value v, std::int16_t depth, std::uint16_t rootDistance,
                    std::uint16_t pickEnd = 300) {
  return limitedTo(limitScoutMoves, v, depth, rootDistance, pickEnd);
}
std::uint16_t full(Value v, std::int16_t depth, std::uint16_t rootDistance,
                   std::uint16_t pickEnd = 300) {
  return limitedTo(limitFullMoves, v, depth, rootDistance, pickEnd);
}

TEST(MoveLimits, ScoutExamplesAtDepthFiftyDistanceThree) {
  // a = min(6, 6) = 6, b = min(0, 16) = 0.
  for (Value v : {0, 1, 100, 28999}) EXPECT_EQ(scout(v, 50, 3), 6) << v;
  for (Value v : {-1, -9, -100, -28999}) EXPECT_EQ(scout(v, 50, 3), 7) << v;
  EXPECT_EQ(scout(0, 59, 3), 6);  // depth 59 is still five whole plies
}

TEST(MoveLimits, FullExamplesAtDepthNinetyDistanceTwo) {
  // a = min(8, 15) = 8, b = min(16, 20) = 16, divisor 12: the margin spans -192 .. 191.
  const struct {
    Value v;
    std::uint16_t n;
  } cases[] = {
      {100, 16},
      {-100, 33},
      {0, 24},
      {11, 24},
      {12, 23},
      {191, 9},
      {192, 8},
      {28999, 8},
      {-1, 25},
      {-12, 25},
      {-13, 26},
      {-192, 40},
      {-193, 41},
      {-28999, 41},
  };
  for (const auto& c : cases) EXPECT_EQ(full(c.v, 90, 2), c.n) << c.v;
}

TEST(MoveLimits, ScoutMarginWhereItIsNotZero) {
  // depth 200 (d = 20, base 39, margin 20), distance 20 (base 28, margin 2): a = 28, b = 2,
  // divisor 9: the margin spans -18 .. 17.
  EXPECT_EQ(scout(17, 200, 20), 28 + 2 - 1);
  EXPECT_EQ(scout(18, 200, 20), 28);
  EXPECT_EQ(scout(0, 200, 20), 30);
  EXPECT_EQ(scout(-18, 200, 20), 28 + 2 + 1 + 1);
  EXPECT_EQ(scout(-19, 200, 20), 28 + 4 + 1);
}

TEST(MoveLimits, AFailedWinKeepsAHandfulAndAFailedLossKeepsAll) {
  for (Value v : {29000, 29950, 30000}) {
    EXPECT_EQ(scout(v, 90, 2), 4);
    EXPECT_EQ(full(v, 90, 2), 11);
  }
  for (Value v : {-29000, -29990, -31000}) {
    EXPECT_EQ(scout(v, 90, 2), 300);
    EXPECT_EQ(full(v, 90, 2), 300);
  }
}

TEST(MoveLimits, TheLimitNeverGrows) {
  EXPECT_EQ(full(100, 90, 2, 10), 10);
  EXPECT_EQ(full(-28999, 90, 2, 41), 41);
  EXPECT_EQ(full(-28999, 90, 2, 42), 41);
  EXPECT_EQ(scout(30000, 90, 2, 3), 3);
}

TEST(MoveLimits, ALimitBelowTheMovesTriedEndsTheLoop) {
  MoveList list{};
  list.count = list.searchEnd = list.pickEnd = 40;
  list.cursor = 6;  // six moves tried
  limitScoutMoves(list, 29500, 90, 2);
  EXPECT_EQ(list.pickEnd, 4);
  EXPECT_EQ(remainingMoves(list), 0);
}

TEST(MoveLimits, DistancesAndDepthsBeyondTheTablesUseTheirEnds) {
  // Distance 99: base 829, margin 47 (full). Depth 90: base 15, margin 20, so a = 15, b = 20.
  const std::uint16_t at99 = full(100, 90, 99);
  EXPECT_EQ(at99, 15 + 20 - 8);
  for (std::uint16_t r : {100, 101, 250, 1000, 65535}) {
    EXPECT_EQ(full(100, 90, r), at99) << r;
    EXPECT_EQ(scout(-50, 90, r), scout(-50, 90, 99)) << r;
  }
  // Depth index 99 and beyond use the last entries; negative depths the first.
  EXPECT_EQ(full(-28000, 995, 0), full(-28000, 1500, 0));
  EXPECT_EQ(full(-28000, 32767, 0), full(-28000, 990, 0));
  EXPECT_EQ(scout(-28000, -15, 50), scout(-28000, 0, 50));
  // Full, depth 0 (base 8, margin 5), distance 50 (base 226, margin 31): a = 8, b = 5.
  EXPECT_EQ(full(-28000, -25, 50), 8 + 10 + 1);
}

TEST(MoveLimits, ParameterBlocksHoldTheirEntries) {
  for (const LimitTable* table : {&ScoutLimitTable, &FullLimitTable}) {
    for (const auto* row : {&table->baseByDepth,
                            &table->baseByDistance,
                            &table->marginByDepth,
                            &table->marginByDistance})
      for (int i = 1; i < LimitTableSize; ++i) ASSERT_LE((*row)[i - 1], (*row)[i]) << i;
  }
  EXPECT_EQ(ScoutLimitTable.winLimit, 4);
  EXPECT_EQ(ScoutLimitTable.divisor, 9);
  EXPECT_EQ(ScoutLimitTable.baseByDepth[99], 659);
  EXPECT_EQ(ScoutLimitTable.baseByDistance[99], 433);
  EXPECT_EQ(ScoutLimitTable.marginByDepth[99], 44);
  EXPECT_EQ(ScoutLimitTable.marginByDistance[99], 13);
  EXPECT_EQ(ScoutLimitTable.marginByDistance[6], 0);
  EXPECT_EQ(ScoutLimitTable.marginByDistance[7], 1);
  EXPECT_EQ(FullLimitTable.winLimit, 11);
  EXPECT_EQ(FullLimitTable.divisor, 12);
  EXPECT_EQ(FullLimitTable.baseByDepth[99], 798);
  EXPECT_EQ(FullLimitTable.baseByDistance[99], 829);
  EXPECT_EQ(FullLimitTable.marginByDepth[99], 518);
  EXPECT_EQ(FullLimitTable.marginByDistance[99], 47);
}

}  // namespace
}  // namespace vireo
