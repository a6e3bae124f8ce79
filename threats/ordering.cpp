// The move orderings of the root and of the search nodes.
#include "threats/ordering.h"

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <utility>

namespace vireo {

namespace {

/// Moves a node needs left before sorting them is worth anything.
constexpr std::uint16_t MinMovesToSort = 2;

/// Words of a bitmap with one bit per cell.
constexpr int CellWords = (CellCount + 63) / 64;
/// Widest spread of keys (largest minus smallest, plus one) sorted by counting. The keys of a
/// node's candidates almost always lie within a few dozen of each other.
constexpr int CountingKeys = 128;

/// Node order by sorting the packed keys: for any spread of keys.
void sortPacked(CellIndex* cells, int size, const GainTable& gains, const ThreatMap& threats, std::int16_t bonus) {
  std::array<std::uint32_t, CellCount> packed;
  for (int i = 0; i < size; ++i) packed[i] = packedMoveKey(gains, threats, cells[i], bonus);
  std::sort(packed.begin(), packed.begin() + size, std::greater<>());
  for (int i = 0; i < size; ++i) cells[i] = CellIndex(packed[i] & 0xffff);
}

void orderNodeMoves(MoveList& list, const GainTable& gains, const ThreatMap& threats, std::int16_t bonus) {
  if (remainingMoves(list) < MinMovesToSort) return;
  CellIndex* cells = list.cells.data() + list.cursor;
  const int size = list.searchEnd - list.cursor;
  // Counting sort, without comparisons that the branch predictor cannot guess: the cells are
  // marked in a bitmap and their keys (offset to unsigned) noted per cell; read from the
  // bitmap in descending cell order, each cell goes to the next free place of its key, the
  // places of larger keys coming first.
  std::array<std::uint16_t, CellCount> keyOf;
  std::array<std::uint64_t, CellWords> present{};
  std::uint16_t low = 0xffff, high = 0;
  for (int i = 0; i < size; ++i) {
    const CellIndex c = cells[i];
    const auto key = std::uint16_t(std::uint16_t(moveKey(gains, threats, c, bonus)) ^ 0x8000u);
    keyOf[c] = key;
    present[c / 64] |= std::uint64_t(1) << (c % 64);
    low = std::min(low, key);
    high = std::max(high, key);
  }
  int marked = 0;
  for (const std::uint64_t word : present) marked += std::popcount(word);
  if (high - low >= CountingKeys || marked != size) {
    sortPacked(cells, size, gains, threats, bonus);
    return;
  }
  std::array<std::uint16_t, CountingKeys> next{};
  for (int i = 0; i < size; ++i) ++next[keyOf[cells[i]] - low];
  for (int k = high - low, start = 0; k >= 0; --k) {
    const int count = next[k];
    next[k] = std::uint16_t(start);
    start += count;
  }
  for (int w = CellWords - 1; w >= 0; --w) {
    for (std::uint64_t bits = present[w]; bits != 0;) {
      const int b = 63 - std::countl_zero(bits);
      bits &= ~(std::uint64_t(1) << b);
      const auto c = CellIndex(w * 64 + b);
      cells[next[keyOf[c] - low]++] = c;
    }
  }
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
