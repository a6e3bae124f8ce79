#include "protocol/move_request.h"

#include "search/search.h"

namespace vireo {

SearchLimits moveLimits(const FrontEnd& frontEnd, std::int64_t start) {
  const EngineSettings& settings = frontEnd.settings;
  return SearchLimits::forMove(settings.timeout_turn, settings.time_left, start)
      .observedBy(frontEnd.observer);
}

void requestMove(FrontEnd& frontEnd) {
  GameRecord& record = frontEnd.record;
  // The clock is read before the position is loaded: the budget covers the loading.
  const SearchLimits limits = moveLimits(frontEnd, monotonicNanos());
  loadPosition(frontEnd.position, record);
  const CellIndex cell = chooseMove(frontEnd.position, limits).move;
  if (cell >= CellCount || record.board[cell] != Empty) {
    frontEnd.channel.replyError("Bad coordinates");
    return;
  }
  const Player mover = Player(record.sideToMove);
  record.board[cell] = mover;
  record.history.push_back(cell);
  record.sideToMove = otherPlayer(mover);
  frontEnd.channel.replyMove(cell % BoardSize, cell / BoardSize);
}

}  // namespace vireo
