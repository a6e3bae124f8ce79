// Root move selection: the answers that need no search, the filter against the Opponent's
// double fours, and iterative deepening over the remaining candidates.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "position/evaluation.h"
#include "position/move_list.h"
#include "position/threat_map.h"
#include "search/control.h"
#include "search/defence.h"
#include "search/node.h"
#include "search/search.h"
#include "search/stack.h"
#include "search/ordering.h"
#include "hashing/transposition.h"

namespace vireo {

CellIndex firstFourCompletion(const Position& position, Player player) {
  for (int w = 0; w < WindowCount; ++w) {
    if (!isLiveFour(player, position.windowCodes[w])) continue;
    EmptyCells empty;
    emptyCellsOfWindow(empty, position, WindowIndex(w));
    return empty.cells[0];
  }
  return NoMove;
}

namespace {

/// The cell that defuses the most double-four groups, the lowest on ties.
CellIndex bestCover(const CoverCounts& covers) {
  int best = 0;
  for (int c = 1; c < CellCount; ++c)
    if (covers[c] > covers[best]) best = c;
  return CellIndex(best);
}

/// Whether an iteration of `depth` already reaches the decided end of the game that `alpha`
/// announces, or the end of the board when it announces none. An end past ply number 255,
/// which the value holds only modulo 256, counts as reached.
bool reachesEnd(int depth, Value alpha, std::uint16_t stones) {
  const int plies = isDecided(alpha) ? pliesToEnd(alpha, stones) : CellCount - stones - 1;
  if (isDecided(alpha) && stones + 1 + plies > 255) return true;
  return depth / PlyDepth >= plies;
}

/// Points the nodes at the limits of the search that runs, with the stop flag cleared, and
/// back at the limits before when it ends.
class RunningSearch {
 public:
  explicit RunningSearch(const SearchLimits& limits) : saved_(searchControl.limits) {
    searchControl.limits = &limits;
    searchControl.stopSearch = false;
  }
  ~RunningSearch() { searchControl.limits = saved_; }
  RunningSearch(const RunningSearch&) = delete;
  RunningSearch& operator=(const RunningSearch&) = delete;

