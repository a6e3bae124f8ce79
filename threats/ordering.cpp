// The move orderings of the root and of the search nodes.
#include "threats/ordering.h"

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

namespace vireo {

namespace {

/// Moves a node needs left before sorting them is worth anything.
constexpr std::uint16_t MinMovesToSort = 2;

void orderNodeMoves(MoveList& list, const GainTable& gains, const ThreatMap& threats, std::int16_t bonus) {
  if (remainingMoves(list) < MinMovesToSort) return;
  // Each key is looked up once; the packed numbers sort with plain comparisons, greatest
  // first, and carry their cells back.
  const int begin = list.cursor;
  const int size = list.searchEnd - begin;
  std::array<std::uint32_t, CellCount> packed;
  for (int i = 0; i < size; ++i) packed[i] = packedMoveKey(gains, threats, list.cells[begin + i], bonus);
  std::sort(packed.begin(), packed.begin() + size, std::greater<>());
  for (int i = 0; i < size; ++i) list.cells[begin + i] = CellIndex(packed[i] & 0xffff);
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
  std::uint32_t bestKey = packedMoveKey(gains, threats, list.cells[best], bonus);
  for (int i = list.cursor + 1; i < list.searchEnd; ++i) {
    const std::uint32_t key = packedMoveKey(gains, threats, list.cells[i], bonus);
    if (key > bestKey) {
      best = i;
      bestKey = key;
    }
  }
  std::swap(list.cells[best], list.cells[list.cursor]);
  return nextMove(list);
}

SelectionOrder::SelectionOrder(const MoveList& list, const GainTable& gains, const ThreatMap& threats,
                               std::int16_t bonus)
    : base_(list.cursor), size_(list.searchEnd > list.cursor ? list.searchEnd - list.cursor : 0) {
  for (int i = 0; i < size_; ++i) keys_[i] = packedMoveKey(gains, threats, list.cells[base_ + i], bonus);
}

CellIndex SelectionOrder::pick(MoveList& list) {
  const int first = list.cursor - base_;
  int best = first;
  std::uint32_t bestKey = keys_[first];
  for (int i = first + 1; i < size_; ++i) {
    if (keys_[i] > bestKey) {
      best = i;
      bestKey = keys_[i];
    }
  }
  keys_[best] = keys_[first];
  keys_[first] = bestKey;
  std::swap(list.cells[base_ + best], list.cells[list.cursor]);
  return nextMove(list);
}

}  // namespace vireo
