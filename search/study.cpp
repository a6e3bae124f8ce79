#include "search/study.h"

#include <algorithm>

#include "hashing/transposition.h"
#include "position/evaluation.h"
#include "position/move_list.h"
#include "position/threat_map.h"
#include "search/defence.h"
#include "search/search.h"
#include "threats/ordering.h"

namespace vireo {

namespace {

bool hasLiveFour(const Position& position, Player player) {
  return firstFourCompletion(position, player) != NoMove;
}

/// The move a node of `kind` for `mover` selects first when it has no table move: among its
/// candidates (those that answer the other side's double-four cells, when it has some), the
/// greatest key; NoMove when none is left.
CellIndex firstSelectedMove(const Position& position, Player mover, NodeKind kind) {
  MoveList list;
  buildMoveList(list, position);
  ThreatMap own, other;
  buildThreatMap(own, position, mover);
  buildThreatMap(other, position, otherPlayer(mover));
  if (other.groupCount > 0 && keepDefences(list, other, own) == 0) return NoMove;
  if (list.cursor >= list.searchEnd) return NoMove;
  GainTable gains;
  if (mover == Engine)
    computeEngineGain(gains, position);
  else
    computeOpponentGain(gains, position);
  SelectionOrder order(list, gains, own, kind == FullNode ? FullFourBonus : ScoutFourBonus);
  return order.pick(list);
}

/// The position's own decided table entry, as the root would play it.
const TableEntry* decidedEntry(Position& position) {
  const std::uint64_t hash = positionHash(position).hash;
  const TableEntry& entry = slotFor(hash);
  const bool decided = entry.lower >= DecisiveValue || entry.lower <= -DecisiveValue;
  if (entryMatches(entry, hash, staticEvaluation(position)) && entry.lower == entry.upper &&
      entry.move < CellCount && decided)
    return &entry;
  return nullptr;
}

/// Why searchRoot answered `move` without a search, in the order of its tests.
ForcedReason reasonOf(Position& position, CellIndex move) {
  if (hasLiveFour(position, Engine)) return ForcedReason::Five;
  if (hasLiveFour(position, Opponent)) return ForcedReason::Block;
  ThreatMap engineThreats, opponentThreats;
  buildThreatMap(engineThreats, position, Engine);
  if (engineThreats.groupCount > 0 && engineThreats.groups[0].owner != NoMove)
    return ForcedReason::DoubleFour;
  if (decidedEntry(position)) return ForcedReason::Known;
  buildThreatMap(opponentThreats, position, Opponent);
  if (opponentThreats.groupCount > 0 && !defusesEveryGroup(opponentThreats, move) &&
      !hasPartner(engineThreats, move))
    return ForcedReason::PartialDefence;
  return ForcedReason::OnlyMove;
}

/// The position after the Engine's `move`, with the other side as the Engine.
void loadAfterMove(Position& child, const Position& position, CellIndex move) {
  std::array<std::uint8_t, CellCount> board = position.board;
  for (std::uint8_t& stone : board)
    if (stone != Empty) stone = std::uint8_t(otherPlayer(Player(stone)));
  board[move] = Opponent;
  std::vector<CellIndex> history = position.history;
  history.push_back(move);
  loadStudyPosition(child, board, history);
}

/// One study: the forced moves played so far from its root, and what its reports share.
class Study final : public IterationObserver {
 public:
  Study(const Position& root, StudyListener* listener)
      : listener_(listener),
        rootStones_(root.history.size()),
        nodes_(searchControl.nodes),
        start_(monotonicNanos()) {}

  StudyReport run(Position& root, const StudyLimits& limits) {
    if (hasFive(root, Engine) || hasFive(root, Opponent))
      return finish(report(NoMove, 0, 0, {}), ForcedReason::GameOver);
    if (root.history.empty())
      return finish(report(centreCell, 0, 0, {centreCell}), ForcedReason::FirstStone);

    IterationObserver* const saved = searchControl.observer;
    const std::int64_t hard = searchControl.hardDeadline, soft = searchControl.softDeadline;
    searchControl.observer = listener_ ? this : nullptr;
    StudyReport result;
    Position child;
    for (Position* position = &root;;) {
      const RootResult found = searchRoot(*position);
      // A stop can end even the first iteration: the root's move is then the best so far.
      if (found.depth > 0 || found.move == NoMove || searchControl.stopSearch) {
        result = report(found.move, found.value, found.depth, bestLine(*position, found.move));
        break;
      }
      // Answered without a search: the value is known, or it is the searched value of what follows.
      const ForcedReason why = reasonOf(*position, found.move);
      if (forced_.empty()) reason_ = why;
      if (why == ForcedReason::Five) {
        const auto stones = unsigned(position->history.size());
        result = report(found.move, winValue(stones + 2), 0, {found.move});
        break;
      }
      if (why == ForcedReason::Known) {
        const Value value = decidedEntry(*position)->lower;
        result = report(found.move, value, 0, bestLine(*position, found.move));
        break;
      }
      forced_.push_back(found.move);
      loadAfterMove(child, *position, found.move);
      position = &child;
      if (limits.followUpMillis > 0) {
        const std::int64_t now = monotonicNanos();
        searchControl.hardDeadline = std::min(hard, now + limits.followUpMillis * 1000000);
        searchControl.softDeadline = std::min(soft, now + limits.followUpMillis / 3 * 1000000);
      }
    }
    searchControl.observer = saved;
    searchControl.hardDeadline = hard;
    searchControl.softDeadline = soft;
    return finish(result, reason_);
  }

