#pragma once
// Candidate cells (empty cells within the 5 x 5 square of a stone) and per-node move lists.
#include <array>
#include <cstdint>
#include <type_traits>

#include "position/position.h"

namespace vireo {

/// Per cell: how many stones (at the root plus on the current search path) have the cell in
/// their 5 x 5 square. One per search, held by the root and shared by every list.
using NeighbourCounts = std::array<std::uint8_t, CellCount>;

/// The candidates of one node with a pick cursor. Picking only permutes
/// cells[cursor .. searchEnd-1]; pickEnd <= searchEnd <= count.
struct MoveList {
  const std::uint8_t* board = nullptr;  ///< the Position's board
  std::uint8_t* counts = nullptr;       ///< the shared NeighbourCounts
  std::array<CellIndex, CellCount> cells;
  std::uint16_t count = 0;
  std::uint16_t cursor = 0;
  std::uint16_t lastPicked = 0;
  std::uint16_t pickEnd = 0;    ///< end of the range remainingMoves counts (move-count limits)
  std::uint16_t searchEnd = 0;  ///< end of the range pickMove / tryPickMove search (filters)
  CellIndex moveCell = NoMove;  ///< the move whose neighbours this list added; NoMove at root
};
// Two references, the cells and six 16-bit fields, padded to the pointer alignment.
static_assert(sizeof(MoveList) ==
              (2 * sizeof(void*) + 2 * CellCount + 6 * sizeof(std::uint16_t) + alignof(MoveList) - 1) /
                  alignof(MoveList) * alignof(MoveList));
static_assert(std::is_trivially_copyable_v<MoveList>);

/// The root list; `storage` becomes the search's NeighbourCounts.
void buildMoveList(MoveList& list, NeighbourCounts& storage, const Position& position);
/// The list of the node reached by the move `parent` picked last.
void childMoveList(const MoveList& parent, MoveList& child);
/// The cells a stone on `move` would bring near a stone for the first time (empty, and in
/// no stone's 5 x 5 square yet), in NeighbourTable order, as childMoveList appends them;
/// `cells` has room for 24. Returns their number; the counts stay as they are.
int enteringCells(const MoveList& list, CellIndex move, CellIndex* cells);
/// Give back the count increments of childMoveList (nothing for the root list).
void releaseMoveList(const MoveList& list);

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
