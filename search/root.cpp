// Placeholder so the programs link until the root search lands: the centre on an empty
// board, else the first empty cell. The search replaces this file.
#include "search/search.h"

namespace vireo {

RootResult searchRoot(Position& position) {
  for (int c = 0; c < CellCount; ++c)
    if (position.board[c] == 0) return {CellIndex(c), 0, 0};
  return {NoMove, 0, 0};
}

CellIndex chooseMove(Position& position) {
  if (position.history.empty()) return centreCell;
  return searchRoot(position).move;
}

}  // namespace vireo
