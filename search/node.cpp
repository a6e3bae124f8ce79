// The alpha-beta node, written once for both movers and both window kinds.
#include "search/node.h"

#include <optional>

#include "search/control.h"
#include "search/defence.h"
#include "search/limits.h"
#include "threats/four_threat.h"
#include "threats/ordering.h"
#include "threats/record_copy.h"

namespace vireo {

namespace {

/// What differs between engineScout, opponentScout, engineFull and opponentFull.
template <Player Mover, NodeKind Kind>
struct NodeTraits {
  static constexpr Player Other = otherPlayer(Mover);
  static constexpr bool FullWindow = Kind == FullNode;
  /// Depth given to the four-threat search for a move that makes a four.
  static constexpr std::int16_t ThreatDepth = FullWindow ? FullThreatDepth : ScoutThreatDepth;
  /// Ordering bonus of a four-making cell.
  static constexpr std::int16_t KeyBonus = FullWindow ? FullFourBonus : ScoutFourBonus;
  /// Only full-window nodes extend forced and narrowed lines.
  static constexpr bool Extends = FullWindow;
  static constexpr auto limitMoves = FullWindow ? &limitFullMoves : &limitScoutMoves;
  static constexpr auto orderMoves = FullWindow ? &orderFullMoves : &orderScoutMoves;
  /// The other side's nodes below this one; an Engine move near the horizon is answered by
  /// the horizon node instead.
  static constexpr auto scoutChild = Mover == Engine ? &opponentScout : &engineScout;
  static constexpr auto fullChild = Mover == Engine ? &opponentFull : &engineFull;
  static constexpr bool HorizonChild = Mover == Engine;
};

/// Whether every move searched with this child depth (the node's childDepth) is answered by
/// the horizon node: null-window nodes give their children depth - 10 whatever childDepth
/// says.
template <Player Mover, NodeKind Kind>
constexpr bool answeredAtHorizon(std::int16_t depth, std::int16_t childDepth) {
  using T = NodeTraits<Mover, Kind>;
  return T::HorizonChild && (T::FullWindow ? childDepth : std::int16_t(depth - PlyDepth)) < HorizonDepth;
}

/// The moves of a node whose children are all horizon nodes, in node order until `tryMove`
/// gives the node's result. The horizon node reads only which cells the list holds, so the
/// moves are selected one by one instead of sorting the whole list (the move-count limit
/// usually ends the loop after a few). The packed keys live on this call's frame only, below
/// which no deep line runs.
template <typename TryMove>
[[gnu::noinline]] std::optional<Value> searchSelected(MoveList& list, const GainTable& gains,
                                                      const ThreatMap& threats, std::int16_t bonus,
                                                      TryMove& tryMove) {
  SelectionOrder order(list, gains, threats, bonus);
  while (remainingMoves(list) > 0)
    if (const std::optional<Value> result = tryMove(order.pick(list))) return result;
  return std::nullopt;
}

/// Gives the neighbour counts of a derived move list back on every way out of the node.
class ReleaseOnExit {
 public:
  explicit ReleaseOnExit(const MoveList& list) : list_(list) {}
  ~ReleaseOnExit() { releaseMoveList(list_); }
  ReleaseOnExit(const ReleaseOnExit&) = delete;
  ReleaseOnExit& operator=(const ReleaseOnExit&) = delete;

