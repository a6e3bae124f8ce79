#pragma once
// Searches that study a position instead of playing in a game: any stones, the Engine the
// side to move; the report of a search with the best line read back from the transposition
// table, and for a move found without a search the reason and, as far as the moves that
// follow tell, the decided outcome.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "position/position.h"
#include "search/control.h"

namespace vireo {

/// One of the best root moves of an analysis that asks for several: its exact value and
/// line, from the view of the side to move.
struct StudyCandidate {
  CellIndex move = NoMove;
  Value value = 0;
  int movesToEnd = 0;  ///< as in StudyReport
  std::vector<CellIndex> line;
};

/// A study's result so far, from the view of the side to move at the study's root.
struct StudyReport {
  CellIndex move = NoMove;  ///< the move it would play; NoMove when there is none
  int depth = 0;  ///< tenths of a ply: the last completed iteration plus the forced plies before it
  Value value = 0;
  /// Decided values: the side wins in n of its moves (n > 0) or loses in -n; else 0.
  int movesToEnd = 0;
  std::uint64_t nodes = 0;      ///< since the study began
  std::int64_t nanos = 0;       ///< since the study began
  std::vector<CellIndex> line;  ///< the best line from the root, legal move by move
  /// Why the root's move needed no search; Searched when it was searched.
  RootReason reason = RootReason::Searched;
  bool gameOver = false;  ///< a five is on the board already: no move
  /// The best moves, best first, when the limits asked for several candidates and the root
  /// searched; else empty.
  std::vector<StudyCandidate> candidates;
};

/// Told of every completed iteration of a study search.
class StudyListener {
 public:
  virtual void reported(const StudyReport& report) = 0;
  /// Told before the root searches each of its moves (searchControl says which).
  virtual void searching() {}

 protected:
  ~StudyListener() = default;
};

/// Who began a position of any stone counts: the side with more stones, the side to move
/// on equal counts. Where a game's counts fit (equal, or the other side one stone ahead) it
/// is the rule by which the protocol's TURN and BOARD infer the first player; a study takes
/// any counts.
Player firstPlayerOfCounts(int moverStones, int otherStones);

/// Loads any stones: board bytes 1 for the side to move (the Engine), 2 for the other; the
/// history lists every stone in the order to keep; who began follows firstPlayerOfCounts
/// (the Zobrist keys follow it).
void loadStudyPosition(Position& position, const std::array<std::uint8_t, CellCount>& board,
                       std::span<const CellIndex> history);

/// Whether `player` has a five on the board (exactly five under the standard rule).
bool hasFive(const Position& position, Player player);
/// Whether either side has a five on the board: no move is left to choose.
bool gameIsOver(const Position& position);

/// The best line from `first`, a move of the Engine: then, position by position, the five
/// when the side to move has a four, the block when the other side has one, else the move
/// of the table entry, while an entry matches its position (hash and evaluation) and names
/// an empty cell. An entry without a move whose lower bound was raised names the move the
/// node's picker selects first (the nodes record none for it). The line ends after a move
/// that completes a five. Empty when `first` is not an empty cell.
/// `value` is the one the line explains (the Engine's view, before `first`). When it is
/// decided and the table's line ends with the winner to move and no four on the board, the
/// line goes on with a win by continuous fours that a small bounded search of its own finds
/// (the search's proofs by fours keep no table entries), the fives and blocks as above; when
/// none is found within the bound the line ends there. Never for the losing side. Where it
/// ends with the loser to move and no four on the board (a node where every move loses
/// records none), the loser's longest defence that the table shows refuted is played (else
/// the node's first pick, or the reply to the most double-four cells where none answers
/// all), while the line is shorter than the announced end, and the line goes on from it only
/// as far as it reaches the winner's five. Reads the table only; no search runs.
std::vector<CellIndex> bestLine(const Position& position, CellIndex first, Value value = 0);

/// The report of a game move that chooseMove found for `position` (as loaded) after
/// `nodes` nodes and `nanos` nanoseconds. After a move that needed no search the moves that
/// follow are read as far as the root answers them without a search, so that a forced line
/// ending in a five or a decided table entry tells its outcome; no search runs, and the
/// table stays as the move left it.
StudyReport moveReport(const Position& position, const RootResult& result, std::uint64_t nodes,
                       std::int64_t nanos);

/// An analysis: searches the position as chooseMove would under `limits` (their observer
/// is not used), telling `listener` (may be null) after every completed iteration. After a
/// move that needed no search the position that follows is searched in turn under the same
/// limits, from the other side's view, and so on along forced moves, so that the report
/// gives the value the forced move leads to. A five on the board ends it at once; a search
/// stopped from outside (the stop flag set) ends it with what it has. Hands the position back
/// as loaded.
StudyReport studyPosition(Position& position, const SearchLimits& limits, StudyListener* listener);

}  // namespace vireo
