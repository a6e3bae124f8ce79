// Root and child move lists over the shared neighbour counts, and the picking operations.
#include "position/move_list.h"

#include <algorithm>

namespace vireo {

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

void childMoveList(const MoveList& parent, MoveList& child) {
  const CellIndex move = parent.cells[parent.lastPicked];
  child.board = parent.board;
  child.counts = parent.counts;
  std::copy_n(parent.cells.begin(), parent.count, child.cells.begin());
  child.moveCell = move;
  // The last candidate fills the hole the move leaves.
  child.count = std::uint16_t(parent.count - 1);
  child.cells[parent.lastPicked] = child.cells[child.count];
  // Cells that enter the 5 x 5 square of a stone for the first time become candidates.
  const NeighbourRow& row = NeighbourTable[move];
  for (int k = 0; k < row.count(); ++k) {
    const CellIndex c = row.cells[k];
    if (child.counts[c]++ == 0 && child.board[c] == Empty) child.cells[child.count++] = c;
  }
  child.pickEnd = child.searchEnd = child.count;
  child.cursor = child.lastPicked = 0;
}

void releaseMoveList(const MoveList& list) {
  if (list.moveCell == NoMove) return;
  const NeighbourRow& row = NeighbourTable[list.moveCell];
  for (int k = 0; k < row.count(); ++k) --list.counts[row.cells[k]];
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
