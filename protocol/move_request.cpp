/*
 * Turns the time settings into deadlines, runs the engine on the recorded game and commits the
 * chosen stone. requestMove puts the deadlines into the shared searchControl before it calls
 * chooseMove, and its callers must have set the record's board, history, firstPlayer and
 * sideToMove beforehand.
 */
#include "protocol/move_request.h"

#include <algorithm>
#include <limits>

#include "search/control.h"
#include "search/search.h"

namespace vireo {

namespace {

constexpr std::int64_t NanosPerMilli = 1000000;

/// start + offset, held at the ends of the 64-bit range instead of wrapping.
std::int64_t saturatingAdd(std::int64_t start, std::int64_t offset) {
  constexpr std::int64_t Max = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t Min = std::numeric_limits<std::int64_t>::min();
  // The bound is shifted instead of the sum being formed, as a signed overflow would be undefined.
  if (offset > 0 && start > Max - offset) return Max;
  if (offset < 0 && start < Min - offset) return Min;
  return start + offset;
}

}  // namespace

MoveTiming moveTiming(std::int64_t timeout_turn, std::int64_t time_left, std::int64_t start) {
  MoveTiming timing;
  // With the default settings 120000 / 20 is 6000, so the turn limit of 5000 wins; the soft
  // deadline then falls 1666 ms after start.
  timing.budget = std::min(time_left / 20, timeout_turn);
  const std::int64_t usable = std::clamp(timing.budget, -MaxBudgetMillis, MaxBudgetMillis);
  timing.hardDeadline = saturatingAdd(start, usable * NanosPerMilli);
  timing.softDeadline = saturatingAdd(start, (usable / 3) * NanosPerMilli);
  return timing;
}

void requestMove(FrontEnd& frontEnd) {
  GameRecord& record = frontEnd.record;
  const MoveTiming timing =
      moveTiming(frontEnd.settings.timeout_turn, frontEnd.settings.time_left, monotonicNanos());
  searchControl.hardDeadline = timing.hardDeadline;
  searchControl.softDeadline = timing.softDeadline;
  searchControl.stopSearch = false;

  loadPosition(frontEnd.position, record);
  const CellIndex cell = chooseMove(frontEnd.position);
  // The range test must come first, as it guards the index into the board.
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
