#include "search/study.h"

#include <algorithm>
#include <memory>

#include "hashing/transposition.h"
#include "position/evaluation.h"
#include "position/line_neighbours.h"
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

/// The loser's reply in a decided line where the table holds no move for it and no four is
/// on the board: among the moves its node searches (those that answer the winner's
/// double-four cells, when it has some), the one after which the table holds the latest win
/// of the winner: the longest defence the search refuted, the one the decided value counts.
/// When no reply has such an entry, the move the node's picker selects first, or where no
/// move answers every double-four cell, the one that answers the most (as the root plays).
/// Reads the table only: no search runs and nothing is written.
CellIndex longestDefence(Position& position, std::uint64_t hash, Player loser, NodeKind kind) {
  const Player winner = otherPlayer(loser);
  const auto node = std::make_unique<SearchPly>();
  MoveList& moves = node->moves;
  buildMoveList(moves, position);
  ThreatMap& own = node->copyOf(loser);
  ThreatMap& other = node->copyOf(winner);
  buildThreatMap(own, position, loser);
  buildThreatMap(other, position, winner);
  // No reply answers every double-four cell: each loses, the node searches none.
  const bool defenceless = other.groupCount > 0 && keepDefences(moves, other, own) == 0;
  if (defenceless) buildMoveList(moves, position);
  const int end = other.groupCount > 0 && !defenceless ? moves.searchEnd : moves.count;
  CellIndex latest = NoMove;
  Value latestWin = Value(Infinite);
  for (int i = moves.cursor; i < end; ++i) {
    const CellIndex reply = moves.cells[i];
    const std::uint64_t child = hash ^ stoneKey(position.firstPlayer, loser, reply);
    const TableEntry& entry = slotFor(child);
    if (entry.check != hashCheck(child) || entry.lower < DecisiveValue) continue;
    // The table holds evaluations from the view of the side to move, the winner's there.
    position.board[reply] = loser;
    placeStone(position, reply, loser);
    const Value eval = staticEvaluation(position);
    liftStone(position, reply, loser);
    position.board[reply] = Empty;
    if (!entryMatches(entry, child, winner == Engine ? eval : Value(-eval))) continue;
    // A win further away has the lower value.
    if (entry.lower < latestWin) {
      latestWin = entry.lower;
      latest = reply;
    }
  }
  if (latest != NoMove) return latest;
  if (!defenceless) return firstSelectedMove(position, loser, kind);
  // The cell that defuses the most double-four groups, the lowest on ties, as the root plays.
  CoverCounts covers;
  countCovers(covers, other);
  int most = 0;
  for (int c = 1; c < CellCount; ++c)
    if (covers[c] > covers[most]) most = c;
  return CellIndex(most);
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

/// The completion of a decided line: at most this many positions searched, and this many
/// fours of the winner, so that a report never waits on it.
constexpr int FourWinBudget = 4096;
constexpr int FourWinDepth = 15;

/// Up to two distinct cells that complete a live four of `player` through `cell`.
struct Completions {
  int count = 0;
  std::array<CellIndex, 2> cells{};
};

Completions completionsThrough(const Position& position, CellIndex cell, Player player) {
  Completions result;
  for (const WindowRun& run : CellWindowRanges[cell])
    for (int w = run.first; w < run.end; ++w) {
      if (!isLiveFour(player, position.windowCodes[w])) continue;
      EmptyCells empty;
      emptyCellsOfWindow(empty, position, WindowIndex(w));
      if (result.count == 1 && result.cells[0] == empty.cells[0]) continue;
      result.cells[result.count++] = empty.cells[0];
      if (result.count == 2) return result;
    }
  return result;
}

/// Whether a stone of `player` on the empty `cell` makes a four: a live three through it.
bool makesFour(const Position& position, CellIndex cell, Player player) {
  for (const WindowRun& run : CellWindowRanges[cell])
    for (int w = run.first; w < run.end; ++w)
      if (isLiveThree(player, position.windowCodes[w])) return true;
  return false;
}

/// A win by continuous fours for `attacker`, to move in a position where neither side has a
/// four: the attacker plays only fours, the defender the block; a four with two completion
/// cells (a double four, an open four) wins. A block that makes a four of the defender's own
/// must be answered on its completion by a four, else that branch ends; a block that makes
/// two ends it. After the first four, the next ones lie on the lines through the last within
/// four cells, as the search's own proofs go.
class FourWin {
 public:
  FourWin(Position& position, Player attacker) : p_(position), attacker_(attacker) {}

  /// The attacker's fours in order, the block of a counter-four left out (the line's own
  /// rules play it), of a win within `fours` fours; empty when none was found within the
  /// budget left.
  std::vector<CellIndex> find(int fours) {
    plan_.clear();
    if (!attack(fours, NoMove, NoMove)) return {};
    std::reverse(plan_.begin(), plan_.end());
    return plan_;
  }

 private:
  /// The attacker to move; `counter` the completion of the defender's four, if any.
  bool attack(int fours, CellIndex lastFour, CellIndex counter) {
    if (fours <= 0 || budget_ <= 0) return false;
    if (counter != NoMove) return four(counter, fours);
    // A four that wins at once first, then the others in turn.
    for (const bool atOnce : {true, false}) {
      if (!atOnce && fours == 1) break;
      for (int c = 0; c < CellCount && budget_ > 0; ++c) {
        const auto cell = CellIndex(c);
        if (lastFour != NoMove && !holdsCell(LineNeighbourSets[lastFour], cell)) continue;
        if (p_.board[cell] != Empty || !makesFour(p_, cell, attacker_)) continue;
        if (four(cell, atOnce ? 1 : fours)) {
          plan_.push_back(cell);
          return true;
        }
      }
    }
    return false;
  }

  /// The attacker's four on `cell`, then the defender's block.
  bool four(CellIndex cell, int fours) {
    if (--budget_ < 0) return false;
    p_.board[cell] = attacker_;
    placeStone(p_, cell, attacker_);
    const Completions own = completionsThrough(p_, cell, attacker_);
    const bool won = own.count == 2 || (own.count == 1 && block(own.cells[0], fours - 1, cell));
    liftStone(p_, cell, attacker_);
    p_.board[cell] = Empty;
    return won;
  }

  bool block(CellIndex cell, int fours, CellIndex lastFour) {
    if (fours <= 0 || --budget_ < 0) return false;
    const Player defender = otherPlayer(attacker_);
    p_.board[cell] = defender;
    placeStone(p_, cell, defender);
    const Completions counter = completionsThrough(p_, cell, defender);
    const bool won = counter.count < 2 &&
                     attack(fours, lastFour, counter.count == 1 ? counter.cells[0] : NoMove);
    liftStone(p_, cell, defender);
    p_.board[cell] = Empty;
    return won;
  }

  Position& p_;
  Player attacker_;
  int budget_ = FourWinBudget;
  std::vector<CellIndex> plan_;  ///< the fours of the win found, last first
};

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
          StudyReport r = report(
              found.move, found.value, found.depth, bestLine(*position, found.move, found.value));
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
          return report(found.move, found.value, 0, bestLine(*position, found.move, found.value));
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
                               bestLine(position, entry.move, entry.value)});
      }
    if (!listener_) return;
    StudyReport r = report(
        result.move, result.value, result.depth, bestLine(position, result.move, result.value));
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

