// Root and child move lists, each with its stones' neighbourhood, and the picking operations.
#include "position/move_list.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "position/simd.h"

namespace vireo {

namespace {

/// Per cell: its 5 x 5 square on the board, the cell itself included.
constexpr std::array<CellBits, CellCount> SquareCells = [] {
  std::array<CellBits, CellCount> table{};
  for (int c = 0; c < CellCount; ++c) {
    addCell(table[c], c);
    for (int k = 0; k < NeighbourTable[c].count(); ++k)
      addCell(table[c], NeighbourTable[c].cells[k]);
  }
  return table;
}();

/// Per cell: where the five rows of its 5 x 5 square lie in the bits of a neighbourhood (its
/// words little-endian, as on every target). Row r (from the top) is read as sixteen bits
/// from byte `byte[r]`; shifted up by two and then down by `shift[r]`, it holds cells
/// x - 2 .. x + 2 of its line in bits 0 .. 4. Bit 5r + j of `onBoard` is set when that cell
/// of row r is on the board: a row or a cell off the board reads whatever bits lie there,
/// and `onBoard` clears them.
struct SquareRows {
  std::array<std::uint8_t, 5> byte, shift;
  std::uint32_t onBoard;
};
constexpr std::array<SquareRows, CellCount> SquareRowTable = [] {
  std::array<SquareRows, CellCount> table{};
  for (int c = 0; c < CellCount; ++c) {
    const int x = c % BoardSize, y = c / BoardSize;
    SquareRows& rows = table[c];
    for (int r = 0; r < 5; ++r) {
      const int line = y - 2 + r, start = line * BoardSize + x - 2;
      rows.byte[r] = 0;
      rows.shift[r] = 2;
      if (line < 0 || line >= BoardSize) continue;
      // The row starts on bit `start`; a row at the first line's left edge starts before bit 0.
      rows.byte[r] = std::uint8_t(start < 0 ? 0 : start / 8);
      rows.shift[r] = std::uint8_t(start < 0 ? 2 + start : 2 + start % 8);
      for (int j = 0; j < 5; ++j)
        if (x - 2 + j >= 0 && x - 2 + j < BoardSize) rows.onBoard |= 1u << (5 * r + j);
    }
  }
  return table;
}();
static_assert((CellCount + 5) / 8 < 8 * CellWords,
              "a row's sixteen bits lie within the neighbourhood");

/// Bit 5r + j of the square stands for the cell at this offset from its centre.
constexpr std::array<std::int16_t, 25> SquareOffsets = [] {
  std::array<std::int16_t, 25> offsets{};
  for (int k = 0; k < 25; ++k) offsets[k] = std::int16_t((k / 5 - 2) * BoardSize + k % 5 - 2);
  return offsets;
}();

/// Calls add(cell) for each cell of the square of `move` outside `neighbourhood`, in
/// ascending order: the cells a stone on `move` brings near a stone for the first time.
/// (Every stone lies in the neighbourhood, so these are empty.) The square's rows are read
/// into 25 bits, so that one loop over the fresh bits lists them.
template <typename Add>
inline void forEachEntering(const CellBits& neighbourhood, CellIndex move, Add&& add) {
  const SquareRows& rows = SquareRowTable[move];
  const auto* bytes = reinterpret_cast<const unsigned char*>(neighbourhood.data());
  std::uint32_t held = 0;
#pragma GCC unroll 5
  for (int r = 0; r < 5; ++r) {
    std::uint16_t bits;
    std::memcpy(&bits, bytes + rows.byte[r], sizeof bits);
    held |= ((std::uint32_t(bits) << 2 >> rows.shift[r]) & 0x1fu) << (5 * r);
  }
  for (std::uint32_t fresh = rows.onBoard & ~held; fresh != 0; fresh &= fresh - 1)
    add(CellIndex(move + SquareOffsets[std::countr_zero(fresh)]));
}

/// to = a | b, two words at a time.
inline void orCellBits(CellBits& to, const CellBits& a, const CellBits& b) {
  int w = 0;
  for (; w + 2 <= CellWords; w += 2)
    storeLanes(&to[w], orLanes(loadLanes(&a[w]), loadLanes(&b[w])));
  if constexpr (CellWords % 2 != 0) to[w] = a[w] | b[w];
}

}  // namespace

void buildMoveList(MoveList& list, const Position& position) {
  list.board = position.board.data();
  list.neighbourhood = {};
  list.count = list.cursor = list.lastPicked = list.pickEnd = list.searchEnd = 0;
  for (int s = 0; s < CellCount; ++s) {
    if (position.board[s] == Empty) continue;
    for (int w = 0; w < CellWords; ++w) list.neighbourhood[w] |= SquareCells[s][w];
  }
  for (int c = 0; c < CellCount; ++c)
    if (isCandidate(list, CellIndex(c))) list.cells[list.count++] = CellIndex(c);
  list.pickEnd = list.searchEnd = list.count;
}

int enteringCells(const MoveList& list, CellIndex move, CellIndex* cells) {
  int count = 0;
  forEachEntering(list.neighbourhood, move, [&](CellIndex c) { cells[count++] = c; });
  return count;
}

void childMoveList(const MoveList& parent, MoveList& child) {
  const CellIndex move = parent.cells[parent.lastPicked];
  child.board = parent.board;
  std::copy_n(parent.cells.begin(), parent.count, child.cells.begin());
  // The last candidate fills the hole the move leaves; the cells new to every square follow.
  std::uint16_t count = std::uint16_t(parent.count - 1);
  child.cells[parent.lastPicked] = parent.cells[count];
  forEachEntering(parent.neighbourhood, move, [&](CellIndex c) { child.cells[count++] = c; });
  orCellBits(child.neighbourhood, parent.neighbourhood, SquareCells[move]);
  child.count = count;
  child.pickEnd = child.searchEnd = child.count;
  child.cursor = child.lastPicked = 0;
}

namespace {

// Index of `cell` within cells[cursor .. searchEnd-1], or -1.
int findUnpicked(const MoveList& list, CellIndex cell) {
  for (int i = list.cursor; i < list.searchEnd; ++i)
    if (list.cells[i] == cell) return i;
  return -1;
}

void pickAt(MoveList& list, int index) {
  std::swap(list.cells[index], list.cells[list.cursor]);
  list.lastPicked = list.cursor++;
}

}  // namespace

void pickMove(MoveList& list, CellIndex cell) {
  if (const int index = findUnpicked(list, cell); index >= 0) pickAt(list, index);
}

bool tryPickMove(MoveList& list, CellIndex cell) {
  const int index = findUnpicked(list, cell);
  if (index < 0) return false;
  pickAt(list, index);
  return true;
}

}  // namespace vireo
