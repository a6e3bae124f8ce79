#pragma once
// The cells on a cell's four lines within a few steps: where the four-threat search looks
// for the attacker's next four after the previous one (4 steps), and the cells whose gains a
// stone may change.
#include <algorithm>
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

/// The words of a cell set read for a cell's LineNeighbourSets entry: its cells lie within
/// 8 * BoardSize + 9 consecutive cells, so within four of the 7 words on 20x20, where the
/// four-threat search's and the horizon node's scans of the linked cells near a cell read
/// those alone (0.85% fewer search instructions when measured); on 15x15, where they would
/// skip one word of 4 for 0.1% more, all of them.
inline constexpr int NearWordCount =
    CellWords - (8 * BoardSize + 9 + 126) / 64 >= 2 ? (8 * BoardSize + 9 + 126) / 64 : CellWords;

/// Per cell: the first of the NearWordCount words that hold its LineNeighbourSets entry.
inline constexpr std::array<std::uint8_t, CellCount> NearFirstWords = [] {
  std::array<std::uint8_t, CellCount> first{};
  for (int c = 0; c < CellCount; ++c) {
    int low = CellWords, high = -1;
    for (int w = 0; w < CellWords; ++w)
      if (LineNeighbourSets[c][w] != 0) low = std::min(low, w), high = std::max(high, w);
    first[c] = std::uint8_t(std::min(low, CellWords - NearWordCount));
    if (high >= first[c] + NearWordCount) throw "line neighbours span more words than are read";
  }
  return first;
}();
/// The first word to read for `cell` (0 where every word is read).
constexpr int nearFirstWord(CellIndex cell) {
  if constexpr (NearWordCount == CellWords) return 0;
  return NearFirstWords[cell];
}

static_assert(cellsIn(LineNeighbourSets[0]) == 12);
static_assert(cellsIn(LineNeighbourSets[1]) == 14);
static_assert(cellsIn(LineNeighbourSets[4 * BoardSize + 4]) == 32);
static_assert(cellsIn(LineNeighbourSets[CellCount - 1]) == 12);

}  // namespace vireo