  void iterationDone(const RootResult& result, const Position& position) override {
    StudyReport iteration =
        report(result.move, result.value, result.depth, bestLine(position, result.move));
    iteration.forced = forced_.empty() ? ForcedReason::None : reason_;
    listener_->reported(iteration);
  }

  void searching() override { listener_->searching(); }

 private:
  /// A result of the position after the forced moves (its own view) as the root's report.
  StudyReport report(CellIndex move, Value value, int depth, std::vector<CellIndex> line) {
    const bool otherSide = forced_.size() % 2 == 1;
    StudyReport r;
    r.move = forced_.empty() ? move : forced_.front();
    r.value = otherSide ? Value(-value) : value;
    r.depth = depth + PlyDepth * int(forced_.size());
    r.movesToEnd = move == NoMove && forced_.empty() ? 0 : movesToEnd(r.value, rootStones_);
    r.nodes = searchControl.nodes - nodes_;
    r.nanos = monotonicNanos() - start_;
    r.line = forced_;
    r.line.insert(r.line.end(), line.begin(), line.end());
    return r;
  }

  StudyReport finish(StudyReport r, ForcedReason reason) {
    r.forced = reason;
    return r;
  }

  StudyListener* listener_;
  std::size_t rootStones_;
  std::uint64_t nodes_;
  std::int64_t start_;
  std::vector<CellIndex> forced_;             ///< moves answered without a search, from the root
  ForcedReason reason_ = ForcedReason::None;  ///< why the root's move needed no search
};

}  // namespace

const char* forcedReasonName(ForcedReason reason) {
  switch (reason) {
    case ForcedReason::None:
      return "";
    case ForcedReason::FirstStone:
      return "first-stone";
    case ForcedReason::Five:
      return "five";
    case ForcedReason::Block:
      return "block";
    case ForcedReason::DoubleFour:
      return "double-four";
    case ForcedReason::Known:
      return "known";
    case ForcedReason::PartialDefence:
      return "partial-defence";
    case ForcedReason::OnlyMove:
      return "only-move";
    case ForcedReason::GameOver:
      return "game-over";
  }
  return "";
}

void loadStudyPosition(Position& position, const std::array<std::uint8_t, CellCount>& board,
                       std::span<const CellIndex> history) {
  const auto own = std::count(board.begin(), board.end(), std::uint8_t(Engine));
  const auto opp = std::count(board.begin(), board.end(), std::uint8_t(Opponent));
  const std::uint8_t first = own >= opp ? Engine : Opponent;
  loadPosition(position, PositionSource{board, first, Engine, history});
}

int movesToEnd(Value value, std::size_t rootStones) {
  if (value < DecisiveValue && value > -DecisiveValue) return 0;
  // The ply number (stones + 1) at which the loser is to move, modulo 256; the root's is
  // rootStones + 1.
  const int endPly = value > 0 ? WinBase - value : value + WinBase;
  const int plies = ((endPly - int(rootStones) - 1) % 256 + 256) % 256;
  return value > 0 ? (plies + 1) / 2 : -(plies / 2);
}

bool hasFive(const Position& position, Player player) {
  return std::any_of(position.windowCodes.begin(),
                     position.windowCodes.end(),
                     [&](WindowCode code) { return isLive(player, code, 5); });
}

std::vector<CellIndex> bestLine(const Position& position, CellIndex first) {
  std::vector<CellIndex> line;
  Position p = position;
  std::uint64_t hash = positionHash(p).hash;
  Player mover = Engine;
  // Each move fills a cell, so no position repeats and the line ends within the board.
  for (CellIndex move = first; move < CellCount && p.board[move] == Empty;) {
    line.push_back(move);
    p.board[move] = mover;
    placeStone(p, move, mover);
    hash ^= stoneKey(p.firstPlayer, mover, move);
    if (hasFive(p, mover)) break;
    mover = otherPlayer(mover);
    // A four is completed, and the other side's four blocked, as every node does without
    // recording the move; else the table move.
    if (const CellIndex five = firstFourCompletion(p, mover); five != NoMove) {
      move = five;
      continue;
    }
    if (const CellIndex block = firstFourCompletion(p, otherPlayer(mover)); block != NoMove) {
      move = block;
      continue;
    }
    // The table holds evaluations from the view of the side to move.
    const Value eval = staticEvaluation(p);
    const TableEntry& entry = slotFor(hash);
    if (!entryMatches(entry, hash, mover == Engine ? eval : Value(-eval))) break;
    move = entry.move;
    // A node records no move when its first selected move raised alpha or cut off; its
    // lower bound says that one did.
    if (move == NoMove && entry.lower > -Infinite)
      move = firstSelectedMove(p, mover, NodeKind(entry.kind));
  }
  return line;
}

StudyReport studyPosition(Position& position, const StudyLimits& limits, StudyListener* listener) {
  Study study(position, listener);
  return study.run(position, limits);
}

}  // namespace vireo
