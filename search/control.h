#pragma once
// One search's limits, built here for every caller, the root's result with the reason it
// answered, and the live state of the search that runs (stop flag, node count).
#include <array>
#include <atomic>
#include <cstdint>

#include "position/types.h"
#include "search/depths.h"

namespace vireo {

/// Why the root answered as it did.
enum class RootReason : std::uint8_t {
  Searched,        ///< the best move of the deepening (no candidate: the table move or NoMove)
  FirstStone,      ///< the centre of an empty board
  Five,            ///< it completes a five
  Block,           ///< it blocks the other side's four
  DoubleFour,      ///< it makes two fours at once
  Known,           ///< the table holds the position's decided value
  PartialDefence,  ///< no move answers all of the other side's double-four cells
  OnlyMove,        ///< a single candidate is left
  NotSearched,     ///< the limits allowed answers without a search only, and none applied
};

/// Result of a root search.
struct RootResult {
  CellIndex move;
  /// The best value of the last completed iteration; for a five the win it makes and for a
  /// decided table entry its value; else 0.
  Value value;
  int depth;  ///< depth of the last completed iteration (0 when no search ran)
  RootReason reason;
};

/// At most this many candidates an analysis asks the root for.
inline constexpr int MaxCandidates = 5;

/// The best root moves of an iteration, best first, each with its exact value: the
/// candidates an analysis shows beside the best move.
struct RootCandidates {
  struct Entry {
    CellIndex move;
    Value value;
  };
  std::array<Entry, MaxCandidates> entries;
  int count = 0;

  /// The value a move must beat to be among `wanted` candidates: minus infinity until
  /// there are so many.
  Value bar(int wanted) const {
    return count < wanted ? Value(-Infinite) : entries[wanted - 1].value;
  }
  /// Puts the move in its place by value (after the equal ones), keeping `wanted` entries.
  void insert(CellIndex move, Value value, int wanted);
};

struct Position;

/// Told of a search's progress; the position is the root's, as loaded.
class SearchObserver {
 public:
  /// After every completed iteration of the deepening; `candidates` holds the best moves
  /// when the limits asked for more than one, else nothing.
  virtual void iterationDone(const RootResult& result, const RootCandidates& candidates,
                             const Position& position) = 0;
  /// Once chooseMove has its result, whatever the reason.
  virtual void searchDone(const RootResult& result, const Position& position) = 0;
  /// Told before the root searches each of its moves.
  virtual void searching() {}

 protected:
  ~SearchObserver() = default;
};

/// Budgets beyond this many milliseconds (about 146 years) are taken as this many when the
/// deadlines are computed, so that no product or sum overflows; any realistic budget is
/// used exactly.
inline constexpr std::int64_t MaxBudgetMillis = (INT64_MAX / 2) / 1000000;

/// The limits of one search, built by the named constructors below (the only place that
/// writes a time policy) and handed to chooseMove or searchRoot, which only read them.
struct SearchLimits {
  std::int64_t budget = 0;        ///< milliseconds (timed searches), else 0
  std::int64_t hardDeadline = 0;  ///< monotonicNanos at which the nodes stop the search
  std::int64_t softDeadline = 0;  ///< after it the root starts no further iteration
  /// False for searches that the clock does not end: the nodes never read it and the root
  /// ignores the soft deadline.
  bool useClock = false;
  /// Depth of the last iteration; below FirstIterationDepth the root answers only what needs
  /// no search.
  int maxDepth = LastIterationDepth;
  SearchObserver* observer = nullptr;  ///< told of the search's progress when set
  /// How many of the best root moves get exact values (analysis: 1 to MaxCandidates). More
  /// than one searches a larger tree; the programs always search for the best move alone.
  int candidates = 1;

  /// A move of a game: the budget is min(time_left div 20, timeout_turn) milliseconds
  /// (divisions truncate toward zero), then as forBudget.
  static SearchLimits forMove(std::int64_t timeout_turn, std::int64_t time_left,
                              std::int64_t start);
  /// `budget` milliseconds from `start` (nanoseconds): the hard deadline at the budget, the
  /// soft one at a third of it (taken before the scaling to nanoseconds).
  static SearchLimits forBudget(std::int64_t budget, std::int64_t start);
  /// Iterations up to `depth` tenths of a ply (the first one always), without the clock.
  static SearchLimits toDepth(int depth);
  /// Iterations until the value is decided or the last depth, without the clock (stopped
  /// from outside only).
  static SearchLimits untilDecided();
  /// The root's answers that need no search, and no search.
  static SearchLimits answersOnly();

  SearchLimits& observedBy(SearchObserver* o) {
    observer = o;
    return *this;
  }
  /// Exact values for the `k` best root moves (held to 1 .. MaxCandidates).
  SearchLimits& withCandidates(int k);
};

/// What the nodes see between searches: no clock.
inline constexpr SearchLimits IdleLimits{};

/// The search's stop flag. Besides the nodes, the browser page's main thread may set it while
/// the search runs (through the module's shared memory), so it is read and written as a relaxed
/// atomic: on the programs' processors the same plain byte loads and stores as a bool.
class StopFlag {
 public:
  StopFlag() = default;
  StopFlag(const StopFlag& other) : value_(bool(other)) {}
  StopFlag& operator=(const StopFlag& other) { return *this = bool(other); }
  StopFlag& operator=(bool value) {
    value_.store(value, std::memory_order_relaxed);
    return *this;
  }
  operator bool() const { return value_.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> value_{false};
};

/// The live state of the search that runs.
struct SearchControl {
  /// Set by a node at the hard deadline, or by the browser page's Stop; the search unwinds to
  /// the root.
  StopFlag stopSearch;
  std::uint64_t nodes = 0;  ///< calls of the four node functions and of the horizon node
  /// The limits of the search that runs, set by chooseMove and searchRoot for their
  /// duration (the nodes' clock step reads them); IdleLimits in between.
  const SearchLimits* limits = &IdleLimits;
  /// The iteration the root is searching (tenths of a ply) and the root move being searched,
  /// written by the root before each of its moves: the browser page shows them as progress.
  int searchingDepth = 0;
  int searchingMove = NoMove;
};
/// The program-wide search control.
extern SearchControl searchControl;

/// The platform's monotonic high-resolution counter in nanoseconds.
std::int64_t monotonicNanos();

}  // namespace vireo
