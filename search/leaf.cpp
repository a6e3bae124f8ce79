// The horizon node: the Opponent's best one-move answer to the Engine's last move, read from
// the threat maps and the gains without searching.
#include <algorithm>
#include <array>
#include <bit>
#include <cassert>

#include "position/line_neighbours.h"
#include "position/record_copy.h"
#include "position/simd.h"
#include "search/control.h"
#include "search/defence.h"
#include "search/node.h"

namespace vireo {

namespace {

/// The Opponent's candidates after the Engine's last move, the cells childMoveList would list
/// (the parent's cells but the move, then the empty cells near no stone before it), read in
/// place in blocks of eight: the parent's cells eight at a time, then its last few cells and
/// the entering ones, with lastMove in every lane that holds no candidate (the parent's list
/// holds lastMove itself too). Every result of the horizon node depends only on which cells
/// these are, not on their order, so no list is derived. The entering cells are looked up
/// only when asked for: until then the blocks hold the parent's cells alone.
class ReplyCells {
 public:
  ReplyCells(const MoveList& parent, CellIndex lastMove)
      : parent_(parent),
        lastMove_(lastMove),
        whole_(parent.count / 8 * 8),
        tailSize_(parent.count - whole_) {
    if (whole_ + 8 <= CellCount) {
      storeLanes(tail_.data(), loadLanes(parent.cells.data() + whole_));
    } else {
      for (int i = 0; i < tailSize_; ++i) tail_[i] = parent.cells[whole_ + i];
    }
    pad();
  }
  /// Adds the entering cells to the blocks.
  void addEntering() {
    tailSize_ += enteringCells(parent_, lastMove_, tail_.data() + tailSize_);
    pad();
  }
  /// Whether no cell but lastMove is left (after addEntering).
  bool empty() const { return whole_ + tailSize_ == 1; }
  /// Calls visit(block) with eight cells at a time until it returns false; false when it was
  /// stopped.
  template <typename Visit>
  bool forEachBlock(Visit&& visit) const {
    for (int i = 0; i < whole_; i += 8)
      if (!visit(parent_.cells.data() + i)) return false;
    for (int i = 0; i < tailSize_; i += 8)
      if (!visit(tail_.data() + i)) return false;
    return true;
  }
  /// As forEachBlock, over the first `blocks` blocks only.
  template <typename Visit>
  bool forEachLeadingBlock(int blocks, Visit&& visit) const {
    const int whole = std::min(whole_, 8 * blocks);
    for (int i = 0; i < whole; i += 8)
      if (!visit(parent_.cells.data() + i)) return false;
    const int tail = std::min(tailSize_, 8 * blocks - whole);
    for (int i = 0; i < tail; i += 8)
      if (!visit(tail_.data() + i)) return false;
    return true;
  }

 private:
  void pad() { storeLanes(tail_.data() + tailSize_, everyLane(std::int16_t(lastMove_))); }

