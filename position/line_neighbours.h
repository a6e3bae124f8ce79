#pragma once
// The cells on a cell's four lines within a few steps: where the four-threat search looks
// for the attacker's next four after the previous one (4 steps), and the cells whose gains a
// stone may change.
#include <array>
#include <cstdint>

#include "position/types.h"

namespace vireo {

/// Per cell: the cells on its row, column and both diagonals within `Reach` steps, the cell
/// itself excluded, as a set.
template <int Reach>
inline constexpr std::array<CellBits, CellCount> LineNeighbourSetsWithin = [] {
  // Column and row steps of the four lines: horizontal, vertical, anti-diagonal, diagonal.
  constexpr int dx[DirectionCount] = {1, 0, -1, 1};
  constexpr int dy[DirectionCount] = {0, 1, 1, 1};
  std::array<CellBits, CellCount> sets{};
  for (int cell = 0; cell < CellCount; ++cell) {
    const int x = cell % BoardSize, y = cell / BoardSize;
    for (int d = 0; d < DirectionCount; ++d)
      for (int k = -Reach; k <= Reach; ++k) {
        const int nx = x + k * dx[d], ny = y + k * dy[d];
        if (k != 0 && nx >= 0 && nx < BoardSize && ny >= 0 && ny < BoardSize)
          addCell(sets[cell], ny * BoardSize + nx);
      }
  }
  return sets;
}();

/// Reach along each line, in cells.
inline constexpr int LineReach = 4;

/// Per cell: the cells within LineReach steps on its four lines (12 cells at a corner, 32
/// well inside).
inline constexpr const std::array<CellBits, CellCount>& LineNeighbourSets =
    LineNeighbourSetsWithin<LineReach>;

static_assert(cellsIn(LineNeighbourSets[0]) == 12);
static_assert(cellsIn(LineNeighbourSets[1]) == 14);
static_assert(cellsIn(LineNeighbourSets[4 * BoardSize + 4]) == 32);
static_assert(cellsIn(LineNeighbourSets[CellCount - 1]) == 12);

}  // namespace vireo
