// The alpha-beta node, written once for both movers and both window kinds.
#include "search/node.h"

#include "hashing/transposition.h"
#include "position/map_updates.h"
#include "position/record_copy.h"
#include "search/control.h"
#include "search/defence.h"
#include "search/limits.h"
#include "search/move_picker.h"
#include "threats/four_threat.h"

namespace vireo {

namespace {

/// What differs between engineScout, opponentScout, engineFull and opponentFull.
template <Player Mover, NodeKind Kind>
struct NodeTraits {
  static constexpr Player Other = otherPlayer(Mover);
  static constexpr bool FullWindow = Kind == FullNode;
  /// Depth given to the four-threat search for a move that makes a four.
  static constexpr std::int16_t ThreatDepth = FullWindow ? FullThreatDepth : ScoutThreatDepth;
  static constexpr auto limitMoves = FullWindow ? &limitFullMoves : &limitScoutMoves;
  /// The other side's nodes below this one; an Engine move near the horizon is answered by
  /// the horizon node instead.
  static constexpr auto scoutChild = Mover == Engine ? &opponentScout : &engineScout;
  static constexpr auto fullChild = Mover == Engine ? &opponentFull : &engineFull;
  static constexpr bool HorizonChild = Mover == Engine;
};

/// Starts loading the slot of the node that the mover's stone on m leads to (searched with
/// childDepth) and, when the stone makes a four, the slot of the node after its block, the
/// other side's one answer, unless that node is sure to be a horizon node (which reads no
/// slot). The loads run side by side: each may first have to look up its page, and such
/// lookups overlap only when they are asked for together. Always inlined: the optimiser
/// takes a call that only prefetches for one without effect and drops it.
template <Player Mover>
[[gnu::always_inline]] inline void prefetchChildSlots(const Position& position, std::uint64_t hash,
                                                      const ThreatMap& moverThreats, CellIndex m,
                                                      std::int16_t childDepth) {
  constexpr Player Other = otherPlayer(Mover);
  const std::uint64_t childHash = hash ^ stoneKey(position.firstPlayer, Mover, m);
  prefetchSlot(childHash);
  const std::int16_t block = moverThreats.partner[m];
  if (isSinglePartner(block) &&
      !answeredAtHorizon<Other, FullNode>(childDepth, std::int16_t(childDepth - PlyDepth + ForcedBlockExtension)))
    prefetchSlot(childHash ^ stoneKey(position.firstPlayer, Other, CellIndex(block)));
}

/// The node procedure. A null-window node runs it with alpha = beta - 1 and never moves
/// alpha, so the window rules below serve both kinds.
template <Player Mover, NodeKind Kind>
Value searchNode(Position& position, SearchPly* ss, Value alpha, Value beta) {
  using T = NodeTraits<Mover, Kind>;
  constexpr Player Other = T::Other;
  SearchPly& node = ss[0];
  const SearchPly& parent = ss[-1];
  SearchPly& child = ss[1];
  const std::int16_t depth = node.depth;
  const std::uint16_t ply = node.ply;
  ++searchControl.nodes;

  // The other side's move that led here: on the board, not yet in the codes.
  const CellIndex lastMove = lastPickedCell(parent.moves);

  // Bounds from the distance to the end: no line from here wins or loses faster than a five
  // at this ply.
  const int q = ply & 0xff;
  if (alpha >= WinBase - q) return alpha;
  if (beta <= q - WinBase) return beta;
  if constexpr (T::FullWindow) {
    if (beta > WinBase - q) beta = Value(WinBase - q);
    if (alpha < q - WinBase) alpha = Value(q - WinBase);
  }

  // The other side has just made two fours at once and completes five next.
  const ThreatMap& parentOther = parent.threatsOf(Other);
  if (isGroupRef(parentOther.partner[lastMove])) return clampToWindow(lossValue(ply + DoubleFourPlies), alpha, beta);

  // The hash of this node's position.
  node.hash ^= stoneKey(position.firstPlayer, Other, lastMove);

  // The last move enters the window codes (lifted again on every return).
  const PlacedStone placed(position, lastMove, Other);

  // Both players' links after the last move, copied only where the move changes them.
  node.setThreats(Mover, withoutCell(node.copyOf(Mover), parent.threatsOf(Mover), lastMove));
  node.setThreats(Other, withOwnStone(node.copyOf(Other), parentOther, position, Other, lastMove));
  const ThreatMap& moverThreats = node.threatsOf(Mover);
  const ThreatMap& otherThreats = node.threatsOf(Other);

  // A four of the other side leaves one answer: its completion cell.
  const std::int16_t fourPartner = parentOther.partner[lastMove];
  const CellIndex forcedBlock = isSinglePartner(fourPartner) ? CellIndex(fourPartner) : NoMove;

  // A block that makes no four of our own and leaves a double-four cell loses. Like the other
  // losses found before the slot is claimed, it is returned after the claim.
  bool lost = forcedBlock != NoMove && !hasPartner(moverThreats, forcedBlock) &&
              !defusesEveryGroup(otherThreats, forcedBlock);

  // The candidates: the parent's, less the last move, plus the cells it brings near.
  childMoveList(parent.moves, node.moves);

  // Against double-four cells only the cells that defuse them all, or that make a four, are
  // worth trying; without one the node loses.
  std::int16_t childDepth = std::int16_t(depth - PlyDepth);
  if (forcedBlock == NoMove && otherThreats.groupCount > 0) {
    lost = keepDefences(node.moves, otherThreats, moverThreats) == 0;
    if constexpr (T::FullWindow) childDepth += DefenceExtension;
  }

  // Both players' gains after the last move.
  GainTable& moverGains = node.gainsOf(Mover);
  copyGainTable(moverGains, parent.gainsOf(Mover));
  copyGainTable(node.gainsOf(Other), parent.gainsOf(Other));
  applyGainDeltasToBoth(node.gainsOf(Engine), node.gainsOf(Opponent), position, lastMove, Other);

  // Probe the table and claim the slot this node writes. The steps above come first, though a
  // stored bound makes them useless in a few per cent of the probes: the parent asked for the
  // slot before it entered this node, and they give the load the time to arrive.
  SlotClaim claim;
  if constexpr (T::FullWindow)
    claim = claimFullSlot(node.hash, node.eval, depth, alpha, beta);
  else
    claim = claimScoutSlot(node.hash, node.eval, depth, beta);
  if (claim.cutoff) return claim.value;
  TableEntry& slot = *claim.slot;
  // The table move is searched first: its child's slot loads while this node gets ready.
  if (claim.tableMove < CellCount && !answeredAtHorizon<Mover, Kind>(depth, std::int16_t(depth - PlyDepth)))
    prefetchChildSlots<Mover>(position, node.hash, moverThreats, claim.tableMove, childDepth);

  // The clock, read only where a subtree is big enough to matter.
  if (depth > ClockDepth) {
    if (searchControl.stopSearch) return Infinite;
    if (searchControl.useClock && monotonicNanos() >= searchControl.hardDeadline) {
      searchControl.stopSearch = true;
      return Infinite;
    }
  }

  // Every decided result is written as an exact value before the node returns it.
  const auto decided = [&](Value loss) {
    slot.lower = slot.upper = loss;
    return clampToWindow(loss, alpha, beta);
  };

  if (lost) return decided(lossValue(ply + SurvivingGroupPlies));

  // A full board offers no move: a draw.
  if (forcedBlock == NoMove && remainingMoves(node.moves) == 0) {
    if (0 >= beta) {
      slot.lower = beta;
      return beta;
    }
    if (0 > alpha) {
      slot.lower = slot.upper = 0;
      return 0;
    }
    slot.upper = alpha;
    return alpha;
  }

  // Whether a move has raised alpha yet: from then on, in full-window nodes deep enough, a
  // null-window probe must beat alpha before a move gets a full search.
  bool alphaRaised = false;
  const std::uint16_t rootDistance = std::uint16_t(ply - position.history.size() - 1);

  // Search the mover's cell m with the child's depth and give its value from the mover's view.
  const auto searchMove = [&](CellIndex m, std::int16_t moveDepth) -> Value {
    const std::int16_t scoutDepth = std::int16_t(depth - PlyDepth);
    const bool leaf = answeredAtHorizon<Mover, Kind>(depth, moveDepth);
    // The child's slot starts loading while the four-threat search and the child's first
    // steps run (a horizon child reads no slot).
    if (!leaf) prefetchChildSlots<Mover>(position, node.hash, moverThreats, m, T::FullWindow ? moveDepth : scoutDepth);
    const Value childEval = Value(-Value(node.eval + moverGains.gains[m]));
    const auto childPly = std::uint16_t(ply + 1);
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
    // The child's value in the window (a, b), from the mover's view: a null-window child
    // tests whether it reaches b = a + 1.
    const auto childValue = [&](bool nullWindow, std::int16_t d, Value a, Value b) {
      child.depth = d;
      child.ply = childPly;
      child.eval = childEval;
      child.hash = node.hash;
      if constexpr (T::HorizonChild)
        if (leaf) return Value(-opponentLeaf(position, &child, Value(-b), Value(-a)));
      if (nullWindow) return Value(-T::scoutChild(position, &child, Value(-a)));
      return Value(-T::fullChild(position, &child, Value(-b), Value(-a)));
    };
    if constexpr (!T::FullWindow) {
      v = childValue(true, scoutDepth, alpha, beta);
    } else {
      if (alphaRaised && depth >= ProbeDepth && childValue(true, moveDepth, alpha, Value(alpha + 1)) <= alpha) {
        position.board[m] = Empty;
        return alpha;
      }
      v = childValue(false, moveDepth, alpha, beta);
    }
    position.board[m] = Empty;
    return v;
  };

  // The move loop: every move is searched, recorded and judged here.
  MovePicker<Mover, Kind> picker(node, forcedBlock, claim.tableMove, depth, childDepth);
  for (PickedMove pick = picker.next(); pick.cell != NoMove; pick = picker.next()) {
    // The slots of the next few sorted moves load together while this one is searched.
    for (const CellIndex m : picker.upcomingBatch())
      prefetchChildSlots<Mover>(position, node.hash, moverThreats, m, childDepth);
    const Value v = searchMove(pick.cell, pick.depth);
    // A stopped search leaves the slot as it was found.
    if (searchControl.stopSearch) {
      restoreSlot(claim);
      return Infinite;
    }
    if (pick.recordedAlways) slot.move = pick.recorded;
    if (v >= beta) {
      slot.move = pick.recorded;
      slot.lower = beta;
      return beta;
    }
    if (T::FullWindow && v > alpha) {
      slot.lower = v;
      slot.move = pick.recorded;
      alpha = v;
      alphaRaised = true;
    }
    if (pick.limited) T::limitMoves(node.moves, v, depth, rootDistance);
  }

  // No move reached beta.
  slot.upper = alpha;
  return alpha;
}

}  // namespace

Value engineScout(Position& position, SearchPly* node, Value beta) {
  return searchNode<Engine, ScoutNode>(position, node, Value(beta - 1), beta);
}

Value opponentScout(Position& position, SearchPly* node, Value beta) {
  return searchNode<Opponent, ScoutNode>(position, node, Value(beta - 1), beta);
}

Value engineFull(Position& position, SearchPly* node, Value alpha, Value beta) {
  return searchNode<Engine, FullNode>(position, node, alpha, beta);
}

Value opponentFull(Position& position, SearchPly* node, Value alpha, Value beta) {
  return searchNode<Opponent, FullNode>(position, node, alpha, beta);
}

}  // namespace vireo
