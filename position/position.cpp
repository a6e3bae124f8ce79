// Placeholder: copies the record only. The position model replaces this file.
#include "position/position.h"

namespace vireo {

void loadPosition(Position& target, const GameRecord& source) {
  target.board = source.board;
  target.firstPlayer = source.firstPlayer;
  target.sideToMove = source.sideToMove;
  if (&target.history != &source.history) target.history = source.history;
}

}  // namespace vireo
