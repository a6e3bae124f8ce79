// The move request: its limits from the settings, and the move request itself.
#include <gtest/gtest.h>

#include <sstream>

#include "protocol/front_end.h"
#include "protocol/move_request.h"
#include "limits_seen.h"
#include "search/control.h"
#include "search/search.h"
#include "hashing/transposition.h"

namespace vireo {
namespace {

constexpr std::int64_t Milli = 1000000;

TEST(MoveRequestLimits, FollowTheSettings) {
  std::istringstream input;
  std::ostringstream output;
  FrontEnd frontEnd{input, output};
  LimitsSeen seen;
  frontEnd.observer = &seen;
  // The defaults: 5000 ms, a third 1666 ms; the observer goes with them.
  SearchLimits limits = moveLimits(frontEnd, 1000);
  EXPECT_EQ(limits.budget, 5000);
  EXPECT_EQ(limits.hardDeadline, 1000 + 5000 * Milli);
  EXPECT_EQ(limits.softDeadline, 1000 + 1666 * Milli);
  EXPECT_TRUE(limits.useClock);
  EXPECT_EQ(limits.maxDepth, LastIterationDepth);
  EXPECT_EQ(limits.observer, &seen);
  frontEnd.settings.time_left = 999;
  limits = moveLimits(frontEnd, 0);
  EXPECT_EQ(limits.budget, 49);
  EXPECT_EQ(limits.softDeadline, 16 * Milli);
}

class MoveRequestTest : public ::testing::Test {
 protected:
  // The search needs a table, as after START; a small one will do.
  void SetUp() override {
    ASSERT_TRUE(resizeTable(1 << 20));
    frontEnd.observer = &seen;
  }

  std::istringstream input;
  std::ostringstream output;
  FrontEnd frontEnd{input, output};
  LimitsSeen seen;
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
  ASSERT_EQ(seen.searches, 1);
  const std::int64_t start = seen.limits.hardDeadline - 5000 * Milli;
  EXPECT_GE(start, before);
  EXPECT_LE(start, after);
  EXPECT_EQ(seen.limits.softDeadline, start + 1666 * Milli);
  // The search's limits end with it.
  EXPECT_EQ(searchControl.limits, &IdleLimits);
}

TEST_F(MoveRequestTest, TheMoveIsRecordedForSideTwoWhenItIsToMove) {
  GameRecord& record = frontEnd.record;
  frontEnd.settings.timeout_turn = 50;
  record.board[centreCell] = 1;
  record.history.push_back(centreCell);
  record.sideToMove = 2;
  searchControl.stopSearch = true;  // left from an earlier search: the search clears it
  requestMove(frontEnd);
  ASSERT_EQ(record.history.size(), 2u);
  const CellIndex reply = record.history[1];
  EXPECT_NE(reply, centreCell);
  EXPECT_EQ(record.board[reply], 2);
  EXPECT_EQ(record.sideToMove, 1);
  EXPECT_EQ(output.str(),
            std::to_string(reply % BoardSize) + "," + std::to_string(reply / BoardSize) + "\n");
  // The budget followed the settings: 50 ms, a third of it 16 ms.
  EXPECT_EQ(seen.limits.hardDeadline - seen.limits.softDeadline, (50 - 16) * Milli);
}

}  // namespace
}  // namespace vireo
