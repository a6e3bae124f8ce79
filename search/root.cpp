// Root move selection: the answers that need no search, the filter against the Opponent's
// double fours, and iterative deepening over the remaining candidates.
#include <algorithm>
#include <cstdint>

#include "position/evaluation.h"
#include "position/move_list.h"
#include "position/threat_map.h"
#include "search/control.h"
#include "search/defence.h"
#include "search/node.h"
#include "search/search.h"
#include "threats/ordering.h"
#include "threats/transposition.h"

namespace vireo {

namespace {

/// The empty cell of the first window, in window order, that holds a live four of `player`;
/// NoMove when there is none.
CellIndex firstFourCompletion(const Position& position, Player player) {
  for (int w = 0; w < WindowCount; ++w) {
    if (!isLiveFour(player, position.windowCodes[w])) continue;
    EmptyCells empty;
    emptyCellsOfWindow(empty, position, WindowIndex(w));
    return empty.cells[0];
  }
  return NoMove;
}

/// The cell that defuses the most double-four groups, the lowest on ties.
CellIndex bestCover(const CoverCounts& covers) {
  int best = 0;
  for (int c = 1; c < CellCount; ++c)
    if (covers[c] > covers[best]) best = c;
  return CellIndex(best);
}

/// Plies from the root to the decided end of the game that `value` announces, or to the
/// end of the board when it announces none.
int distanceToEnd(Value value, std::size_t rootStones) {
  int dist = CellCount;
  if (value >= DecisiveValue)
    dist = WinBase - value;
  else if (value <= -DecisiveValue)
    dist = value + WinBase;
  return dist - int(rootStones) - 1;
}

}  // namespace

RootResult searchRoot(Position& position) {
  const std::uint16_t stones = std::uint16_t(position.history.size());

  // Step 1. Both players' gains from the window codes.
  GainTable engineGain;
  GainTable opponentGain;
  computeEngineGain(engineGain, position);
  computeOpponentGain(opponentGain, position);

  // Step 2. Both players' links between the empty cells of their live threes.
  ThreatMap engineThreats;
  ThreatMap opponentThreats;
  buildThreatMap(engineThreats, position, Engine);
  buildThreatMap(opponentThreats, position, Opponent);

  // Step 3. The candidates and the hash.
  NeighbourCounts counts;
  MoveList candidates;
  buildMoveList(candidates, counts, position);
  HashedPosition hashed = positionHash(position);

  // Step 4. The static evaluation, Engine's view.
  const Value eval = staticEvaluation(position);

  // Step 5. Complete our own five.
  if (const CellIndex five = firstFourCompletion(position, Engine); five != NoMove) return {five, 0, 0};
  // Step 6. Block the Opponent's five.
  if (const CellIndex block = firstFourCompletion(position, Opponent); block != NoMove) return {block, 0, 0};
  // Step 7. Make two fours at once.
  if (engineThreats.groupCount > 0 && engineThreats.groups[0].owner != NoMove)
    return {engineThreats.groups[0].owner, 0, 0};

  // Step 8. An exact table entry for this position: a decided one is played, another one
  // only puts its move first.
  CellIndex tableMove = NoMove;
  if (const TableEntry& entry = slotFor(hashed.hash);
      entryMatches(entry, hashed.hash, eval) && entry.lower == entry.upper && entry.move < CellCount) {
    tableMove = entry.move;
    if (entry.lower >= DecisiveValue || entry.lower <= -DecisiveValue) return {tableMove, 0, 0};
  }

  // Step 9. Against the Opponent's double-four cells keep only the cells that defuse them
  // all or that make a four of our own; when none is left, take the best partial defence.
  if (opponentThreats.groupCount > 0) {
    CoverCounts covers;
    countCovers(covers, opponentThreats);
    if (keepDefences(candidates, covers, opponentThreats, engineThreats) == 0) return {bestCover(covers), 0, 0};
  }

  // Step 10. The first ordering: gains, the table move in front.
  RootScores rootScores = engineGain.gains;
  if (tableMove != NoMove) rootScores[tableMove] = TableMoveScore;
  CellIndex best = tableMove;
  RootResult result{NoMove, 0, 0};

  // Step 11. Iterative deepening.
  for (int depth = FirstIterationDepth;; depth += IterationDepthStep) {
    // Step 11.1. Order by the last iteration's values.
    restartPicking(candidates);
    orderRootMoves(candidates, rootScores);
    // Steps 11.2 and 11.3. A single candidate needs no search; none ends it.
    const std::uint16_t remaining = remainingMoves(candidates);
    if (remaining == 0) break;
    if (best == NoMove) best = candidates.cells[candidates.cursor];
    if (remaining == 1) {
      result.move = candidates.cells[candidates.cursor];
      return result;
    }

    // Steps 11.4 and 11.5. Every candidate; after the first, a null window tests whether a
    // move beats the best so far before it gets a full window.
    Value alpha = Value(-Infinite);
    bool fullWindow = true;
    while (remainingMoves(candidates) > 0) {
      const CellIndex m = nextMove(candidates);
      const CellIndex prevBest = best;
      const bool losing = alpha <= -DecisiveValue;
      position.board[m] = Engine;
      const Value childEval = Value(-Value(eval + engineGain.gains[m]));
      const std::uint16_t childPly = std::uint16_t(stones + 2);
      const auto fullSearch = [&] {
        return Value(-opponentFull(position, std::int16_t(depth), childPly, Value(-Infinite), Value(-alpha),
                                   childEval, opponentGain, engineGain, candidates, opponentThreats, engineThreats,
                                   hashed));
      };
      Value v;
      if (fullWindow) {
        v = fullSearch();
      } else {
        const Value probe = Value(-opponentScout(position, std::int16_t(depth), childPly, Value(-alpha), childEval,
                                                 opponentGain, engineGain, candidates, opponentThreats,
                                                 engineThreats, hashed));
        v = probe > alpha ? fullSearch() : alpha;
      }
      position.board[m] = Empty;
      // A stopped iteration's values mean nothing: keep the best move found so far, or when
      // every move so far loses, the move that was being searched.
      if (searchControl.stopSearch) {
        result.move = losing ? m : prevBest;
        return result;
      }
      rootScores[m] = v;
      if (v > alpha) {
        alpha = v;
        best = m;
        fullWindow = false;
      }
    }
    result.value = alpha;
    result.depth = depth;

    // Step 11.6. The search already reaches the decided end of the game, or of the board.
    if (depth / PlyDepth >= distanceToEnd(alpha, stones)) break;
    // Step 11.7. No new iteration after the soft deadline.
    if (searchControl.useClock && monotonicNanos() >= searchControl.softDeadline) break;
    // Step 11.8. Up to the last iteration depth.
    if (depth + IterationDepthStep > searchControl.maxDepth) break;
  }
  // Step 12.
  result.move = best;
  return result;
}

RootResult lastSearch{NoMove, 0, 0};

CellIndex chooseMove(Position& position) {
  lastSearch = position.history.empty() ? RootResult{centreCell, 0, 0} : searchRoot(position);
  return lastSearch.move;
}

}  // namespace vireo