 private:
  const MoveList& list_;
};

/// The node procedure. A null-window node runs it with alpha = beta - 1 and never moves
/// alpha, so the window rules below serve both kinds.
template <Player Mover, NodeKind Kind>
Value searchNode(Position& position, std::int16_t depth, std::uint16_t ply, Value alpha, Value beta, Value eval,
                 const GainTable& gainMover, const GainTable& gainOther, const MoveList& parentMoves,
                 const ThreatMap& threatsMover, const ThreatMap& threatsOther, HashedPosition hashed) {
  using T = NodeTraits<Mover, Kind>;
  ++searchControl.nodes;

  // Step 1. The other side's move that led here: on the board, not yet in the codes.
  const CellIndex lastMove = lastPickedCell(parentMoves);

  // Step 2. Bounds from the distance to the end: no line from here wins or loses faster
  // than a five at this ply.
  const int q = ply & 0xff;
  if (alpha >= WinBase - q) return alpha;
  if (beta <= q - WinBase) return beta;
  if constexpr (T::FullWindow) {
    if (beta > WinBase - q) beta = Value(WinBase - q);
    if (alpha < q - WinBase) alpha = Value(q - WinBase);
  }

  // Step 3. The other side has just made two fours at once and completes five next.
  if (isGroupRef(threatsOther.partner[lastMove])) return clampToWindow(lossValue(ply + 2u), alpha, beta);

  // Step 4. The hash of this node's position.
  addStoneKey(hashed, T::Other, lastMove);

  // Step 5. Probe the table and claim the slot this node writes.
  SlotClaim claim;
  if constexpr (T::FullWindow)
    claim = claimFullSlot(hashed.hash, eval, depth, alpha, beta);
  else
    claim = claimScoutSlot(hashed.hash, eval, depth, beta);
  if (claim.cutoff) return claim.value;
  TableEntry& slot = *claim.slot;
  // The table move is searched first: its child's slot loads while this node gets ready.
  if (claim.tableMove < CellCount && (!T::HorizonChild || depth - PlyDepth >= HorizonDepth))
    prefetchSlot(hashed.hash ^ stoneKey(position.firstPlayer, Mover, claim.tableMove));

  // Step 6. The clock, read only where a subtree is big enough to matter.
  if (depth > ClockDepth) {
    if (searchControl.stopSearch) return Infinite;
    if (searchControl.useClock && monotonicNanos() >= searchControl.hardDeadline) {
      searchControl.stopSearch = true;
      return Infinite;
    }
  }

  // Step 7. The last move enters the window codes (lifted again on every return).
  const PlacedStone placed(position, lastMove, T::Other);

  // Step 8. Both threat maps after the last move, copied only where the move changes them.
  ThreatMap moverCopy;
  const ThreatMap& moverThreats = withoutCell(moverCopy, threatsMover, lastMove);
  ThreatMap otherCopy;
  const ThreatMap& otherThreats = withOwnStone(otherCopy, threatsOther, position, T::Other, lastMove);

  // Step 9. A four of the other side leaves one answer: its completion cell.
  const std::int16_t fourPartner = threatsOther.partner[lastMove];
  const bool forced = isSinglePartner(fourPartner);
  const CellIndex forcedBlock = CellIndex(fourPartner);

  // Every decided result is written as an exact value before the node returns it.
  const auto decided = [&](Value loss) {
    slot.lower = slot.upper = loss;
    return clampToWindow(loss, alpha, beta);
  };

  // Step 10. A block that makes no four of our own and leaves a double-four cell loses.
  if (forced && !hasPartner(moverThreats, forcedBlock) && !defusesEveryGroup(otherThreats, forcedBlock))
    return decided(lossValue(ply + 4u));

  MoveList childMoves;
  childMoveList(parentMoves, childMoves);
  const ReleaseOnExit release(childMoves);

  // Step 12 (without a forced block). Against double-four cells only the cells that defuse
  // them all, or that make a four, are worth trying.
  std::int16_t childDepth = std::int16_t(depth - PlyDepth);
  if (!forced && otherThreats.groupCount > 0) {
    if (filterDefences(childMoves, otherThreats, moverThreats) == 0) return decided(lossValue(ply + 4u));
    if constexpr (T::Extends) childDepth += DefenceExtension;
  }

  // Step 13 (and the gains of step 11). Both gain tables after the last move.
  GainTable moverGains;
  copyGainTable(moverGains, gainMover);
  applyGainDeltas(moverGains, position, lastMove, T::Other, Mover);
  GainTable otherGains;
  copyGainTable(otherGains, gainOther);
  applyGainDeltas(otherGains, position, lastMove, T::Other, T::Other);

  bool firstMove = true;  // full-window: no move has raised alpha yet

  // The move step: search the mover's cell m and return its value from the mover's view.
  const auto searchMove = [&](CellIndex m, std::int16_t moveDepth) -> Value {
    // The child's slot starts loading while the four-threat search and the child's first
    // steps run (a horizon child reads no slot).
    if (!T::HorizonChild || (T::FullWindow ? moveDepth : std::int16_t(depth - PlyDepth)) >= HorizonDepth)
      prefetchSlot(hashed.hash ^ stoneKey(position.firstPlayer, Mover, m));
    const Value childEval = Value(-Value(eval + moverGains.gains[m]));
    const std::uint16_t childPly = std::uint16_t(ply + 1);
    position.board[m] = Mover;
    Value v;
    // A four is first tried as a win by continuous fours; a proof spares the child search.
    if (hasPartner(moverThreats, m)) {
      v = Value(-answerFour<Mover>(position, T::ThreatDepth, childPly, otherThreats, moverThreats, m, m));
      if (v >= DecisiveValue) {
        position.board[m] = Empty;
        return v;
      }
    }
    if constexpr (!T::FullWindow) {
      const std::int16_t scoutDepth = std::int16_t(depth - PlyDepth);
      if (T::HorizonChild && scoutDepth < HorizonDepth)
        v = Value(-opponentLeaf(position, childPly, Value(-beta), Value(1 - beta), childEval, otherGains,
                                childMoves, otherThreats, moverThreats));
      else
        v = Value(-T::scoutChild(position, scoutDepth, childPly, Value(1 - beta), childEval, otherGains, moverGains,
                                 childMoves, otherThreats, moverThreats, hashed));
    } else {
      const bool leaf = T::HorizonChild && moveDepth < HorizonDepth;
      // Once a move has raised alpha, a null-window probe must beat it before a full search.
      if (!firstMove && depth >= ProbeDepth) {
        const Value probe =
            leaf ? Value(-opponentLeaf(position, childPly, Value(-alpha - 1), Value(-alpha), childEval, otherGains,
                                       childMoves, otherThreats, moverThreats))
                 : Value(-T::scoutChild(position, moveDepth, childPly, Value(-alpha), childEval, otherGains,
                                        moverGains, childMoves, otherThreats, moverThreats, hashed));
        if (probe <= alpha) {
          position.board[m] = Empty;
          return alpha;
        }
      }
      v = leaf ? Value(-opponentLeaf(position, childPly, Value(-beta), Value(-alpha), childEval, otherGains,
                                     childMoves, otherThreats, moverThreats))
               : Value(-T::fullChild(position, moveDepth, childPly, Value(-beta), Value(-alpha), childEval,
                                     otherGains, moverGains, childMoves, otherThreats, moverThreats, hashed));
    }
    position.board[m] = Empty;
    return v;
  };

  // After every child search: a stopped search leaves the slot as it was found.
  const auto stopped = [&] {
    if (!searchControl.stopSearch) return false;
    restoreSlot(claim);
    return true;
  };
  // The outcome of a node that searched a single move, without a best move.
  const auto storeOutcome = [&](Value v) {
    if (v >= beta) {
      slot.lower = beta;
      return beta;
    }
    if (v > alpha) {
      slot.lower = slot.upper = v;
      return v;
    }
    slot.upper = alpha;
    return alpha;
  };
  // A move that raised alpha in a full-window node.
  const auto raiseAlpha = [&](Value v, CellIndex move) {
    slot.lower = v;
    slot.move = move;
    alpha = v;
    firstMove = false;
  };
  const std::uint16_t rootDistance = std::uint16_t(ply - position.history.size() - 1);

  // Step 11. The forced block is the only move.
  if (forced) {
    pickMove(childMoves, forcedBlock);
    const Value v = searchMove(forcedBlock, std::int16_t(depth - PlyDepth + ForcedBlockExtension));
    if (stopped()) return Infinite;
    return storeOutcome(v);
  }

  // A full board offers no move: a draw.
  if (remainingMoves(childMoves) == 0) return storeOutcome(0);

  // Step 14. A single candidate is searched a little deeper.
  if (remainingMoves(childMoves) == 1) {
    const CellIndex m = nextMove(childMoves);
    const Value v = searchMove(m, T::Extends ? std::int16_t(childDepth + SingleMoveExtension) : childDepth);
    if (stopped()) return Infinite;
    return storeOutcome(v);
  }

  // Step 15. The table move first, without any ordering.
  if (claim.tableMove < CellCount && tryPickMove(childMoves, claim.tableMove)) {
    const Value v = searchMove(claim.tableMove, childDepth);
    if (stopped()) return Infinite;
    slot.move = claim.tableMove;
    if (v >= beta) {
      slot.lower = beta;
      return beta;
    }
    if (T::FullWindow && v > alpha) raiseAlpha(v, claim.tableMove);
    T::limitMoves(childMoves, v, depth, rootDistance);
  }

  // Step 16. The first selected move is searched a tenth of a ply deeper.
  // Step 17. It is found by one scan, past any move-count limit. A cutoff or a new alpha from
  // it is stored without a move: the scan finds it again at no cost.
  {
    const CellIndex m = pickBestKeyed(childMoves, moverGains, moverThreats, T::KeyBonus);
    const Value v = searchMove(m, T::Extends ? std::int16_t(childDepth + FirstMoveExtension) : childDepth);
    if (stopped()) return Infinite;
    if (v >= beta) {
      slot.move = NoMove;
      slot.lower = beta;
      return beta;
    }
    if (T::FullWindow && v > alpha) raiseAlpha(v, NoMove);
    T::limitMoves(childMoves, v, depth, rootDistance);
  }

  // Step 18. A last remaining candidate needs no ordering.
  if (remainingMoves(childMoves) == 1) {
    const CellIndex m = nextMove(childMoves);
    const Value v = searchMove(m, childDepth);
    if (stopped()) return Infinite;
    if (v >= beta) {
      slot.move = m;
      slot.lower = beta;
      return beta;
    }
    if (T::FullWindow && v > alpha) raiseAlpha(v, m);
  } else if (remainingMoves(childMoves) >= 2) {
    // Step 19. The rest in order of gain, as far as the move-count limit allows. The node's
    // result when move m ends it (a cutoff, or the stop), else nothing.
    const auto tryMove = [&](CellIndex m) -> std::optional<Value> {
      const Value v = searchMove(m, childDepth);
      if (stopped()) return Infinite;
      if (v >= beta) {
        slot.move = m;
        slot.lower = beta;
        return beta;
      }
      if (T::FullWindow && v > alpha) raiseAlpha(v, m);
      T::limitMoves(childMoves, v, depth, rootDistance);
      return std::nullopt;
    };
    std::optional<Value> ended;
    if (answeredAtHorizon<Mover, Kind>(depth, childDepth)) {
      ended = searchSelected(childMoves, moverGains, moverThreats, T::KeyBonus, tryMove);
    } else {
      // Deeper children copy this list as it lies, so the whole range is sorted. While a move
      // is searched, the slot of the next one is fetched.
      T::orderMoves(childMoves, moverGains, moverThreats);
      while (!ended && remainingMoves(childMoves) > 0) {
        const CellIndex m = nextMove(childMoves);
        if (remainingMoves(childMoves) > 0)
          prefetchSlot(hashed.hash ^ stoneKey(position.firstPlayer, Mover, childMoves.cells[childMoves.cursor]));
        ended = tryMove(m);
      }
    }
    if (ended) return *ended;
  }

  // Step 20. No move reached beta.
  slot.upper = alpha;
  return alpha;
}

}  // namespace

Value engineScout(Position& position, std::int16_t depth, std::uint16_t ply, Value beta, Value eval,
                  const GainTable& gainMover, const GainTable& gainOther, const MoveList& parentMoves,
                  const ThreatMap& threatsMover, const ThreatMap& threatsOther, HashedPosition hashed) {
  return searchNode<Engine, ScoutNode>(position, depth, ply, Value(beta - 1), beta, eval, gainMover, gainOther,
                                       parentMoves, threatsMover, threatsOther, hashed);
}

Value opponentScout(Position& position, std::int16_t depth, std::uint16_t ply, Value beta, Value eval,
                    const GainTable& gainMover, const GainTable& gainOther, const MoveList& parentMoves,
                    const ThreatMap& threatsMover, const ThreatMap& threatsOther, HashedPosition hashed) {
  return searchNode<Opponent, ScoutNode>(position, depth, ply, Value(beta - 1), beta, eval, gainMover, gainOther,
                                         parentMoves, threatsMover, threatsOther, hashed);
}

Value engineFull(Position& position, std::int16_t depth, std::uint16_t ply, Value alpha, Value beta, Value eval,
                 const GainTable& gainMover, const GainTable& gainOther, const MoveList& parentMoves,
                 const ThreatMap& threatsMover, const ThreatMap& threatsOther, HashedPosition hashed) {
  return searchNode<Engine, FullNode>(position, depth, ply, alpha, beta, eval, gainMover, gainOther, parentMoves,
                                      threatsMover, threatsOther, hashed);
}

Value opponentFull(Position& position, std::int16_t depth, std::uint16_t ply, Value alpha, Value beta, Value eval,
                   const GainTable& gainMover, const GainTable& gainOther, const MoveList& parentMoves,
                   const ThreatMap& threatsMover, const ThreatMap& threatsOther, HashedPosition hashed) {
  return searchNode<Opponent, FullNode>(position, depth, ply, alpha, beta, eval, gainMover, gainOther,
                                        parentMoves, threatsMover, threatsOther, hashed);
}

}  // namespace vireo
