// Compile-time pins of the geometry tables: the rows that tell the window numbering apart.
// The tables themselves are generated in geometry.h.
#include "position/geometry.h"

namespace vireo {
namespace {

constexpr int N = BoardSize;

// Checks the packed start cell as well as the step, because neighbouring windows of one direction
// share the step and differ only in where they start.
constexpr bool windowIs(int w, int x, int y, int step) {
  return WindowTable[w].start == y * N + x && WindowTable[w].step == step;
}

constexpr bool runIs(int cell, int direction, int first, int end, int start) {
  const WindowRun& run = CellWindowRanges[cell][direction];
  return run.first == first && run.end == end && run.start == start;
}

// Window numbering.
static_assert(windowIs(0, 0, 0, 1));
static_assert(windowIs(StraightWindows, 0, 0, N));
// The vertical block runs down a column before moving right, so the second entry starts at row 1
// of column 0.
static_assert(windowIs(StraightWindows + 1, 0, 1, N));
static_assert(windowIs(DirectionFirstWindow[2], 4, 0, N - 1));
// The line x+y = 4 holds a single window, so the next index already belongs to x+y = 5, whose two
// windows start at (5,0) and (4,1).
static_assert(windowIs(DirectionFirstWindow[2] + 1, 5, 0, N - 1));
static_assert(windowIs(DirectionFirstWindow[2] + 2, 4, 1, N - 1));
static_assert(windowIs(DirectionFirstWindow[3], N - 5, 0, N + 1));
// Going from x-y = N-5 to N-6 pins the descending line order; an ascending order would begin at
// the other end of the block.
static_assert(windowIs(DirectionFirstWindow[3] + 1, N - 6, 0, N + 1));
static_assert(windowIs(DirectionFirstWindow[3] + 2, N - 5, 1, N + 1));
static_assert(windowIs(WindowCount - 1, 0, N - 5, N + 1));

// Runs of windows through a cell.
static_assert(N != 20 || (DirectionFirstWindow[2] == 640 && DirectionFirstWindow[3] == 896));
static_assert(N != 20 || (runIs(0, 0, 0, 1, 0) && runIs(0, 1, 320, 321, 0) &&
                          runIs(0, 2, 0, 0, NoMove) && runIs(0, 3, 1016, 1017, 0)));
static_assert(N != 20 || (runIs(21, 0, 16, 18, 20) && runIs(21, 1, 336, 338, 1) &&
                          runIs(21, 2, 0, 0, NoMove) && runIs(21, 3, 1016, 1018, 0)));
static_assert(N != 20 || (runIs(210, 0, 166, 171, 206) && runIs(210, 1, 486, 491, 130) &&
                          runIs(210, 2, 781, 786, 134) && runIs(210, 3, 1022, 1027, 126)));
static_assert(N != 20 || (runIs(399, 0, 319, 320, 395) && runIs(399, 1, 639, 640, 319) &&
                          runIs(399, 2, 0, 0, NoMove) && runIs(399, 3, 1031, 1032, 315)));
static_assert(N != 15 || (DirectionFirstWindow[2] == 330 && DirectionFirstWindow[3] == 451));
static_assert(N != 15 || (runIs(0, 0, 0, 1, 0) && runIs(0, 1, 165, 166, 0) &&
                          runIs(0, 2, 0, 0, NoMove) && runIs(0, 3, 506, 507, 0)));
static_assert(N != 15 || (runIs(112, 0, 80, 85, 108) && runIs(112, 1, 245, 250, 52) &&
                          runIs(112, 2, 388, 393, 56) && runIs(112, 3, 509, 514, 48)));
static_assert(N != 15 || (runIs(224, 0, 164, 165, 220) && runIs(224, 1, 329, 330, 164) &&
                          runIs(224, 2, 0, 0, NoMove) && runIs(224, 3, 516, 517, 160)));

// Neighbours of a corner and of the centre.
static_assert(NeighbourTable[0].count() == 8 && NeighbourTable[0].cells[7] == 2 * N + 2);
static_assert(NeighbourTable[centreCell].count() == 24);

// Flank tables of the standard build.
constexpr bool flankedBy(int cell, std::array<int, 8> windows, int count) {
  if (FlankWindows[cell].count() != count) return false;
  for (int k = 0; k < count; ++k)
    if (FlankWindows[cell].windows[k] != windows[k]) return false;
  return true;
}
constexpr bool flanksOf(int w, int before, int after, int count) {
  return WindowFlanks[w].cells[0] == before && WindowFlanks[w].cells[1] == after &&
         WindowFlanks[w].count() == count;
}
static_assert(!StandardRule ||
              (flankedBy(0, {1, 166, 507}, 3) && flankedBy(5, {0, 6, 221, 332, 467}, 5) &&
               flankedBy(112, {79, 85, 244, 250, 387, 393, 508, 514}, 8)));
static_assert(!StandardRule ||
              (flanksOf(0, 5, 0, 1) && flanksOf(1, 0, 6, 2) && flanksOf(10, 9, 0, 1)));
static_assert(!StandardRule || (WindowFlanks[330].count() == 0 && WindowFlanks[450].count() == 0 &&
                                WindowFlanks[451].count() == 0 && WindowFlanks[571].count() == 0));

}  // namespace
}  // namespace vireo
