#pragma once
// Constant board geometry: the numbering of five-cell windows and the tables that lead from
// a cell to its windows, from a window to its cells, and from a cell to its neighbours.
//
// Windows are numbered by direction in blocks 0, 1, 2, 3:
//   direction 0 (horizontal, step 1):   for y, for x:  y*(N-4) + x
//   direction 1 (vertical, step N):     for x, for y:  N(N-4) + x*(N-4) + y
//   direction 2 (anti-diagonal, N-1):   lines x+y = 4 .. 2N-6 ascending, start row ascending
//   direction 3 (diagonal, N+1):        lines x-y = N-5 .. -(N-5) DESCENDING, start row ascending
// Within one direction the windows through a cell have consecutive indices, in line order,
// and window i+1 of such a run starts one step after window i.
//
// Every table is generated at compile time from these rules; geometry.cpp pins the rows
// that tell the numbering apart.
#include <array>
#include <cstdint>

#include "position/types.h"

namespace vireo {

/// First cell and step of a window.
struct WindowEntry {
  std::int16_t start;
  std::int16_t step;
};

/// The run [first, end) of windows of one direction through a cell, and the first cell of
/// window `first`. An empty run is 0, 0, NoMove.
struct WindowRun {
  std::uint16_t first;
  std::uint16_t end;
  std::uint16_t start;
};

/// The cells of the 5 x 5 square around a cell, on the board and other than the cell itself,
/// ascending; cells[24] holds the count (8 at a corner, 24 inside).
struct NeighbourRow {
  std::array<std::uint16_t, 25> cells;
  constexpr std::uint16_t count() const { return cells[24]; }
};

/// Standard rule: the windows a cell flanks (slot 8 the count: 3, 5 or 8).
struct FlankWindowRow {
  std::array<std::uint16_t, 9> windows;
  constexpr std::uint16_t count() const { return windows[8]; }
};

/// Standard rule: the flank cells of a window, before-flank first, packed (slot 2 the count).
struct WindowFlankRow {
  std::array<std::uint16_t, 3> cells;
  constexpr std::uint16_t count() const { return cells[2]; }
};

inline constexpr int FlankTableCells = StandardRule ? CellCount : 1;
inline constexpr int FlankTableWindows = StandardRule ? WindowCount : 1;

/// Windows per straight direction (0 and 1) and per diagonal direction (2 and 3).
inline constexpr int StraightWindows = BoardSize * (BoardSize - 4);
inline constexpr int DiagonalWindows = (BoardSize - 4) * (BoardSize - 4);
/// First WindowIndex of each direction's block.
inline constexpr std::array<WindowIndex, DirectionCount> DirectionFirstWindow{
    0, StraightWindows, 2 * StraightWindows, 2 * StraightWindows + DiagonalWindows};

/// Direction (0..3) of window w.
constexpr int windowDirection(WindowIndex w) {
  return w < DirectionFirstWindow[1]   ? 0
         : w < DirectionFirstWindow[2] ? 1
         : w < DirectionFirstWindow[3] ? 2
                                       : 3;
}

/// The value of a window by the number of one player's stones in it (0 to 5), when the window
/// is live for that player: none of the other player's stones inside (and, under the
/// standard rule, none of its own on the flank cells). windowValue (position/window_values.h)
/// turns a window code into this value, signed by the player; the static evaluation is the
/// weighted sum of windowValue over every window.
inline constexpr std::array<std::int16_t, 6> LineValue{0, 2, 7, 24, 48, 30000};
inline constexpr std::array<std::int16_t, DirectionCount> DirectionStep{
    1, BoardSize, BoardSize - 1, BoardSize + 1};

namespace geometry_detail {

inline constexpr int N = BoardSize;
// Column and row change of one step along each direction.
inline constexpr int StepX[DirectionCount] = {1, 0, -1, 1};
inline constexpr int StepY[DirectionCount] = {0, 1, 1, 1};

constexpr bool onBoard(int x, int y) { return x >= 0 && x < N && y >= 0 && y < N; }
constexpr WindowEntry entry(int x, int y, int direction) {
  return {std::int16_t(y * N + x), DirectionStep[direction]};
}

constexpr std::array<WindowEntry, WindowCount> makeWindowTable() {
  std::array<WindowEntry, WindowCount> table{};
  int w = 0;
  for (int y = 0; y < N; ++y)
    for (int x = 0; x <= N - 5; ++x) table[w++] = entry(x, y, 0);
  for (int x = 0; x < N; ++x)
    for (int y = 0; y <= N - 5; ++y) table[w++] = entry(x, y, 1);
  // Anti-diagonals x + y = s, the window running down-left from (s - y, y).
  for (int s = 4; s <= 2 * N - 6; ++s)
    for (int y = 0; y + 4 <= N - 1; ++y)
      if (s - y - 4 >= 0 && s - y <= N - 1) table[w++] = entry(s - y, y, 2);
  // Diagonals x - y = d in descending d, the window running down-right from (y + d, y).
  for (int d = N - 5; d >= -(N - 5); --d)
    for (int y = 0; y + 4 <= N - 1; ++y)
      if (y + d >= 0 && y + d + 4 <= N - 1) table[w++] = entry(y + d, y, 3);
  if (w != WindowCount) throw "window numbering does not cover every window";
  return table;
}

}  // namespace geometry_detail

/// Start cell and step of every window, by WindowIndex.
inline constexpr std::array<WindowEntry, WindowCount> WindowTable =
    geometry_detail::makeWindowTable();

namespace geometry_detail {

constexpr std::array<std::array<WindowRun, DirectionCount>, CellCount> makeCellWindowRanges() {
  std::array<std::array<WindowRun, DirectionCount>, CellCount> ranges{};
  for (auto& row : ranges)
    for (auto& run : row) run = {0, 0, NoMove};
  for (int w = 0; w < WindowCount; ++w) {
    const int direction = windowDirection(WindowIndex(w));
    for (int k = 0; k < 5; ++k) {
      WindowRun& run = ranges[WindowTable[w].start + k * WindowTable[w].step][direction];
      if (run.start == NoMove) {
        run = {std::uint16_t(w), std::uint16_t(w + 1), std::uint16_t(WindowTable[w].start)};
      } else {
        if (run.end != w) throw "windows through a cell are not consecutive";
        run.end = std::uint16_t(w + 1);
      }
    }
  }
  return ranges;
}

constexpr std::array<NeighbourRow, CellCount> makeNeighbourTable() {
  std::array<NeighbourRow, CellCount> table{};
  for (int c = 0; c < CellCount; ++c) {
    const int x = c % N, y = c / N;
    std::uint16_t count = 0;
    for (int ny = y - 2; ny <= y + 2; ++ny)
      for (int nx = x - 2; nx <= x + 2; ++nx)
        if (onBoard(nx, ny) && !(nx == x && ny == y))
          table[c].cells[count++] = std::uint16_t(ny * N + nx);
    table[c].cells[24] = count;
  }
  return table;
}

constexpr std::array<WindowFlankRow, FlankTableWindows> makeWindowFlanks() {
  std::array<WindowFlankRow, FlankTableWindows> table{};
  if constexpr (StandardRule) {
    for (int w = 0; w < WindowCount; ++w) {
      const int direction = windowDirection(WindowIndex(w));
      const int x = WindowTable[w].start % N, y = WindowTable[w].start / N;
      const int dx = StepX[direction], dy = StepY[direction];
      std::uint16_t count = 0;
      if (onBoard(x - dx, y - dy)) table[w].cells[count++] = std::uint16_t((y - dy) * N + x - dx);
      if (onBoard(x + 5 * dx, y + 5 * dy))
        table[w].cells[count++] = std::uint16_t((y + 5 * dy) * N + x + 5 * dx);
      table[w].cells[2] = count;
    }
  }
  return table;
}

constexpr std::array<FlankWindowRow, FlankTableCells> makeFlankWindows(
    const std::array<WindowFlankRow, FlankTableWindows>& flanks) {
  std::array<FlankWindowRow, FlankTableCells> table{};
  if constexpr (StandardRule) {
    for (int w = 0; w < WindowCount; ++w)
      for (int k = 0; k < flanks[w].count(); ++k) {
        FlankWindowRow& row = table[flanks[w].cells[k]];
        if (row.windows[8] == 8) throw "a cell flanks more than eight windows";
        row.windows[row.windows[8]++] = std::uint16_t(w);
      }
  }
  return table;
}

}  // namespace geometry_detail

/// Per cell, per direction 0..3: the run of windows containing the cell.
inline constexpr std::array<std::array<WindowRun, DirectionCount>, CellCount> CellWindowRanges =
    geometry_detail::makeCellWindowRanges();
/// Per cell: the on-board cells of its 5 x 5 square, ascending, with their count.
inline constexpr std::array<NeighbourRow, CellCount> NeighbourTable =
    geometry_detail::makeNeighbourTable();
/// Multiplier of each window in the evaluation.
inline constexpr std::array<std::int16_t, WindowCount> WindowWeight = [] {
  std::array<std::int16_t, WindowCount> weights{};
  for (auto& weight : weights) weight = 1;
  return weights;
}();
/// True when every WindowWeight is 1, so the evaluation may skip the multiplication.
inline constexpr bool UnitWindowWeights = [] {
  for (auto weight : WindowWeight)
    if (weight != 1) return false;
  return true;
}();
/// Standard build only (a single unused row in the freestyle build): flank cells per window.
inline constexpr std::array<WindowFlankRow, FlankTableWindows> WindowFlanks =
    geometry_detail::makeWindowFlanks();
/// Standard build only (a single unused row in the freestyle build): windows flanked per cell.
inline constexpr std::array<FlankWindowRow, FlankTableCells> FlankWindows =
    geometry_detail::makeFlankWindows(WindowFlanks);

}  // namespace vireo