 private:
  const SearchLimits* saved_;
};

}  // namespace

RootResult searchRoot(Position& position, const SearchLimits& limits) {
  const RunningSearch running(limits);
  const std::uint16_t stones = std::uint16_t(position.history.size());
  // The root's records are the stack's first entry; every node below fills the next one.
  const std::unique_ptr<SearchStack> stack = makeSearchStack();
  SearchPly& root = stack->plies[0];
  SearchPly& child = stack->plies[1];

  // Both players' gains from the window codes.
  GainTable& engineGain = root.gainsOf(Engine);
  computeEngineGain(engineGain, position);
  computeOpponentGain(root.gainsOf(Opponent), position);

  // Both players' links between the empty cells of their live threes.
  ThreatMap& engineThreats = root.copyOf(Engine);
  ThreatMap& opponentThreats = root.copyOf(Opponent);
  buildThreatMap(engineThreats, position, Engine);
  buildThreatMap(opponentThreats, position, Opponent);
  root.setThreats(Engine, engineThreats);
  root.setThreats(Opponent, opponentThreats);

  // The candidates, the hash, the ply number and the static evaluation (Engine's view),
  // which the root hands down as every node does.
  MoveList& candidates = root.moves;
  buildMoveList(candidates, position);
  root.hash = positionHash(position).hash;
  root.ply = std::uint16_t(stones + 1);
  root.eval = staticEvaluation(position);

  // Complete our own five.
  if (const CellIndex five = firstFourCompletion(position, Engine); five != NoMove)
    return {five, winValue(stones + 2u), 0, RootReason::Five};
  // Block the Opponent's five.
  if (const CellIndex block = firstFourCompletion(position, Opponent); block != NoMove)
    return {block, 0, 0, RootReason::Block};
  // Make two fours at once.
  if (engineThreats.groupCount > 0 && engineThreats.groups[0].owner != NoMove)
    return {engineThreats.groups[0].owner, 0, 0, RootReason::DoubleFour};

  // An exact table entry for this position: a decided one is played, another one only puts
  // its move first.
  CellIndex tableMove = NoMove;
  if (const TableEntry& entry = slotFor(root.hash); entryMatches(entry, root.hash, root.eval) &&
                                                    entry.lower == entry.upper &&
                                                    entry.move < CellCount) {
    tableMove = entry.move;
    if (isDecided(entry.lower)) return {tableMove, entry.lower, 0, RootReason::Known};
  }

  // Against the Opponent's double-four cells keep only the cells that defuse them all or
  // that make a four of our own; when none is left, take the best partial defence.
  if (opponentThreats.groupCount > 0) {
    if (keepDefences(candidates, opponentThreats, engineThreats) == 0) {
      CoverCounts covers;
      countCovers(covers, opponentThreats);
      return {bestCover(covers), 0, 0, RootReason::PartialDefence};
    }
  }

  // The first ordering: gains, the table move in front.
  RootScores rootScores = engineGain.gains;
  if (tableMove != NoMove) rootScores[tableMove] = TableMoveScore;
  CellIndex best = tableMove;
  RootResult result{NoMove, 0, 0, RootReason::Searched};

  // Iterative deepening.
  const bool several = limits.candidates > 1;
  for (int depth = FirstIterationDepth;; depth += IterationDepthStep) {
    // Order by the last iteration's values.
    restartPicking(candidates);
    orderRootMoves(candidates, rootScores);
    // A single candidate needs no search; none ends it.
    const std::uint16_t remaining = remainingMoves(candidates);
    if (remaining == 0) break;
    if (best == NoMove) best = candidates.cells[candidates.cursor];
    if (remaining == 1) {
      result.move = candidates.cells[candidates.cursor];
      result.reason = RootReason::OnlyMove;
      return result;
    }
    // Limits that allow no search: the first iteration's first move, unsearched.
    if (limits.maxDepth < FirstIterationDepth) {
      result.move = best;
      result.reason = RootReason::NotSearched;
      return result;
    }

    // Every candidate; after the first, a null window tests whether a move beats the best so
    // far before it gets a full window. An analysis that asks for several candidates gives
    // full windows until it has them, then tests against the last of them (the bar).
    Value alpha = Value(-Infinite);
    bool fullWindow = true;
    RootCandidates top;
    while (remainingMoves(candidates) > 0) {
      const CellIndex m = nextMove(candidates);
      searchControl.searchingDepth = depth;
      searchControl.searchingMove = m;
      if (limits.observer) limits.observer->searching();
      const CellIndex prevBest = best;
      const bool losing = alpha <= -DecisiveValue;
      const Value bar = several ? top.bar(limits.candidates) : alpha;
      position.board[m] = Engine;
      const auto fullSearch = [&] {
        handDown(&root, Engine, m, std::int16_t(depth));
        return Value(-opponentFull(position, &child, Value(-Infinite), Value(-bar)));
      };
      Value v;
      if (several ? top.count < limits.candidates : fullWindow) {
        v = fullSearch();
      } else {
        handDown(&root, Engine, m, std::int16_t(depth));
        const Value probe = Value(-opponentScout(position, &child, Value(-bar)));
        v = probe > bar ? fullSearch() : bar;
      }
      position.board[m] = Empty;
      // A stopped iteration's values mean nothing: keep the best move found so far, or when
      // every move so far loses, the move that was being searched.
      if (searchControl.stopSearch) {
        result.move = losing ? m : prevBest;
        return result;
      }
      rootScores[m] = v;
      if (several && v > bar) top.insert(m, v, limits.candidates);
      if (v > alpha) {
        alpha = v;
        best = m;
        fullWindow = false;
      }
    }
    result.value = alpha;
    result.depth = depth;
    if (limits.observer)
      limits.observer->iterationDone({best, alpha, depth, RootReason::Searched}, top, position);

    // The search already reaches the decided end of the game, or of the board.
    if (reachesEnd(depth, alpha, stones)) break;
    // No new iteration after the soft deadline.
    if (limits.useClock && monotonicNanos() >= limits.softDeadline) break;
    // Up to the last iteration depth.
    if (depth + IterationDepthStep > limits.maxDepth) break;
  }
  // The best move of the last completed iteration.
  result.move = best;
  return result;
}

RootResult chooseMove(Position& position, const SearchLimits& limits) {
  const RunningSearch running(limits);
  const RootResult result = position.history.empty()
                                ? RootResult{centreCell, 0, 0, RootReason::FirstStone}
                                : searchRoot(position, limits);
  if (limits.observer) limits.observer->searchDone(result, position);
  return result;
}

}  // namespace vireo
