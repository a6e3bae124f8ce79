// The horizon node: the Opponent's best one-move answer to the Engine's last move, read from
// the threat maps and the gains without searching.
#include <array>

#include "search/control.h"
#include "search/defence.h"
#include "search/node.h"
#include "threats/four_threat.h"
#include "threats/record_copy.h"

namespace vireo {

namespace {

/// Cells that enter the 5 x 5 square of a stone with one new stone: at most its square.
inline constexpr int MaxEnteringCells = 24;

/// The Opponent's candidates after the Engine's last move, the cells childMoveList would list
/// (the parent's cells but the move, then the empty cells near no stone before it), read in
/// place. Every result of the horizon node depends only on which cells these are, not on
/// their order, so no list is derived and the neighbour counts stay untouched.
class ReplyCells {
 public:
  ReplyCells(const MoveList& parent, CellIndex lastMove) : parent_(parent) {
    const NeighbourRow& row = NeighbourTable[lastMove];
    for (int k = 0; k < row.count(); ++k) {
      const CellIndex c = row.cells[k];
      if (parent.counts[c] == 0 && parent.board[c] == Empty) entering_[enteringCount_++] = c;
    }
  }
  int size() const { return parent_.count - 1 + enteringCount_; }
  /// Calls visit(cell) for every cell until it returns false; false when it was stopped.
  template <typename Visit>
  bool forEach(Visit&& visit) const {
    for (int i = 0; i < parent_.lastPicked; ++i)
      if (!visit(parent_.cells[i])) return false;
    for (int i = parent_.lastPicked + 1; i < parent_.count; ++i)
      if (!visit(parent_.cells[i])) return false;
    for (int i = 0; i < enteringCount_; ++i)
      if (!visit(entering_[i])) return false;
    return true;
  }

 private:
  const MoveList& parent_;
  std::array<CellIndex, MaxEnteringCells> entering_;
  int enteringCount_ = 0;
};

/// Whether the Engine's links may hold a double-four cell once its last move counts. They
/// may when they hold one now: the update decides. Otherwise only a link the move makes can
/// open one, when it gives a cell a second partner; the links are followed in the update's
/// order on the cells they touch, without a copy of the map, and false means that the update
/// leaves no group (the standard rule's flank unlinking only takes links away).
bool mayHoldGroups(const ThreatMap& engineThreats, const Position& position, CellIndex lastMove) {
  if (engineThreats.groupCount > 0) return true;
  constexpr std::int16_t None = std::int16_t(NoMove);
  // Without groups every link is one partner: lastMove's partner is left with none.
  const std::int16_t freed = engineThreats.partner[lastMove];
  struct Link {
    CellIndex cell;
    std::int16_t partner;
  };
  std::array<Link, 2 * DirectionCount * 5> made;
  int madeCount = 0;
  const auto partnerOf = [&](CellIndex x) {
    for (int i = madeCount - 1; i >= 0; --i)
      if (made[i].cell == x) return made[i].partner;
    return std::int16_t(x) == freed ? None : engineThreats.partner[x];
  };
  // The Engine twos that the move makes threes: their two empty cells become partners.
  return !forEachMatchThrough(position, lastMove, RunMatcher(EngineTwos), [&](CellIndex a, CellIndex b) {
    const std::int16_t pa = partnerOf(a), pb = partnerOf(b);
    if ((pa != None && pa != std::int16_t(b)) || (pb != None && pb != std::int16_t(a))) return false;
    made[madeCount++] = {a, std::int16_t(b)};
    made[madeCount++] = {b, std::int16_t(a)};
    return true;
  });
}

/// What the horizon node works from: the position, the Engine's node above it (its list, the
/// Opponent's gains and both players' links, all before the Engine's last move), that move,
/// the ply number, the evaluation and the window.
struct Horizon {
  Position& position;
  const SearchPly& parent;
  CellIndex lastMove;
  std::uint16_t ply;
  Value eval, alpha, beta;

