#pragma once
// Searches that study a position instead of playing in a game: any stones, the Engine the
// side to move; a report after every completed iteration with the best line read back from
// the transposition table, and for a move found without a search the reason and, where a
// search of what follows can tell, the decided outcome.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "position/position.h"
#include "search/control.h"

namespace vireo {

/// Why the move needed no search of its own position.
enum class ForcedReason : std::uint8_t {
  None,            ///< the move of a search
  FirstStone,      ///< the centre of an empty board
  Five,            ///< it completes a five
  Block,           ///< it blocks the other side's four
  DoubleFour,      ///< it makes two fours at once
  Known,           ///< the table holds the position's decided value
  PartialDefence,  ///< no move answers all of the other side's double-four cells
  OnlyMove,        ///< a single candidate is left
  GameOver,        ///< a five is on the board already: no move
};
/// The reason's name in the browser's reports ("five", "block", ...); "" for None.
const char* forcedReasonName(ForcedReason reason);

/// A study search's result so far, from the view of the side to move at the study's root.
struct StudyReport {
  CellIndex move = NoMove;  ///< the move it would play; NoMove when there is none
  int depth = 0;  ///< tenths of a ply: the last completed iteration plus the forced plies before it
  Value value = 0;
  /// Decided values: the side wins in n of its moves (n > 0) or loses in -n; else 0.
  int movesToEnd = 0;
  std::uint64_t nodes = 0;                   ///< since the study began
  std::int64_t nanos = 0;                    ///< since the study began
  std::vector<CellIndex> line;               ///< the best line from the root, legal move by move
  ForcedReason forced = ForcedReason::None;  ///< why the root's move needed no search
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

/// Loads any stones: board bytes 1 for the side to move (the Engine), 2 for the other; the
/// history lists every stone in the order to keep. The side that has fewer stones, or the
/// side to move on equal counts, counts as the one that began (the Zobrist keys follow it).
void loadStudyPosition(Position& position, const std::array<std::uint8_t, CellCount>& board,
                       std::span<const CellIndex> history);

/// The number of moves to the decided end that `value` (the side to move's view, at a root
/// with `rootStones` stones) stands for: n > 0 when that side completes the five with its
/// n-th move, -n when the other side does with its n-th; 0 for an undecided value.
int movesToEnd(Value value, std::size_t rootStones);

/// Whether `player` has a five on the board (exactly five under the standard rule).
bool hasFive(const Position& position, Player player);

/// The best line from `first`, a move of the Engine: then, position by position, the five
/// when the side to move has a four, the block when the other side has one, else the move
/// of the table entry, while an entry matches its position (hash and evaluation) and names
/// an empty cell. An entry without a move whose lower bound was raised names the node's
/// first selected move (the nodes record none for it). The line ends after a move that
/// completes a five. Empty when `first` is not an empty cell.
std::vector<CellIndex> bestLine(const Position& position, CellIndex first);

/// Limits for the positions that follow forced moves: their searches stop by this many
/// milliseconds after they begin, or at searchControl's deadlines if earlier (0: the
/// deadlines only).
struct StudyLimits {
  std::int64_t followUpMillis = 0;
};

/// Searches the position as chooseMove would, under searchControl's deadlines, depth limit
/// and clock setting as the caller set them, telling `listener` (may be null) after every
/// completed iteration. After a move that needed no search the position that follows is
/// searched in turn, from the other side's view, and so on along forced moves, so that the
/// report gives the value the forced move leads to; a search stopped from outside (the stop
/// flag set) ends the study with what it has. Hands the position back as loaded.
StudyReport studyPosition(Position& position, const StudyLimits& limits, StudyListener* listener);

}  // namespace vireo
