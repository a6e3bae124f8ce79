#pragma once
// Candidate cells (empty cells within the 5 x 5 square of a stone) and per-node move lists.
#include <array>
#include <cstdint>
#include <type_traits>

#include "position/position.h"

namespace vireo {

/// The candidates of one node with a pick cursor. Picking only permutes
/// cells[cursor .. searchEnd-1]; pickEnd <= searchEnd <= count.
struct MoveList {
  const std::uint8_t* board = nullptr;  ///< the Position's board
  /// The cells in the 5 x 5 square of a stone (on the board when the search began, or placed
  /// on the path to this node), the stones' own cells included: the candidates are its empty
  /// cells. Each list holds its own, so nothing is given back when a node is done.
  CellBits neighbourhood{};
  std::array<CellIndex, CellCount> cells;
  std::uint16_t count = 0;
  std::uint16_t cursor = 0;
  std::uint16_t lastPicked = 0;
  std::uint16_t pickEnd = 0;    ///< end of the range remainingMoves counts (move-count limits)
  std::uint16_t searchEnd = 0;  ///< end of the range pickMove / tryPickMove search (filters)
};
static_assert(std::is_trivially_copyable_v<MoveList>);

/// The root list of the position's candidates, in ascending cell order.
void buildMoveList(MoveList& list, const Position& position);
/// The list of the node reached by the move `parent` picked last: the parent's cells with
/// the move's place taken by the parent's last cell, then the cells the move brings near a
/// stone for the first time, in ascending order.
void childMoveList(const MoveList& parent, MoveList& child);
/// The cells a stone on `move` would bring near a stone for the first time (empty, and in
/// no stone's 5 x 5 square yet), in ascending order, as childMoveList appends them; `cells`
/// has room for 24. Returns their number.
int enteringCells(const MoveList& list, CellIndex move, CellIndex* cells);
/// Whether `cell` is a candidate of the list's node (empty and near a stone), whether or
/// not the list has picked it or filtered it out.
inline bool isCandidate(const MoveList& list, CellIndex cell) {
  return list.board[cell] == Empty && holdsCell(list.neighbourhood, cell);
}

inline void restartPicking(MoveList& list) { list.cursor = list.lastPicked = 0; }
inline std::uint16_t remainingMoves(const MoveList& list) {
  return list.pickEnd >= list.cursor ? std::uint16_t(list.pickEnd - list.cursor) : 0;
}
/// Pick the cell at the cursor. The caller checks remainingMoves first.
inline CellIndex nextMove(MoveList& list) {
  list.lastPicked = list.cursor++;
  return list.cells[list.lastPicked];
}
/// Move `cell` (which must lie in [cursor, searchEnd)) to the cursor and pick it; a cell
/// outside that range changes nothing.
void pickMove(MoveList& list, CellIndex cell);
/// As pickMove, reporting whether the cell was found in [cursor, searchEnd).
bool tryPickMove(MoveList& list, CellIndex cell);
/// Cell picked last.
inline CellIndex lastPickedCell(const MoveList& list) { return list.cells[list.lastPicked]; }

}  // namespace vireo
