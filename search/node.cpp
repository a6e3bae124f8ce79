// The alpha-beta node, written once for both movers and both window kinds.
#include "search/node.h"

#include <cassert>

#include "hashing/transposition.h"
#include "position/map_updates.h"
#include "position/record_copy.h"
#include "search/control.h"
#include "search/defence.h"
#include "search/limits.h"
#include "search/move_picker.h"
#include "search/self_check.h"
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
/// lookups overlap only when they are asked for together. Always inlined: without it the
/// optimiser takes the call for one without effect and drops it, and no prefetch is left in
/// the node's code.
template <Player Mover>
[[gnu::always_inline]] inline void prefetchChildSlots(const Position& position, std::uint64_t hash,
                                                      const ThreatMap& moverThreats, CellIndex m,
                                                      std::int16_t childDepth) {
  constexpr Player Other = otherPlayer(Mover);
  const std::uint64_t childHash = hash ^ stoneKey(position.firstPlayer, Mover, m);
  prefetchSlot(childHash);
  const std::int16_t block = moverThreats.partner[m];
  if (isSinglePartner(block) &&
      !answeredAtHorizon<Other, FullNode>(
          childDepth, std::int16_t(childDepth - PlyDepth + ForcedBlockExtension)))
    prefetchSlot(childHash ^ stoneKey(position.firstPlayer, Other, CellIndex(block)));
}

/// What a node learns while it derives its records, before its table probe.
struct DerivedRecords {
  /// The completion cell of the other side's four, the node's only move; NoMove without one.
  CellIndex forcedBlock;
  /// The depth of the node's children: depth - PlyDepth, with the defence extension of a
  /// full-window node against double-four cells.
  std::int16_t childDepth;
  /// The node has lost (a deferred result: returned once the node has claimed its slot).
  bool lost;
};

/// The node's records after the last move (on the board and in the codes), from its
/// parent's: both players' links, the candidates and both players' gains. They are derived
/// before the table probe, though a stored bound makes them useless in a few per cent of the
/// probes: the parent asked for the slot before it entered this node, and they give the load
/// the time to arrive.
template <Player Mover, NodeKind Kind>
DerivedRecords deriveRecords(Position& position, SearchPly* ss, CellIndex lastMove) {
  constexpr Player Other = otherPlayer(Mover);
  SearchPly& node = ss[0];
  const SearchPly& parent = ss[-1];
  const ThreatMap& parentOther = parent.threatsOf(Other);

  // Both players' links after the last move, copied only where the move changes them.
  node.setThreats(Mover, withoutCell(node.copyOf(Mover), parent.threatsOf(Mover), lastMove));
  node.setThreats(Other, withOwnStone(node.copyOf(Other), parentOther, position, Other, lastMove));
  const ThreatMap& moverThreats = node.threatsOf(Mover);
  const ThreatMap& otherThreats = node.threatsOf(Other);

  // A four of the other side leaves one answer: its completion cell. A block that makes no
  // four of our own and leaves a double-four cell loses.
  DerivedRecords records{NoMove, std::int16_t(node.depth - PlyDepth), false};
  if (const std::int16_t fourPartner = parentOther.partner[lastMove];
      isSinglePartner(fourPartner)) {
    records.forcedBlock = CellIndex(fourPartner);
    records.lost = !hasPartner(moverThreats, records.forcedBlock) &&
                   !defusesEveryGroup(otherThreats, records.forcedBlock);
  }

  // The candidates: the parent's, less the last move, plus the cells it brings near.
  childMoveList(parent.moves, node.moves);

  // Against double-four cells only the cells that defuse them all, or that make a four, are
  // worth trying; without one the node loses.
  if (records.forcedBlock == NoMove && otherThreats.groupCount > 0) {
    records.lost = keepDefences(node.moves, otherThreats, moverThreats) == 0;
    if constexpr (Kind == FullNode) records.childDepth += DefenceExtension;
  }

  // Both players' gains after the last move.
  copyGainTable(node.gainsOf(Mover), parent.gainsOf(Mover));
  copyGainTable(node.gainsOf(Other), parent.gainsOf(Other));
  applyGainDeltasToBoth(node.gainsOf(Engine), node.gainsOf(Opponent), position, lastMove, Other);
  return records;
}

