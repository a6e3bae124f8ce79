#pragma once
// The cells on a cell's four lines within 4 steps: where the four-threat search looks for
// the attacker's next four after the previous one.
#include <array>
#include <cstdint>

#include "position/types.h"

namespace vireo {

/// Reach of a row along each line, in cells.
inline constexpr int LineReach = 4;
/// Most cells in a row: four lines, LineReach cells on each side.
inline constexpr int LineNeighbourMax = DirectionCount * 2 * LineReach;

/// Per cell: the cells on its row, column and both diagonals within LineReach steps, the
/// cell itself excluded, ascending; cells[32] the count (12 at a corner, 32 well inside). The
/// slots from the count up to 32 repeat the first cell, so that a test whether any cell of the
/// row has some property may read whole blocks of eight.
struct LineNeighbourRow {
  std::array<std::uint16_t, LineNeighbourMax + 1> cells;
  constexpr std::uint16_t count() const { return cells[LineNeighbourMax]; }
};

namespace detail {

constexpr std::array<LineNeighbourRow, CellCount> buildLineNeighbours() {
  // Column and row steps of the four lines: horizontal, vertical, anti-diagonal, diagonal.
  constexpr int dx[DirectionCount] = {1, 0, -1, 1};
  constexpr int dy[DirectionCount] = {0, 1, 1, 1};
  std::array<LineNeighbourRow, CellCount> rows{};
  for (int cell = 0; cell < CellCount; ++cell) {
    const int x = cell % BoardSize, y = cell / BoardSize;
    LineNeighbourRow& row = rows[cell];
    int count = 0;
    for (int d = 0; d < DirectionCount; ++d)
      for (int k = -LineReach; k <= LineReach; ++k) {
        const int nx = x + k * dx[d], ny = y + k * dy[d];
        if (k == 0 || nx < 0 || nx >= BoardSize || ny < 0 || ny >= BoardSize) continue;
        row.cells[count++] = std::uint16_t(ny * BoardSize + nx);
      }
    // Ascending: insertion sort (the lines meet only in the cell itself, so no duplicates).
    for (int i = 1; i < count; ++i)
      for (int j = i; j > 0 && row.cells[j - 1] > row.cells[j]; --j) {
        const std::uint16_t t = row.cells[j];
        row.cells[j] = row.cells[j - 1];
        row.cells[j - 1] = t;
      }
    for (int i = count; i < LineNeighbourMax; ++i) row.cells[i] = row.cells[0];
    row.cells[LineNeighbourMax] = std::uint16_t(count);
  }
  return rows;
}

}  // namespace detail

inline constexpr std::array<LineNeighbourRow, CellCount> LineNeighbours = detail::buildLineNeighbours();

static_assert(LineNeighbours[0].count() == 12);
static_assert(LineNeighbours[1].count() == 14);
static_assert(LineNeighbours[4 * BoardSize + 4].count() == 32);
static_assert(LineNeighbours[CellCount - 1].count() == 12);

}  // namespace vireo
