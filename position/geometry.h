#pragma once
// Constant board geometry: the numbering of five-cell windows and the tables that lead from
// a cell to its windows, from a window to its cells, and from a cell to its neighbours.
//
// Windows are numbered by direction in blocks 0, 1, 2, 3:
//   direction 0 (horizontal, step 1):      for y, for x:       y*(N-4) + x
//   direction 1 (vertical, step N):        for x, for y:       N(N-4) + x*(N-4) + y
//   direction 2 (anti-diagonal, step N-1): lines x+y = 4 .. 2N-6 ascending, start row ascending
//   direction 3 (diagonal, step N+1):      lines x-y = N-5 .. -(N-5) DESCENDING, start row ascending
// Within one direction the windows through a cell have consecutive indices, in line order.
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

extern const std::array<WindowEntry, WindowCount> WindowTable;
extern const std::array<std::array<WindowRun, DirectionCount>, CellCount> CellWindowRanges;
extern const std::array<NeighbourRow, CellCount> NeighbourTable;
extern const std::array<std::int16_t, WindowCount> WindowWeight;
inline constexpr std::array<std::int16_t, 6> LineValue{0, 2, 7, 24, 48, 30000};
inline constexpr std::array<std::int16_t, DirectionCount> DirectionStep{
    1, BoardSize, BoardSize - 1, BoardSize + 1};
/// Standard build only (a single unused row in the freestyle build).
extern const std::array<FlankWindowRow, FlankTableCells> FlankWindows;
extern const std::array<WindowFlankRow, FlankTableWindows> WindowFlanks;

}  // namespace vireo