/// How a child is searched: its depth and the window (alpha, beta) from the mover's view; a
/// null window tests whether the child's value reaches beta = alpha + 1.
struct ChildSearch {
  std::int16_t depth;
  Value alpha;
  Value beta;
  bool nullWindow;
};

/// The value, from the mover's view, of the child that the mover's stone on m (on the board,
/// not yet in the codes) leads to; the horizon node answers it when `leaf`.
template <Player Mover, NodeKind Kind>
Value childValue(Position& position, SearchPly* ss, CellIndex m, bool leaf, ChildSearch search) {
  using T = NodeTraits<Mover, Kind>;
  handDown(ss, Mover, m, search.depth);
  SearchPly* child = ss + 1;
  if constexpr (T::HorizonChild)
    if (leaf)
      return Value(-opponentLeaf(position, child, Value(-search.beta), Value(-search.alpha)));
  if (search.nullWindow) return Value(-T::scoutChild(position, child, Value(-search.alpha)));
  return Value(-T::fullChild(position, child, Value(-search.beta), Value(-search.alpha)));
}

/// The mover's stone on the board byte for the length of a move's search; the child enters
/// it into the codes.
class MoveOnBoard {
 public:
  MoveOnBoard(Position& position, CellIndex cell, Player mover) : position_(position), cell_(cell) {
    position_.board[cell_] = mover;
  }
  ~MoveOnBoard() { position_.board[cell_] = Empty; }
  MoveOnBoard(const MoveOnBoard&) = delete;
  MoveOnBoard& operator=(const MoveOnBoard&) = delete;

 private:
  Position& position_;
  CellIndex cell_;
};

/// The window a node searches a move in; `probeFirst`: the move must beat alpha in a
/// null-window probe before it gets the full window.
struct MoveWindow {
  Value alpha;
  Value beta;
  bool probeFirst;
};

/// The value of the mover's move `pick`, from the mover's view.
template <Player Mover, NodeKind Kind>
Value searchMove(Position& position, SearchPly* ss, const PickedMove& pick, MoveWindow window) {
  using T = NodeTraits<Mover, Kind>;
  const SearchPly& node = ss[0];
  const ThreatMap& moverThreats = node.threatsOf(Mover);
  const CellIndex m = pick.cell;
  const bool leaf = answeredAtHorizon<Mover, Kind>(node.depth, pick.depth);

  // 1. Make the move. The child slots the pick names start loading while the four-threat
  //    search and the child's first steps run.
  for (const CellIndex c : pick.slots)
    prefetchChildSlots<Mover>(position, node.hash, moverThreats, c, pick.depth);
  const MoveOnBoard stone(position, m, Mover);

  // 2. A four is first tried as a win by continuous fours; a proof spares the child search.
  if (hasPartner(moverThreats, m)) {
    const Value v = Value(-answerFour<Mover>(position,
                                             T::ThreatDepth,
                                             std::uint16_t(node.ply + 1),
                                             node.threatsOf(T::Other),
                                             moverThreats,
                                             m));
    if (v >= DecisiveValue) return v;
  }

  // 3. The child's search: a null window in null-window nodes; in full-window nodes, after a
  //    failed probe where one is asked for, the full window.
  if constexpr (!T::FullWindow) {
    return childValue<Mover, Kind>(
        position, ss, m, leaf, {pick.depth, window.alpha, window.beta, true});
  } else {
    if (window.probeFirst &&
        childValue<Mover, Kind>(
            position, ss, m, leaf, {pick.depth, window.alpha, Value(window.alpha + 1), true}) <=
            window.alpha)
      return window.alpha;
    return childValue<Mover, Kind>(
        position, ss, m, leaf, {pick.depth, window.alpha, window.beta, false});
  }
}

