#include "search/study.h"

#include <algorithm>
#include <memory>

#include "hashing/transposition.h"
#include "position/evaluation.h"
#include "position/move_list.h"
#include "position/threat_map.h"
#include "search/defence.h"
#include "search/move_picker.h"
#include "search/search.h"
#include "search/stack.h"

namespace vireo {

namespace {

/// The move that the picker of a node of `kind` for `mover` selects first when it has no
/// table move and no four to block: among its candidates (those that answer the other
/// side's double-four cells, when it has some), the first scan's; NoMove when none is left.
template <Player Mover, NodeKind Kind>
CellIndex firstPicked(const Position& position) {
  const auto node = std::make_unique<SearchPly>();
  buildMoveList(node->moves, position);
  ThreatMap& own = node->copyOf(Mover);
  ThreatMap& other = node->copyOf(otherPlayer(Mover));
  buildThreatMap(own, position, Mover);
  buildThreatMap(other, position, otherPlayer(Mover));
  node->setThreats(Mover, own);
  node->setThreats(otherPlayer(Mover), other);
  if (other.groupCount > 0 && keepDefences(node->moves, other, own) == 0) return NoMove;
  if constexpr (Mover == Engine)
    computeEngineGain(node->gainsOf(Mover), position);
  else
    computeOpponentGain(node->gainsOf(Mover), position);
  // The depths only say how deep the children go, which the first pick does not ask.
  return MovePicker<Mover, Kind>(*node, NoMove, NoMove, HorizonDepth, HorizonDepth).next().cell;
}

CellIndex firstSelectedMove(const Position& position, Player mover, NodeKind kind) {
  if (mover == Engine)
    return kind == FullNode ? firstPicked<Engine, FullNode>(position)
                            : firstPicked<Engine, ScoutNode>(position);
  return kind == FullNode ? firstPicked<Opponent, FullNode>(position)
                          : firstPicked<Opponent, ScoutNode>(position);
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

bool answeredWithoutSearch(RootReason reason) {
  return reason != RootReason::Searched && reason != RootReason::NotSearched;
}

/// One study: the forced moves played so far from its root, and what its reports share.
class Study final : public SearchObserver {
 public:
  Study(std::size_t rootStones, std::uint64_t nodes, std::int64_t start,
        StudyListener* listener = nullptr)
      : listener_(listener), rootStones_(rootStones), nodes_(nodes), start_(start) {}

  /// The report of `found`, the root's result for `root`: a move answered without a search
  /// is followed, position by position, by chooseMove under `follow`.
  StudyReport run(const Position& root, RootResult found, const SearchLimits& follow) {
    Position child;
    for (const Position* position = &root;;) {
      if (forced_.empty() && answeredWithoutSearch(found.reason)) reason_ = found.reason;
      switch (found.reason) {
        case RootReason::Searched: {
          StudyReport r =
              report(found.move, found.value, found.depth, bestLine(*position, found.move));
          if (forced_.empty()) r.candidates = candidates_;
          return r;
        }
        case RootReason::NotSearched:
          // The forced moves lead to a position that needs a search: the outcome is open.
          return report(NoMove, 0, 0, {});
        case RootReason::FirstStone:
        case RootReason::Five:
          return report(found.move, found.value, 0, {found.move});
        case RootReason::Known:
          return report(found.move, found.value, 0, bestLine(*position, found.move));
        case RootReason::Block:
        case RootReason::DoubleFour:
        case RootReason::PartialDefence:
        case RootReason::OnlyMove:
          break;
      }
      // Forced: what follows tells the value.
      forced_.push_back(found.move);
      loadAfterMove(child, *position, found.move);
      position = &child;
      found = chooseMove(child, follow);
    }
  }

  void iterationDone(const RootResult& result, const RootCandidates& candidates,
                     const Position& position) override {
    // Candidates are the root's own moves; after forced moves the report's move is another.
    candidates_.clear();
    if (forced_.empty())
      for (int i = 0; i < candidates.count; ++i) {
        const RootCandidates::Entry& entry = candidates.entries[i];
        candidates_.push_back({entry.move,
                               entry.value,
                               movesToEnd(entry.value, rootStones_),
                               bestLine(position, entry.move)});
      }
    if (!listener_) return;
    StudyReport r =
        report(result.move, result.value, result.depth, bestLine(position, result.move));
    r.candidates = candidates_;
    listener_->reported(r);
  }
  void searchDone(const RootResult&, const Position&) override {}

  void searching() override {
    if (listener_) listener_->searching();
  }

 private:
  /// A result of the position after the forced moves (its own view) as the root's report;
  /// `depth` 0 with no move after forced moves: nothing decided.
  StudyReport report(CellIndex move, Value value, int depth, std::vector<CellIndex> line) {
    const bool otherSide = forced_.size() % 2 == 1;
    StudyReport r;
    r.move = forced_.empty() ? move : forced_.front();
    r.value = otherSide ? Value(-value) : value;
    const bool open = move == NoMove && !forced_.empty() && depth == 0;
    r.depth = open ? 0 : depth + PlyDepth * int(forced_.size());
    r.movesToEnd = move == NoMove && forced_.empty() ? 0 : movesToEnd(r.value, rootStones_);
    r.nodes = searchControl.nodes - nodes_;
    r.nanos = monotonicNanos() - start_;
    r.line = forced_;
    r.line.insert(r.line.end(), line.begin(), line.end());
    r.reason = reason_;
    return r;
  }

  StudyListener* listener_;
  std::size_t rootStones_;
  std::uint64_t nodes_;
  std::int64_t start_;
  std::vector<CellIndex> forced_;             ///< moves answered without a search, from the root
  std::vector<StudyCandidate> candidates_;    ///< the root's best moves in the last iteration
  RootReason reason_ = RootReason::Searched;  ///< why the root's move needed no search
};

}  // namespace

Player firstPlayerOfCounts(int moverStones, int otherStones) {
  return otherStones > moverStones ? Opponent : Engine;
}

void loadStudyPosition(Position& position, const std::array<std::uint8_t, CellCount>& board,
                       std::span<const CellIndex> history) {
  const auto own = int(std::count(board.begin(), board.end(), std::uint8_t(Engine)));
  const auto opp = int(std::count(board.begin(), board.end(), std::uint8_t(Opponent)));
  const std::uint8_t first = firstPlayerOfCounts(own, opp);
  loadPosition(position, PositionSource{board, first, Engine, history});
}

bool hasFive(const Position& position, Player player) {
  return std::any_of(position.windowCodes.begin(),
                     position.windowCodes.end(),
                     [&](WindowCode code) { return isLive(player, code, 5); });
}

bool gameIsOver(const Position& position) {
  return hasFive(position, Engine) || hasFive(position, Opponent);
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

StudyReport moveReport(const Position& position, const RootResult& result, std::uint64_t nodes,
                       std::int64_t nanos) {
  Study study(position.history.size(), searchControl.nodes - nodes, monotonicNanos() - nanos);
  return study.run(position, result, SearchLimits::answersOnly());
}

StudyReport studyPosition(Position& position, const SearchLimits& limits, StudyListener* listener) {
  StudyReport over;
  over.gameOver = true;
  if (gameIsOver(position)) return over;
  Study study(position.history.size(), searchControl.nodes, monotonicNanos(), listener);
  SearchLimits observed = limits;
  observed.observer = &study;
  const RootResult found = chooseMove(position, observed);
  return study.run(position, found, observed);
}

}  // namespace vireo