std::vector<CellIndex> bestLine(const Position& position, CellIndex first, Value value) {
  std::vector<CellIndex> line;
  Position p = position;
  std::uint64_t hash = positionHash(p).hash;
  Player mover = Engine;
  // A decided line that ends where the winner is to move goes on with a win by fours: the
  // proofs of the search's last fours keep no table entry.
  const Player winner = value > 0 ? Engine : Opponent;
  const auto stones = std::size_t(std::count_if(
      p.board.begin(), p.board.end(), [](std::uint8_t stone) { return stone != Empty; }));
  std::vector<CellIndex> fours;  // the winner's fours after the table's line, in order
  std::size_t nextFour = 0;
  bool completed = !isDecided(value);        // nothing (more) to complete
  std::size_t firstReply = line.max_size();  // the place of the loser's first reply chosen here
  const auto playable = [&](CellIndex move) { return move < CellCount && p.board[move] == Empty; };
  // Each move fills a cell, so no position repeats and the line ends within the board.
  for (CellIndex move = first; playable(move);) {
    line.push_back(move);
    p.board[move] = mover;
    placeStone(p, move, mover);
    hash ^= stoneKey(p.firstPlayer, mover, move);
    if (hasFive(p, mover)) break;
    mover = otherPlayer(mover);
    // A four is completed, and the other side's four blocked, as every node does without
    // recording the move; else the table move, or the next four of the completion.
    if (const CellIndex five = firstFourCompletion(p, mover); five != NoMove) {
      move = five;
      continue;
    }
    if (const CellIndex block = firstFourCompletion(p, otherPlayer(mover)); block != NoMove) {
      move = block;
      continue;
    }
    if (!fours.empty()) {
      move = mover == winner && nextFour < fours.size() ? fours[nextFour++] : NoMove;
      continue;
    }
    move = NoMove;
    // The table holds evaluations from the view of the side to move.
    const Value eval = staticEvaluation(p);
    NodeKind kind = FullNode;  // of the node that searched the position, when it is known
    if (const TableEntry& entry = slotFor(hash);
        entryMatches(entry, hash, mover == Engine ? eval : Value(-eval))) {
      move = entry.move;
      kind = NodeKind(entry.kind);
      // A node records no move when its first selected move raised alpha or cut off; its
      // lower bound says that one did.
      if (move == NoMove && entry.lower > -Infinite) move = firstSelectedMove(p, mover, kind);
    }
    if (playable(move) || !isDecided(value)) continue;
    // A node where every move loses records none: the loser's longest defence, while the
    // line is shorter than the announced end, and the winner's moves go on from there.
    if (mover != winner) {
      if (int(line.size()) < pliesToEnd(value, stones)) {
        move = longestDefence(p, hash, mover, kind);
        firstReply = std::min(firstReply, line.size());
      }
      continue;
    }
    if (completed) continue;
    // Neither side has a four here. The value tells how many fours are left to the five when
    // the line so far went the search's way: those first, then any up to the bound.
    completed = true;
    const int plies = pliesToEnd(value, stones) - int(line.size());
    const int announced = plies > 0 && plies % 2 == 1 ? (plies - 1) / 2 : 0;
    FourWin search(p, winner);
    if (announced > 0 && announced < FourWinDepth) fours = search.find(announced);
    if (fours.empty()) fours = search.find(FourWinDepth);
    if (!fours.empty()) move = fours[nextFour++];
  }
  // The line goes on from the loser's first reply chosen here only as far as it reaches the
  // winner's five: else the moves after it are no win the line can show (the loser's five
  // among them, where the winner's moves were not the search's).
  if (firstReply < line.size() && !hasFive(p, winner)) line.resize(firstReply);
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