  const MoveList& parent_;
  CellIndex lastMove_;
  int whole_;
  int tailSize_;
  /// The parent's cells past its last whole block (at most seven), the entering cells (at
  /// most 24) and a block of padding.
  std::array<CellIndex, 7 + 24 + 8> tail_;
};

/// The static values eval + gain of the eight cells of a block, 16-bit. Inlined by force, as
/// Horizon::engineGroupsAfter: without the two, 1.2% more search instructions on 15x15 when
/// measured (20x20 unchanged).
[[gnu::always_inline]] inline Lanes replyValues(const CellIndex* block, const GainTable& gains,
                                                Lanes eval) {
  return addLanes(eval, gatherCellLanes(block, [&](CellIndex c) { return gains.gains[c]; }));
}

/// Whether no line holds two of the windows `hits` marks (as hitsThrough gives them: eight
/// bits per line, of which a cell's at most five windows on a line use the low five). Each
/// line's byte clears its lowest bit, line & (line - 1), all four at once: the high bit set
/// in every byte keeps the subtractions from borrowing across lines.
constexpr bool oneHitPerLine(std::uint32_t hits) {
  return (hits & ((hits | 0x80808080u) - 0x01010101u)) == 0;
}
static_assert(oneHitPerLine(0) && oneHitPerLine(0x10080201u) && !oneHitPerLine(0x00000300u) &&
              !oneHitPerLine(0x11000000u) && !oneHitPerLine(0x01011f00u));

/// Whether a cell on the lines of `cell` within four steps, `other` aside, has a partner.
inline bool linkedNear(const ThreatMap& map, CellIndex cell, PartnerEntry other) {
  CellBits near = LineNeighbourSets[cell];
  if (isLinked(other)) removeCell(near, partnerCell(other));
  std::uint64_t linked = 0;
  for (int w = 0; w < CellWords; ++w) linked |= map.linked[w] & near[w];
  return linked != 0;
}

/// Whether the Engine's links `engineThreats` hold a double-four cell once its move on
/// lastMove counts; their groups are then in `links.groups` and `links.groupCount` (the rest
/// of `links` may be left unwritten). The move is on the board but not in the codes, so its
/// windows are read one stone short. Inlined by force into the horizon node (measured with
/// the four-threat search's and the gain update's inlining: see slideRun).
[[gnu::always_inline]] inline bool engineGroupsAfterMove(ThreatMap& links,
                                                         const ThreatMap& engineThreats,
                                                         const Position& position,
                                                         CellIndex lastMove) {
  if (engineThreats.groupCount == 0) {
    // Only a link the move makes can open a group: the Engine twos that the move makes
    // threes link their two empty cells, which lie on the move's lines within four steps.
    // With no other linked cell there, a made link can only meet another made link, and
    // only one on the same line.
    const std::uint32_t hits = threesThrough(position, lastMove, pendingStone(Engine));
    if (hits == 0) return false;
    if (oneHitPerLine(hits) &&
        !linkedNear(engineThreats, lastMove, engineThreats.partner[lastMove]))
      return false;
    groupsOfMadeLinks(links, engineThreats, position, lastMove, hits);
    if (links.groupCount == 0) return false;
    // Under the standard rule the update then unlinks the threes the move flanks, which may
    // close groups: the whole update decides. It only takes links away, so without groups
    // there is none after it either.
    if (threesKilled(position, lastMove, pendingStone(Engine)) == 0) return true;
  }
  copyThreatMap(links, engineThreats);
  updateEngineThreatMapHorizon(links, position, lastMove);
  return links.groupCount > 0;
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
  Value lost() const { return clamped(lossValue(ply + SurvivingGroupPlies)); }
  /// Whether the Engine's double-four cells cannot change a result: it is alpha already, and
  /// the loss they may bring (fewer answers, or none) is not above alpha either.
  bool standsAgainstDoubleFours(Value result) const {
    return result == alpha && lossValue(ply + SurvivingGroupPlies) <= alpha;
  }
  /// The Opponent's gains with the Engine's last move counted. The entry of lastMove, where
  /// no answer goes, holds alpha - eval: its static value is alpha, which raises no best.
  void opponentGainsAfter(GainTable& gains) const {
    copyGainTable(gains, parent.gainsOf(Opponent));
    applyOpponentGainDeltasHorizon(gains, position, lastMove);
    gains.gains[lastMove] = std::int16_t(alpha - eval);
  }
  /// One cell's gain for the Opponent with the Engine's last move counted.
  std::int16_t opponentGainAfter(CellIndex cell) const {
    return opponentGainAfterHorizon(parent.gainsOf(Opponent), position, lastMove, cell);
  }
  /// Whether the Engine's links hold a double-four cell once its last move counts; their
  /// groups are then in `links.groups` and `links.groupCount` (the rest of `links` may be
  /// left unwritten). Inlined by force: see replyValues.
  [[gnu::always_inline]] bool engineGroupsAfter(ThreatMap& links) const {
    return engineGroupsAfterMove(links, engineThreats(), position, lastMove);
  }
};

/// The best static value among the candidates, clamped: beta as soon as one reaches it. The
/// lanes of lastMove read its entry of the gains after the move, which gives them alpha.
Value bestReply(const Horizon& h, const ReplyCells& cells, const GainTable& gains) {
  const Lanes eval = everyLane(h.eval), belowBeta = everyLane(Value(h.beta - 1));
  Lanes best = everyLane(h.alpha);
  const bool reached = !cells.forEachBlock([&](const CellIndex* block) {
    best = maxLanes(best, replyValues(block, gains, eval));
    return laneBits(greaterLanes(best, belowBeta)) == 0;
  });
  return reached ? h.beta : greatestLane(best);
}

/// The blocks of the parent's list that unchangedReplyReaches reads. Its first cells are the
/// Engine's best-ordered moves, where an Opponent answer that reaches beta is nearly always
/// found when one is found at all; reading the rest only delays the full scan, which reaches
/// beta on the same cells.
inline constexpr int LeadingReplyBlocks = 2;

/// Whether a cell of the leading blocks whose gain the Engine's last move leaves as it was
/// reaches beta: then so does the best reply. Read from the parent's gains, without the
/// move's changes.
bool unchangedReplyReaches(const Horizon& h, const ReplyCells& cells) {
  const GainTable& gains = h.parent.gainsOf(Opponent);
  const Lanes eval = everyLane(h.eval), belowBeta = everyLane(Value(h.beta - 1));
  const Lanes last = everyLane(std::int16_t(h.lastMove));
  return !cells.forEachLeadingBlock(LeadingReplyBlocks, [&](const CellIndex* block) {
    const Lanes reaching = dropLanes(equalLanes(loadLanes(block), last),
                                     greaterLanes(replyValues(block, gains, eval), belowBeta));
    for (unsigned lanes = laneBits(reaching); lanes != 0; lanes &= lanes - 1)
      if (!gainMayChange(block[std::countr_zero(lanes)], h.lastMove)) return false;
    return true;
  });
}

/// The Engine has just made a four: the Opponent must block on forcedBlock.
Value answerForcedBlock(const Horizon& h, CellIndex forcedBlock) {
  // The block's static value, read first: when it is alpha already, double fours change
  // nothing. Only the block's own gain after the move is needed, not the whole table.
  const Value value = h.clamped(Value(h.eval + h.opponentGainAfter(forcedBlock)));
  if (h.standsAgainstDoubleFours(value)) return value;
  // A block that makes no four and leaves a double-four cell loses. The Opponent's block is
  // a four when forcedBlock keeps a partner without lastMove.
  ThreatMap engineThreats;
  const bool blockIsFour =
      keepsPartnerWithout(h.opponentThreats().partner[forcedBlock], h.lastMove);
  if (!blockIsFour && h.engineGroupsAfter(engineThreats) &&
      !defusesEveryGroup(engineThreats, forcedBlock))
    return h.lost();
  return value;
}

/// Whether `cell` is a candidate after the Engine's last move: empty, and near a stone (in
/// the parent's neighbourhood or in the 5 x 5 square of the move), as ReplyCells lists them.
inline bool isReplyCell(const Horizon& h, CellIndex cell) {
  if (h.position.board[cell] != Empty) return false;
  if (holdsCell(h.parent.moves.neighbourhood, cell)) return true;
  const int dx = cell % BoardSize - h.lastMove % BoardSize,
            dy = cell / BoardSize - h.lastMove / BoardSize;
  return dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2;
}

/// The Engine holds double-four cells after its last move: only the cells that defuse them
/// all, or that make a four for the Opponent, are answers; a loss when there is none. The
/// answers are few, so they are read from the threat maps rather than found among the
/// candidates: the Opponent's linked cells whose partner is left once lastMove's links go,
/// and those of the first group's defusing cells that defuse every group. A cell may come
/// twice; the best value does not mind. `gainAfter(cell)` gives a cell's Opponent gain after
/// the move.
template <typename GainAfter>
Value answerDoubleFours(const Horizon& h, const ThreatMap& engineThreats, GainAfter&& gainAfter) {
  Value best = h.alpha;
  bool answered = false;
  const auto answer = [&](CellIndex cell) {
    if (!isReplyCell(h, cell)) return false;
    const Value value = Value(h.eval + gainAfter(cell));
    answered = true;
    best = std::max(best, value);
    return value >= h.beta;
  };
  const ThreatMap& opponentThreats = h.opponentThreats();
  for (int w = 0; w < CellWords; ++w)
    for (std::uint64_t linked = opponentThreats.linked[w]; linked != 0; linked &= linked - 1) {
      const CellIndex cell = CellIndex(w * 64 + std::countr_zero(linked));
      if (cell != h.lastMove && !isPartnerCell(opponentThreats.partner[cell], h.lastMove) &&
          answer(cell))
        return h.beta;
    }
  // A cell that defuses every group defuses the first.
  for (const CellIndex cell : defusingCells(engineThreats.groups[0]))
    if (cell != NoMove && defusesEveryGroup(engineThreats, cell) && answer(cell)) return h.beta;
  return answered ? best : h.lost();
}

}  // namespace

Value opponentLeaf(Position& position, const SearchPly* node, Value alpha, Value beta) {
  assert(-Infinite <= alpha && alpha < beta && beta <= Infinite);
  ++searchControl.nodes;
  const SearchPly& parent = node[-1];

  // The Engine's last move and what it made.
  const CellIndex lastMove = lastPickedCell(parent.moves);
  const PartnerEntry fourPartner = parent.threatsOf(Engine).partner[lastMove];
  const Horizon h{position, parent, lastMove, node->ply, node->eval, alpha, beta};

  // Two fours at once: the Engine completes five next.
  if (isGroupRef(fourPartner)) return h.clamped(lossValue(h.ply + DoubleFourPlies));

  // One four: the block is the only answer.
  if (isSinglePartner(fourPartner)) return answerForcedBlock(h, partnerCell(fourPartner));

  // No four: any candidate may answer. A cell among the parent's first ones, out of the
  // move's reach, that reaches beta settles the best static value without the Opponent's
  // gains after the move, and without the entering cells.
  ReplyCells cells(parent.moves, lastMove);
  GainTable gains;
  const bool reached = unchangedReplyReaches(h, cells);
  Value best = beta;
  if (!reached) {
    // A full board is a draw.
    cells.addEntering();
    if (cells.empty()) return h.clamped(0);
    // The best static value among all the candidates, read first: when it is alpha already,
    // double fours change nothing.
    h.opponentGainsAfter(gains);
    best = bestReply(h, cells, gains);
    if (h.standsAgainstDoubleFours(best)) return best;
  }

  // Against the Engine's double-four cells only the cells that defuse them all, or that make
  // a four, are answers.
  ThreatMap engineThreats;
  if (!h.engineGroupsAfter(engineThreats)) return best;
  // When the scan of the unchanged cells settled the best value, the few answers read their
  // own gains after the move, without the table and the entering cells. With the answers read
  // from the maps instead of a scan of the candidates: 1.24% / 1.30% fewer search
  // instructions (20x20 / 15x15) when measured; the table for the answers, 0.87% / 0.75%.
  if (reached)
    return answerDoubleFours(
        h, engineThreats, [&](CellIndex cell) { return h.opponentGainAfter(cell); });
  return answerDoubleFours(h, engineThreats, [&](CellIndex cell) { return gains.gains[cell]; });
}

}  // namespace vireo
