// The move orderings of the root and of the search nodes.
#include "threats/ordering.h"

#include <algorithm>
#include <utility>

namespace vireo {

namespace {

/// Moves a node needs left before sorting them is worth anything.
constexpr std::uint16_t MinMovesToSort = 2;

/// Node order: larger key first, then the higher cell. A total order on distinct cells, so
/// any sort gives the same result.
bool keyedBefore(std::int16_t keyA, CellIndex a, std::int16_t keyB, CellIndex b) {
  return keyA > keyB || (keyA == keyB && std::int16_t(a) > std::int16_t(b));
}

void orderNodeMoves(MoveList& list, const GainTable& gains, const ThreatMap& threats, std::int16_t bonus) {
  if (remainingMoves(list) < MinMovesToSort) return;
  std::sort(list.cells.begin() + list.cursor, list.cells.begin() + list.searchEnd, [&](CellIndex a, CellIndex b) {
    return keyedBefore(moveKey(gains, threats, a, bonus), a, moveKey(gains, threats, b, bonus), b);
  });
}

}  // namespace

void orderRootMoves(MoveList& list, const RootScores& scores) {
  // Insertion sort: stable, in place, and cheap for the few hundred root cells sorted once
  // per iteration.
  for (int i = 1; i < list.searchEnd; ++i) {
    const CellIndex cell = list.cells[i];
    int j = i;
    for (; j > 0 && scores[list.cells[j - 1]] < scores[cell]; --j) list.cells[j] = list.cells[j - 1];
    list.cells[j] = cell;
  }
}

void orderScoutMoves(MoveList& list, const GainTable& gains, const ThreatMap& threats) {
  orderNodeMoves(list, gains, threats, ScoutFourBonus);
}

void orderFullMoves(MoveList& list, const GainTable& gains, const ThreatMap& threats) {
  orderNodeMoves(list, gains, threats, FullFourBonus);
}

CellIndex pickBestKeyed(MoveList& list, const GainTable& gains, const ThreatMap& threats, std::int16_t bonus) {
  if (list.cursor >= list.searchEnd) return NoMove;
  int best = list.cursor;
  std::int16_t bestKey = moveKey(gains, threats, list.cells[best], bonus);
  for (int i = list.cursor + 1; i < list.searchEnd; ++i) {
    const std::int16_t key = moveKey(gains, threats, list.cells[i], bonus);
    if (keyedBefore(key, list.cells[i], bestKey, list.cells[best])) {
      best = i;
      bestKey = key;
    }
  }
  std::swap(list.cells[best], list.cells[list.cursor]);
  return nextMove(list);
}

}  // namespace vireo
