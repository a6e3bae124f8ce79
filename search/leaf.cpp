// The horizon node: the Opponent's best one-move answer to the Engine's last move, read from
// the threat maps and the gains without searching.
#include "search/control.h"
#include "search/defence.h"
#include "search/node.h"

namespace vireo {

namespace {

/// The Engine's links with its last move counted. The move is on the board but not in the
/// codes, so its windows are read one stone short.
void engineThreatsAfter(ThreatMap& engineThreats, const ThreatMap& parentThreats, const Position& position,
                        CellIndex lastMove) {
  engineThreats = parentThreats;
  updateEngineThreatMapHorizon(engineThreats, position, lastMove);
}

/// The Opponent's links after the Engine's last move: the cell is gone.
void opponentThreatsAfter(ThreatMap& opponentThreats, const ThreatMap& parentThreats, CellIndex lastMove) {
  opponentThreats = parentThreats;
  unlinkCell(opponentThreats, lastMove);
}

/// The Opponent's gains with the Engine's last move counted.
void opponentGainsAfter(GainTable& gains, const GainTable& parentGains, const Position& position,
                        CellIndex lastMove) {
  gains = parentGains;
  applyOpponentGainDeltasHorizon(gains, position, lastMove);
}

/// The Engine has just made a four: the Opponent must block on forcedBlock.
Value answerForcedBlock(Position& position, std::uint16_t ply, Value alpha, Value beta, Value eval,
                        const GainTable& gainMover, CellIndex lastMove, CellIndex forcedBlock,
                        const ThreatMap& threatsMover, const ThreatMap& threatsOther) {
  // Step 3.1. The links after the four; the Opponent's are needed only against double fours.
  ThreatMap engineThreats;
  engineThreatsAfter(engineThreats, threatsOther, position, lastMove);
  // Step 3.2. A block that makes no four and leaves a double-four cell loses.
  if (engineThreats.groupCount > 0) {
    ThreatMap opponentThreats;
    opponentThreatsAfter(opponentThreats, threatsMover, lastMove);
    if (!hasPartner(opponentThreats, forcedBlock) && !defusesEveryGroup(engineThreats, forcedBlock))
      return clampToWindow(lossValue(ply + 4u), alpha, beta);
  }
  // Step 3.3. Otherwise the block's static value.
  GainTable gains;
  opponentGainsAfter(gains, gainMover, position, lastMove);
  return clampToWindow(Value(eval + gains.gains[forcedBlock]), alpha, beta);
}

}  // namespace

Value opponentLeaf(Position& position, std::uint16_t ply, Value alpha, Value beta, Value eval,
                   const GainTable& gainMover, const MoveList& parentMoves, const ThreatMap& threatsMover,
                   const ThreatMap& threatsOther) {
  ++searchControl.nodes;

  // Step 1. The Engine's last move and what it made.
  const CellIndex lastMove = lastPickedCell(parentMoves);
  const std::int16_t fourPartner = threatsOther.partner[lastMove];

  // Step 2. Two fours at once: the Engine completes five next.
  if (isGroupRef(fourPartner)) return clampToWindow(lossValue(ply + 2u), alpha, beta);

  // Step 3. One four: the block is the only answer.
  if (isSinglePartner(fourPartner))
    return answerForcedBlock(position, ply, alpha, beta, eval, gainMover, lastMove, CellIndex(fourPartner),
                             threatsMover, threatsOther);

  // Step 4.1. No four: any candidate may answer.
  MoveList childMoves;
  childMoveList(parentMoves, childMoves);
  Value result = alpha;
  if (childMoves.count == 0) {
    // A full board: a draw.
    result = clampToWindow(0, alpha, beta);
  } else {
    // Step 4.2. Against the Engine's double-four cells only the cells that defuse them all,
    // or that make a four, are answers.
    ThreatMap engineThreats;
    engineThreatsAfter(engineThreats, threatsOther, position, lastMove);
    bool lost = false;
    if (engineThreats.groupCount > 0) {
      ThreatMap opponentThreats;
      opponentThreatsAfter(opponentThreats, threatsMover, lastMove);
      lost = filterDefences(childMoves, engineThreats, opponentThreats) == 0;
    }
    if (lost) {
      result = clampToWindow(lossValue(ply + 4u), alpha, beta);
    } else {
      // Step 4.3. The Opponent's gains after the last move.
      GainTable gains;
      opponentGainsAfter(gains, gainMover, position, lastMove);
      // Step 4.4. The best static value among the candidates, in list order.
      for (int i = childMoves.cursor; i < childMoves.pickEnd; ++i) {
        const Value v = Value(eval + gains.gains[childMoves.cells[i]]);
        if (v >= beta) {
          result = beta;
          break;
        }
        if (v > result) result = v;
      }
    }
  }
  // Step 4.5. Give the neighbour counts back.
  releaseMoveList(childMoves);
  return result;
}

}  // namespace vireo
