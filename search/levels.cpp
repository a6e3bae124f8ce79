#include "search/levels.h"

#include <algorithm>
#include <vector>

#include "position/evaluation.h"
#include "position/move_list.h"
#include "search/search.h"

namespace vireo {

namespace {

/// One of the `width` candidates with the greatest own gains, chosen uniformly; NoMove when
/// the position has no candidate.
CellIndex lookGoodMove(const Position& position, int width, std::mt19937_64& random) {
  MoveList list;
  buildMoveList(list, position);
  if (list.count == 0) return NoMove;
  GainTable gains;
  computeEngineGain(gains, position);
  std::vector<CellIndex> cells(list.cells.begin(), list.cells.begin() + list.count);
  const auto kept = std::min<std::size_t>(cells.size(), std::size_t(std::max(width, 1)));
  std::partial_sort(
      cells.begin(), cells.begin() + kept, cells.end(), [&](CellIndex a, CellIndex b) {
        return gains.gains[a] != gains.gains[b] ? gains.gains[a] > gains.gains[b] : a < b;
      });
  return cells[std::uniform_int_distribution<std::size_t>(0, kept - 1)(random)];
}

}  // namespace

RootResult levelMove(Position& position, const PlayingLevel& level, std::mt19937_64& random) {
  if (position.history.empty()) return {centreCell, 0, 0, RootReason::FirstStone};
  // A five of its own, or the block of the other side's: what nobody misses.
  if (const CellIndex five = firstFourCompletion(position, Engine); five != NoMove)
    return {five, winValue(unsigned(position.history.size()) + 2u), 0, RootReason::Five};
  if (const CellIndex block = firstFourCompletion(position, Opponent); block != NoMove)
    return {block, 0, 0, RootReason::Block};
  if (std::uniform_int_distribution<int>(0, 99)(random) < level.slipPercent)
    if (const CellIndex move = lookGoodMove(position, level.slipWidth, random); move != NoMove)
      return {move, 0, 0, RootReason::NotSearched};
  return chooseMove(position, SearchLimits::toDepth(level.depth));
}

}  // namespace vireo
