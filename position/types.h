#pragma once
// Types and constants shared by every subsystem.
#include <array>
#include <cstdint>

#include "config/config.h"

namespace vireo {

/// Cell number y * BoardSize + x (x the column, y the row, both from 0).
using CellIndex = std::uint16_t;
/// Number of a five-cell window (see geometry.h for the numbering).
using WindowIndex = std::uint16_t;
/// Per-window stone counts: oppIn + 6 engIn + 36 oppFlank + 108 engFlank.
using WindowCode = std::uint16_t;
/// Search and evaluation values: signed 16-bit, from the side to move's view; wraps.
using Value = std::int16_t;

inline constexpr int CellCount = BoardSize * BoardSize;
inline constexpr int WindowCount =
    2 * BoardSize * (BoardSize - 4) + 2 * (BoardSize - 4) * (BoardSize - 4);
inline constexpr int DirectionCount = 4;

/// A set of cells, one bit per cell: bit c % 64 of word c / 64.
inline constexpr int CellWords = (CellCount + 63) / 64;
using CellBits = std::array<std::uint64_t, CellWords>;
constexpr void addCell(CellBits& bits, int c) { bits[c / 64] |= std::uint64_t(1) << (c % 64); }
constexpr void removeCell(CellBits& bits, int c) {
  bits[c / 64] &= ~(std::uint64_t(1) << (c % 64));
}
constexpr bool holdsCell(const CellBits& bits, int c) { return (bits[c / 64] >> (c % 64)) & 1; }
/// Whether the set holds any cell.
constexpr bool anyCell(const CellBits& bits) {
  std::uint64_t all = 0;
  for (std::uint64_t x : bits) all |= x;
  return all != 0;
}
/// Cells in a set, counted with shifts and adds: without a popcnt target std::popcount calls
/// a library routine.
constexpr int cellsIn(const CellBits& bits) {
  int count = 0;
  for (std::uint64_t x : bits) {
    x -= (x >> 1) & 0x5555555555555555u;
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fu;
    count += int((x * 0x0101010101010101u) >> 56);
  }
  return count;
}
/// Per cell, the first of `Count` consecutive words that hold every cell of its set in
/// `sets`, so that a scan of the set need read only those; checked as it is built.
template <int Count>
constexpr std::array<std::uint8_t, CellCount> firstWordsHolding(
    const std::array<CellBits, CellCount>& sets) {
  static_assert(Count >= 1 && Count <= CellWords);
  std::array<std::uint8_t, CellCount> first{};
  for (int c = 0; c < CellCount; ++c) {
    int low = CellWords, high = -1;
    for (int w = 0; w < CellWords; ++w)
      if (sets[c][w] != 0) {
        low = low < w ? low : w;
        high = w;
      }
    first[c] = std::uint8_t(low < CellWords - Count ? low : CellWords - Count);
    if (high >= first[c] + Count) throw "a cell's set spans more words than are read";
  }
  return first;
}

/// "No cell"; also the empty entry of several tables.
inline constexpr CellIndex NoMove = 0x7fff;
/// The engine's answer to an empty board.
inline constexpr CellIndex centreCell = (BoardSize / 2) * BoardSize + BoardSize / 2;

/// Board byte values. The engine's stones are 1 on every board, the opponent's 2.
enum Player : std::uint8_t { Empty = 0, Engine = 1, Opponent = 2 };

constexpr Player otherPlayer(Player p) { return p == Engine ? Opponent : Engine; }

// Value scale.
inline constexpr Value WinBase = 30000;   ///< win at ply p: WinBase - (p mod 256)
inline constexpr Value Infinite = 31000;  ///< outside every real value; value of a stopped node
inline constexpr Value DecisiveValue = 29000;  ///< |v| >= 29000 is a proven win or loss

/// Value for the side that loses when the other side completes five at ply number `ply`.
constexpr Value lossValue(unsigned ply) { return Value(int(ply & 0xff) - WinBase); }
/// Value for the side that wins at ply number `ply`.
constexpr Value winValue(unsigned ply) { return Value(WinBase - int(ply & 0xff)); }

static_assert(CellCount == 400 || CellCount == 225);
static_assert(WindowCount == (BoardSize == 20 ? 1152 : 572));
static_assert(centreCell == (BoardSize == 20 ? 210 : 112));

}  // namespace vireo
