// Root and child move lists over the shared neighbour counts, and the picking operations.
#include "position/move_list.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "position/simd.h"

namespace vireo {

namespace {

/// Eight neighbour counts (or board bytes) from `start` on, of which the bits of `lanes`
/// belong to one row of a stone's 5 x 5 square. The eight bytes stay on the board: the start
/// of a row near the end of the board is moved back.
struct SquareRow {
  std::uint16_t start;
  std::uint8_t lanes;
};
/// The rows of a cell's 5 x 5 square on the board, the cell itself left out; ascending, so
/// that their lanes list the cells in the order of NeighbourTable.
struct SquareRows {
  std::array<SquareRow, 5> rows;
  std::uint8_t count;
};

constexpr std::array<SquareRows, CellCount> makeSquareRows() {
  std::array<SquareRows, CellCount> table{};
  for (int c = 0; c < CellCount; ++c) {
    const int x = c % BoardSize, y = c / BoardSize;
    const int x0 = std::max(x - 2, 0), x1 = std::min(x + 2, BoardSize - 1);
    for (int ny = std::max(y - 2, 0); ny <= std::min(y + 2, BoardSize - 1); ++ny) {
      const int first = ny * BoardSize + x0;
      const int start = std::min(first, CellCount - 8);
      int lanes = 0;
      for (int nx = x0; nx <= x1; ++nx)
        if (ny != y || nx != x) lanes |= 1 << (ny * BoardSize + nx - start);
      table[c].rows[table[c].count++] = {std::uint16_t(start), std::uint8_t(lanes)};
    }
  }
  return table;
}

constexpr std::array<SquareRows, CellCount> SquareTable = makeSquareRows();

/// The rows list exactly the cells of NeighbourTable, in its order.
constexpr bool matchesNeighbourTable() {
  for (int c = 0; c < CellCount; ++c) {
    int k = 0;
    for (int r = 0; r < SquareTable[c].count; ++r) {
      const SquareRow row = SquareTable[c].rows[r];
      for (int lane = 0; lane < 8; ++lane) {
        if ((row.lanes >> lane & 1) == 0) continue;
        if (k >= NeighbourTable[c].count() || NeighbourTable[c].cells[k] != row.start + lane) return false;
        ++k;
      }
    }
    if (k != NeighbourTable[c].count()) return false;
  }
  return true;
}
static_assert(matchesNeighbourTable());

/// Per lane mask: 1 in each byte of a lane.
constexpr std::array<std::uint64_t, 256> LaneOnes = [] {
  std::array<std::uint64_t, 256> table{};
  for (int lanes = 0; lanes < 256; ++lanes)
    for (int lane = 0; lane < 8; ++lane)
      if (lanes >> lane & 1) table[lanes] |= std::uint64_t(1) << (8 * lane);
  return table;
}();

inline std::uint64_t loadEight(const std::uint8_t* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

inline void storeEight(std::uint8_t* bytes, std::uint64_t word) { std::memcpy(bytes, &word, sizeof word); }

}  // namespace

void buildMoveList(MoveList& list, NeighbourCounts& storage, const Position& position) {
  list.board = position.board.data();
  list.counts = storage.data();
  list.count = list.cursor = list.lastPicked = list.pickEnd = list.searchEnd = 0;
  list.moveCell = NoMove;
  storage.fill(0);
  for (int s = 0; s < CellCount; ++s) {
    if (position.board[s] == Empty) continue;
    const NeighbourRow& row = NeighbourTable[s];
    for (int k = 0; k < row.count(); ++k) ++storage[row.cells[k]];
  }
  for (int c = 0; c < CellCount; ++c)
    if (position.board[c] == Empty && storage[c] != 0) list.cells[list.count++] = CellIndex(c);
  list.pickEnd = list.searchEnd = list.count;
}

namespace {

/// The lanes of a square row whose cells are empty and near no stone: the cells a stone
/// there brings near a stone for the first time.
inline unsigned enteringLanes(const MoveList& list, SquareRow row) {
  return zeroBytes(loadEight(list.counts + row.start) | loadEight(list.board + row.start)) & row.lanes;
}

}  // namespace

int enteringCells(const MoveList& list, CellIndex move, CellIndex* cells) {
  const SquareRows& square = SquareTable[move];
  int count = 0;
  for (int r = 0; r < square.count; ++r) {
    const SquareRow row = square.rows[r];
    for (unsigned fresh = enteringLanes(list, row); fresh != 0; fresh &= fresh - 1)
      cells[count++] = CellIndex(row.start + std::countr_zero(fresh));
  }
  return count;
}

void childMoveList(const MoveList& parent, MoveList& child) {
  const CellIndex move = parent.cells[parent.lastPicked];
  child.board = parent.board;
  child.counts = parent.counts;
  std::copy_n(parent.cells.begin(), parent.count, child.cells.begin());
  child.moveCell = move;
  // The last candidate fills the hole the move leaves.
  child.count = std::uint16_t(parent.count - 1);
  child.cells[parent.lastPicked] = child.cells[child.count];
  // Cells that enter the 5 x 5 square of a stone for the first time become candidates. A
  // count stays below 25, so adding ones to eight counts at once never carries.
  const SquareRows& square = SquareTable[move];
  std::uint16_t count = child.count;
  for (int r = 0; r < square.count; ++r) {
    const SquareRow row = square.rows[r];
    unsigned fresh = enteringLanes(child, row);
    storeEight(child.counts + row.start, loadEight(child.counts + row.start) + LaneOnes[row.lanes]);
    for (; fresh != 0; fresh &= fresh - 1) child.cells[count++] = CellIndex(row.start + std::countr_zero(fresh));
  }
  child.count = count;
  child.pickEnd = child.searchEnd = child.count;
  child.cursor = child.lastPicked = 0;
}

void releaseMoveList(const MoveList& list) {
  if (list.moveCell == NoMove) return;
  const SquareRows& square = SquareTable[list.moveCell];
  for (int r = 0; r < square.count; ++r) {
    const SquareRow row = square.rows[r];
    storeEight(list.counts + row.start, loadEight(list.counts + row.start) - LaneOnes[row.lanes]);
  }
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
