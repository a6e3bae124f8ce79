// Root and child move lists, each with its stones' neighbourhood, and the picking operations.
#include "position/move_list.h"

#include <algorithm>
#include <bit>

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

/// The words of a neighbourhood that a 5 x 5 square may touch: its cells lie within
/// 4 * BoardSize + 5 consecutive cells, so within three words on either board.
inline constexpr int SquareWordCount = 3;
static_assert(4 * BoardSize + 5 <= 64 * (SquareWordCount - 1) + 1 && SquareWordCount <= CellWords);

/// Per cell: the first of the SquareWordCount words read for its square, those of all its
/// cells among them (and within the neighbourhood's words).
constexpr std::array<std::uint8_t, CellCount> SquareFirstWord =
    firstWordsHolding<SquareWordCount>(SquareCells);

/// Calls add(cell) for each cell of the square of `move` outside `neighbourhood`, in
/// ascending order: the cells a stone on `move` brings near a stone for the first time.
/// (Every stone lies in the neighbourhood, so these are empty.) Read a word at a time, over
/// the square's few words: 1.4% / 1.2% fewer search instructions (20x20 / 15x15) than the
/// square's five rows gathered into 25 bits.
template <typename Add>
inline void forEachEntering(const CellBits& neighbourhood, CellIndex move, Add&& add) {
  const CellBits& square = SquareCells[move];
  const int first = SquareFirstWord[move];
#pragma GCC unroll 3
  for (int w = first; w < first + SquareWordCount; ++w)
    for (std::uint64_t fresh = square[w] & ~neighbourhood[w]; fresh != 0; fresh &= fresh - 1)
      add(CellIndex(w * 64 + std::countr_zero(fresh)));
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
  // The library's copy: 85 cells on average at depth 70 (95 at depth 110). Measured and not
  // kept: a loop of 32-byte moves (AVX2 clone), 0.2% more search instructions and slower;
  // 256 fixed bytes below 129 cells, 0.11% / 0% fewer, no faster.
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
