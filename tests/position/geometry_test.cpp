// Board geometry: window numbering, the runs of windows through each cell, neighbours and
// (standard rule) flank cells, for the build's board size.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "board_helpers.h"
#include "position/geometry.h"

namespace vireo::test {
namespace {

// One expected window: its number, the column and row of its start cell, and the cell-index
// distance between its successive cells.
struct WindowRow {
  int window, x, y, step;
};

TEST(WindowNumbering, TellingRows) {
  const std::vector<WindowRow> rows20 = {{0, 0, 0, 1},
                                         {320, 0, 0, 20},
                                         {321, 0, 1, 20},
                                         {640, 4, 0, 19},
                                         {641, 5, 0, 19},
                                         {642, 4, 1, 19},
                                         {896, 15, 0, 21},
                                         {897, 14, 0, 21},
                                         {898, 15, 1, 21},
                                         {1151, 0, 15, 21}};
  const std::vector<WindowRow> rows15 = {{0, 0, 0, 1},
                                         {165, 0, 0, 15},
                                         {166, 0, 1, 15},
                                         {330, 4, 0, 14},
                                         {331, 5, 0, 14},
                                         {332, 4, 1, 14},
                                         {451, 10, 0, 16},
                                         {452, 9, 0, 16},
                                         {453, 10, 1, 16},
                                         {571, 0, 10, 16}};
  for (const WindowRow& row : N == 20 ? rows20 : rows15) {
    SCOPED_TRACE(row.window);
    EXPECT_EQ(WindowTable[row.window].start, cellAt(row.x, row.y));
    EXPECT_EQ(WindowTable[row.window].step, row.step);
  }
  EXPECT_EQ(WindowCount, N == 20 ? 1152 : 572);
  EXPECT_EQ(
      DirectionStep,
      (std::array<std::int16_t, 4>{1, std::int16_t(N), std::int16_t(N - 1), std::int16_t(N + 1)}));
}

// Every window lies on the board along its line, no window appears twice, and each
// direction block is ordered by line, then by start row.
TEST(WindowNumbering, CoversEveryWindowOnceInLineOrder) {
  const int dx[4] = {1, 0, -1, 1}, dy[4] = {0, 1, 1, 1};
  std::set<std::pair<int, int>> seen;
  for (int w = 0; w < WindowCount; ++w) {
    const int d = windowDirection(WindowIndex(w));
    const int x = WindowTable[w].start % N, y = WindowTable[w].start / N;
    ASSERT_EQ(WindowTable[w].step, DirectionStep[d]) << w;
    ASSERT_TRUE(x + 4 * dx[d] >= 0 && x + 4 * dx[d] < N && y + 4 * dy[d] < N) << w;
    ASSERT_TRUE(seen.insert({WindowTable[w].start, d}).second) << w;
    if (w + 1 < WindowCount && windowDirection(WindowIndex(w + 1)) == d) {
      const int nx = WindowTable[w + 1].start % N, ny = WindowTable[w + 1].start / N;
      // The line key grows (direction 3: x - y falls), and within a line the start row grows.
      const int key[4] = {y, x, x + y, y - x}, nextKey[4] = {ny, nx, nx + ny, ny - nx};
      ASSERT_TRUE(nextKey[d] > key[d] ||
                  (nextKey[d] == key[d] && ny == y + (d == 0 ? 0 : 1) && (d != 0 || nx == x + 1)))
          << w;
    }
  }
}

// runs[d] is {first, end, start} for direction d, with end one past the last window: {16, 18, 20}
// means windows 16 and 17, the first of them starting at cell 20.
struct RangeRow {
  int cell;
  std::array<std::array<int, 3>, 4> runs;
};

TEST(CellWindowRanges, TellingRows) {
  // Cell 210 is (10, 10). Row 10 owns windows 160 to 175, and those starting at x = 6 to 10
  // contain the cell, which gives first 166, end 171 and start cell 206.
  const std::vector<RangeRow> rows20 = {
      {0, {{{0, 1, 0}, {320, 321, 0}, {0, 0, NoMove}, {1016, 1017, 0}}}},
      {21, {{{16, 18, 20}, {336, 338, 1}, {0, 0, NoMove}, {1016, 1018, 0}}}},
      {210, {{{166, 171, 206}, {486, 491, 130}, {781, 786, 134}, {1022, 1027, 126}}}},
      {399, {{{319, 320, 395}, {639, 640, 319}, {0, 0, NoMove}, {1031, 1032, 315}}}}};
  const std::vector<RangeRow> rows15 = {
      {0, {{{0, 1, 0}, {165, 166, 0}, {0, 0, NoMove}, {506, 507, 0}}}},
      {112, {{{80, 85, 108}, {245, 250, 52}, {388, 393, 56}, {509, 514, 48}}}},
      {224, {{{164, 165, 220}, {329, 330, 164}, {0, 0, NoMove}, {516, 517, 160}}}}};
  for (const RangeRow& row : N == 20 ? rows20 : rows15)
    for (int d = 0; d < 4; ++d) {
      SCOPED_TRACE(testing::Message() << "cell " << row.cell << " direction " << d);
      const WindowRun& run = CellWindowRanges[row.cell][d];
      EXPECT_EQ(run.first, row.runs[d][0]);
      EXPECT_EQ(run.end, row.runs[d][1]);
      EXPECT_EQ(run.start, row.runs[d][2]);
    }
}

// The run of each cell and direction is exactly the set of windows containing the cell, and
// the cells of the run follow each other one step apart.
TEST(CellWindowRanges, RunsAreTheWindowsContainingTheCell) {
  std::vector<std::vector<std::vector<int>>> containing(CellCount,
                                                        std::vector<std::vector<int>>(4));
  for (int w = 0; w < WindowCount; ++w)
    for (int k = 0; k < 5; ++k)
      containing[WindowTable[w].start + k * WindowTable[w].step][windowDirection(WindowIndex(w))]
          .push_back(w);
  for (int c = 0; c < CellCount; ++c)
    for (int d = 0; d < 4; ++d) {
      const WindowRun& run = CellWindowRanges[c][d];
      const auto& windows = containing[c][d];
      if (windows.empty()) {
        EXPECT_TRUE(run.first == 0 && run.end == 0 && run.start == NoMove) << c << " " << d;
        continue;
      }
      ASSERT_EQ(run.first, windows.front()) << c << " " << d;
      ASSERT_EQ(run.end, windows.back() + 1) << c << " " << d;
      ASSERT_EQ(int(windows.size()), run.end - run.first) << c << " " << d;
      ASSERT_EQ(run.start, WindowTable[run.first].start);
      for (int w = run.first + 1; w < run.end; ++w)
        ASSERT_EQ(WindowTable[w].start, WindowTable[w - 1].start + DirectionStep[d])
            << c << " " << d;
    }
}

TEST(CellWindowRanges, EdgeCases) {
  auto length = [](int x, int y, int d) {
    const WindowRun& run = CellWindowRanges[cellAt(x, y)][d];
    return run.end - run.first;
  };
  // Corners: three runs of one window, the remaining diagonal empty.
  EXPECT_EQ((std::array{length(0, 0, 0), length(0, 0, 1), length(0, 0, 2), length(0, 0, 3)}),
            (std::array{1, 1, 0, 1}));
  EXPECT_EQ(
      (std::array{
          length(N - 1, 0, 0), length(N - 1, 0, 1), length(N - 1, 0, 2), length(N - 1, 0, 3)}),
      (std::array{1, 1, 1, 0}));
  EXPECT_EQ(CellWindowRanges[N - 1][3].start, NoMove);
  // (4,0): one anti-diagonal window (4,0)..(0,4) and one diagonal window (4,0)..(8,4).
  EXPECT_EQ(length(4, 0, 2), 1);
  EXPECT_EQ(length(4, 0, 3), 1);
  EXPECT_EQ(CellWindowRanges[cellAt(4, 0)][2].start, cellAt(4, 0));
  EXPECT_EQ(CellWindowRanges[cellAt(4, 0)][3].start, cellAt(4, 0));
  for (int d = 0; d < 4; ++d) EXPECT_EQ(length(N / 2, N / 2, d), 5) << d;
  // Empty diagonal runs exactly where the diagonal holds fewer than five cells.
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      EXPECT_EQ(length(x, y, 2) == 0, x + y < 4 || x + y > 2 * N - 6) << x << "," << y;
      EXPECT_EQ(length(x, y, 3) == 0, std::abs(x - y) > N - 5) << x << "," << y;
    }
}

TEST(NeighbourTable, SquaresOfFiveAroundEachCell) {
  const NeighbourRow& corner = NeighbourTable[0];
  EXPECT_EQ(corner.count(), 8);
  EXPECT_EQ(std::vector<int>(corner.cells.begin(), corner.cells.begin() + 8),
            (std::vector<int>{1, 2, N, N + 1, N + 2, 2 * N, 2 * N + 1, 2 * N + 2}));
  for (int c = 0; c < CellCount; ++c) {
    std::vector<int> expected;
    for (int o = 0; o < CellCount; ++o)
      if (o != c && std::abs(o % N - c % N) <= 2 && std::abs(o / N - c / N) <= 2)
        expected.push_back(o);
    const NeighbourRow& row = NeighbourTable[c];
    ASSERT_EQ(row.count(), expected.size()) << c;
    ASSERT_EQ(std::vector<int>(row.cells.begin(), row.cells.begin() + row.count()), expected) << c;
    for (int k = row.count(); k < 24; ++k) ASSERT_EQ(row.cells[k], 0) << c;
  }
  EXPECT_EQ(NeighbourTable[centreCell].count(), 24);
}

TEST(EvaluationConstants, Values) {
  EXPECT_EQ(LineValue, (std::array<std::int16_t, 6>{0, 2, 7, 24, 48, 30000}));
  EXPECT_TRUE(
      std::all_of(WindowWeight.begin(), WindowWeight.end(), [](std::int16_t w) { return w == 1; }));
}

// Copies just the first count() entries, so the unused tail of the row never reaches a comparison.
std::vector<int> flankWindowsOf(int cell) {
  const FlankWindowRow& row = FlankWindows[cell];
  return std::vector<int>(row.windows.begin(), row.windows.begin() + row.count());
}

TEST(FlankTables, TellingRows) {
  // GTEST_SKIP returns from the test, so the numbers below, which are those of the 15 x 15 board,
  // are not compared under another rule.
  if constexpr (!StandardRule) GTEST_SKIP() << "flank tables exist under the standard rule only";
  EXPECT_EQ(flankWindowsOf(0), (std::vector<int>{1, 166, 507}));
  // Cell 5 is (5, 0): it ends window 0 from behind, precedes window 6 in its row and 221 in its
  // column, and lies just before the diagonal windows starting at (4, 1) and (6, 1).
  EXPECT_EQ(flankWindowsOf(5), (std::vector<int>{0, 6, 221, 332, 467}));
  EXPECT_EQ(flankWindowsOf(112), (std::vector<int>{79, 85, 244, 250, 387, 393, 508, 514}));
  // The third value is the number of flank cells. Window 0 begins at the edge and has only cell 5,
  // so its second 0 is filler, whereas the 0 of window 1 is the real cell 0.
  EXPECT_EQ(WindowFlanks[0].cells, (std::array<std::uint16_t, 3>{5, 0, 1}));
  EXPECT_EQ(WindowFlanks[1].cells, (std::array<std::uint16_t, 3>{0, 6, 2}));
  EXPECT_EQ(WindowFlanks[10].cells, (std::array<std::uint16_t, 3>{9, 0, 1}));
}

// A window has no flank cell when both its end cells lie on the edge its line leaves (the
// four corner diagonals), one when only one end does, two otherwise; and a cell lists
// exactly the windows it flanks, ascending.
TEST(FlankTables, FlankCellsFollowTheEdges) {
  if constexpr (!StandardRule) GTEST_SKIP() << "flank tables exist under the standard rule only";
  const int dx[4] = {1, 0, -1, 1}, dy[4] = {0, 1, 1, 1};
  auto onBoard = [](int x, int y) { return x >= 0 && x < N && y >= 0 && y < N; };
  std::vector<std::vector<int>> flanked(CellCount);
  std::vector<int> withoutFlanks;
  for (int w = 0; w < WindowCount; ++w) {
    const int d = windowDirection(WindowIndex(w));
    const int x = WindowTable[w].start % N, y = WindowTable[w].start / N;
    std::vector<int> cells;
    if (onBoard(x - dx[d], y - dy[d])) cells.push_back(cellAt(x - dx[d], y - dy[d]));
    if (onBoard(x + 5 * dx[d], y + 5 * dy[d]))
      cells.push_back(cellAt(x + 5 * dx[d], y + 5 * dy[d]));
    const WindowFlankRow& row = WindowFlanks[w];
    ASSERT_EQ(row.count(), cells.size()) << w;
    for (size_t k = 0; k < 2; ++k) ASSERT_EQ(row.cells[k], k < cells.size() ? cells[k] : 0) << w;
    for (int c : cells) flanked[c].push_back(w);
    if (cells.empty()) withoutFlanks.push_back(w);
  }
  EXPECT_EQ(withoutFlanks, (std::vector<int>{330, 450, 451, 571}));
  for (int c = 0; c < CellCount; ++c) {
    ASSERT_EQ(flankWindowsOf(c), flanked[c]) << c;
    ASSERT_TRUE(flanked[c].size() == 3 || flanked[c].size() == 5 || flanked[c].size() == 8) << c;
  }
}

}  // namespace
}  // namespace vireo::test