/// The node procedure. A null-window node runs it with alpha = beta - 1 and never moves
/// alpha, so the window rules below serve both kinds.
template <Player Mover, NodeKind Kind>
Value searchNode(Position& position, SearchPly* ss, Value alpha, Value beta) {
  using T = NodeTraits<Mover, Kind>;
  constexpr Player Other = T::Other;
  SearchPly& node = ss[0];
  const SearchPly& parent = ss[-1];
  const std::int16_t depth = node.depth;
  const std::uint16_t ply = node.ply;
  // The window lies inside the value range. Engine moves below HorizonDepth end in the
  // horizon node, so an Opponent node has at least HorizonDepth and an Engine node, a ply
  // below one, at least HorizonDepth - PlyDepth; no child is deeper than the root. The ply
  // counts the move leading here.
  assert(-Infinite <= alpha && alpha < beta && beta <= Infinite);
  assert(depth >= (Mover == Engine ? HorizonDepth - PlyDepth : HorizonDepth));
  assert(depth <= LastIterationDepth);
  assert(ply >= position.history.size() + 2);
  ++searchControl.nodes;

  // The other side's move that led here: on the board, not yet in the codes.
  const CellIndex lastMove = lastPickedCell(parent.moves);

  // Step 1. Bounds from the distance to the end: no line from here wins or loses faster
  // than a five at this ply.
  const int q = ply & 0xff;
  if (alpha >= WinBase - q) return alpha;
  if (beta <= q - WinBase) return beta;
  if constexpr (T::FullWindow) {
    if (beta > WinBase - q) beta = Value(WinBase - q);
    if (alpha < q - WinBase) alpha = Value(q - WinBase);
  }

  // Step 2. The other side has just made two fours at once and completes five next.
  const ThreatMap& parentOther = parent.threatsOf(Other);
  if (isGroupRef(parentOther.partner[lastMove]))
    return clampToWindow(lossValue(ply + DoubleFourPlies), alpha, beta);

  // Step 3. The last move enters the hash and the window codes (lifted again on every
  // return).
  node.hash ^= stoneKey(position.firstPlayer, Other, lastMove);
  const PlacedStone placed(position, lastMove, Other);

  // Step 4. The node's records after the last move.
  const auto [forcedBlock, childDepth, lost] = deriveRecords<Mover, Kind>(position, ss, lastMove);

  // The checked build compares the records with their recomputation from the board.
  if constexpr (CheckIncremental) checkNodeRecords(position, &node, Mover);

  // Step 5. Probe the table and claim the slot this node writes.
  SlotClaim claim;
  if constexpr (T::FullWindow)
    claim = claimFullSlot(node.hash, node.eval, depth, alpha, beta);
  else
    claim = claimScoutSlot(node.hash, node.eval, depth, beta);
  if (claim.cutoff) return claim.value;
  TableEntry& slot = *claim.slot;

  // Step 6. The clock, read only where a subtree is big enough to matter.
  if (depth > ClockDepth) {
    if (searchControl.stopSearch) return Infinite;
    if (const SearchLimits& limits = *searchControl.limits;
        limits.useClock && monotonicNanos() >= limits.hardDeadline) {
      searchControl.stopSearch = true;
      return Infinite;
    }
  }

  // Step 7. Results decided without a move, written to the slot as exact values (a draw
  // only as far as the window tells it).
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

  // Step 8. The move loop: every move is searched, recorded and judged here. Once a move has
  // raised alpha, in full-window nodes deep enough, a null-window probe must beat alpha
  // before a move gets a full search.
  bool alphaRaised = false;
  const std::uint16_t rootDistance = std::uint16_t(ply - position.history.size() - 1);
  MovePicker<Mover, Kind> picker(node, forcedBlock, claim.tableMove, depth, childDepth);
  for (PickedMove pick = picker.next(); pick.cell != NoMove; pick = picker.next()) {
    const Value v = searchMove<Mover, Kind>(
        position, ss, pick, {alpha, beta, alphaRaised && depth >= ProbeDepth});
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