  const ThreatMap& opponentThreats() const { return parent.threatsOf(Opponent); }
  const ThreatMap& engineThreats() const { return parent.threatsOf(Engine); }
  Value clamped(Value v) const { return clampToWindow(v, alpha, beta); }
  /// The Opponent loses: the Engine completes five two moves on.
  Value lost() const { return clamped(lossValue(ply + 4u)); }
  /// Whether the Engine's double-four cells cannot change a result: it is alpha already, and
  /// the loss they may bring (fewer answers, or none) is not above alpha either.
  bool standsAgainstDoubleFours(Value result) const { return result == alpha && lossValue(ply + 4u) <= alpha; }
  /// The Opponent's gains with the Engine's last move counted.
  void opponentGainsAfter(GainTable& gains) const {
    copyGainTable(gains, parent.gainsOf(Opponent));
    applyOpponentGainDeltasHorizon(gains, position, lastMove);
  }
  /// The Engine's links with its last move counted, when they may hold a double-four cell;
  /// false (and `links` unwritten) when they hold none. The move is on the board but not in
  /// the codes, so its windows are read one stone short.
  bool engineGroupsAfter(ThreatMap& links) const {
    if (!mayHoldGroups(engineThreats(), position, lastMove)) return false;
    copyThreatMap(links, engineThreats());
    updateEngineThreatMapHorizon(links, position, lastMove);
    return links.groupCount > 0;
  }
};

/// The best static value among the cells `keep` accepts, clamped: beta as soon as one
/// reaches it.
template <typename Keep>
Value bestReply(const Horizon& h, const ReplyCells& cells, const GainTable& gains, Keep&& keep) {
  Value result = h.alpha;
  cells.forEach([&](CellIndex c) {
    if (!keep(c)) return true;
    const Value v = Value(h.eval + gains.gains[c]);
    if (v >= h.beta) {
      result = h.beta;
      return false;
    }
    if (v > result) result = v;
    return true;
  });
  return result;
}

/// The Engine has just made a four: the Opponent must block on forcedBlock.
Value answerForcedBlock(const Horizon& h, CellIndex forcedBlock) {
  // The block's static value, read first: when it is alpha already, double fours change
  // nothing.
  GainTable gains;
  h.opponentGainsAfter(gains);
  const Value value = h.clamped(Value(h.eval + gains.gains[forcedBlock]));
  if (h.standsAgainstDoubleFours(value)) return value;
  // A block that makes no four and leaves a double-four cell loses. The Opponent's block is
  // a four when forcedBlock keeps a partner without lastMove.
  ThreatMap engineThreats;
  if (h.engineGroupsAfter(engineThreats) && !partnerSurvives(h.opponentThreats(), forcedBlock, h.lastMove) &&
      !defusesEveryGroup(engineThreats, forcedBlock))
    return h.lost();
  return value;
}

/// The Engine holds double-four cells after its last move: only the cells that defuse them
/// all, or that make a four for the Opponent, are answers; a loss when there is none.
Value answerDoubleFours(const Horizon& h, const ReplyCells& cells, const GainTable& gains,
                        const ThreatMap& engineThreats) {
  ThreatMap opponentCopy;
  const ThreatMap& opponentThreats = withoutCell(opponentCopy, h.opponentThreats(), h.lastMove);
  CoverCounts covers;
  countCovers(covers, engineThreats);
  const auto keep = [&](CellIndex c) {
    return covers[c] == engineThreats.groupCount || hasPartner(opponentThreats, c);
  };
  if (cells.forEach([&](CellIndex c) { return !keep(c); })) return h.lost();
  return bestReply(h, cells, gains, keep);
}

}  // namespace

Value opponentLeaf(Position& position, const SearchPly* node, Value alpha, Value beta) {
  ++searchControl.nodes;
  const SearchPly& parent = node[-1];

  // The Engine's last move and what it made.
  const CellIndex lastMove = lastPickedCell(parent.moves);
  const std::int16_t fourPartner = parent.threatsOf(Engine).partner[lastMove];
  const Horizon h{position, parent, lastMove, node->ply, node->eval, alpha, beta};

  // Two fours at once: the Engine completes five next.
  if (isGroupRef(fourPartner)) return h.clamped(lossValue(h.ply + 2u));

  // One four: the block is the only answer.
  if (isSinglePartner(fourPartner)) return answerForcedBlock(h, CellIndex(fourPartner));

  // No four: any candidate may answer. A full board is a draw.
  const ReplyCells cells(parent.moves, lastMove);
  if (cells.size() == 0) return h.clamped(0);

  // The Opponent's gains and the best static value among all the candidates, read first:
  // when it is alpha already, double fours change nothing.
  GainTable gains;
  h.opponentGainsAfter(gains);
  const Value best = bestReply(h, cells, gains, [](CellIndex) { return true; });
  if (h.standsAgainstDoubleFours(best)) return best;

  // Against the Engine's double-four cells only the cells that defuse them all, or that make
  // a four, are answers.
  ThreatMap engineThreats;
  if (h.engineGroupsAfter(engineThreats)) return answerDoubleFours(h, cells, gains, engineThreats);
  return best;
}

}  // namespace vireo
