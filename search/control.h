#pragma once
// The move timing values and search counters shared by the move request and the search.
#include <atomic>
#include <cstdint>

#include "position/types.h"
#include "search/depths.h"

namespace vireo {

/// Result of a root search.
struct RootResult {
  CellIndex move;
  Value value;  ///< best value of the last completed iteration (0 when no search ran)
  int depth;    ///< depth of the last completed iteration (0 when no search ran)
};

struct Position;

/// Told by the root after every completed iteration (the browser's analysis reports); the
/// position is the root's, as loaded.
class IterationObserver {
 public:
  virtual void iterationDone(const RootResult& result, const Position& position) = 0;
  /// Told before the root searches each of its moves.
  virtual void searching() {}

 protected:
  ~IterationObserver() = default;
};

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

/// Written by the move request before every search; read (and stopSearch set) by the search.
struct SearchControl {
  std::int64_t hardDeadline = 0;  ///< monotonicNanos at which the nodes stop the search
  std::int64_t softDeadline = 0;  ///< after it the root starts no further iteration
  /// Set by a node at the hard deadline, or by the browser page's Stop; the search unwinds to
  /// the root.
  StopFlag stopSearch;
  std::uint64_t nodes = 0;  ///< calls of the four node functions and of the horizon node
  /// Depth of the last iteration (the benchmark tool lowers it).
  int maxDepth = LastIterationDepth;
  /// False for fixed-depth runs (benchmark tool): the nodes never read the clock and the
  /// root ignores the soft deadline. The programs always use the clock.
  bool useClock = true;
  /// What the last move request's chooseMove found (depth and value 0 when it answered
  /// without a search), for the browser's search report.
  RootResult lastSearch{NoMove, 0, 0};
  /// Called after every completed iteration when set; the programs leave it unset.
  IterationObserver* observer = nullptr;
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
