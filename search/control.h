#pragma once
// The move timing values and search counters shared by the move request and the search.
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

 protected:
  ~IterationObserver() = default;
};

/// Written by the move request before every search; read (and stopSearch set) by the search.
struct SearchControl {
  std::int64_t hardDeadline = 0;  ///< monotonicNanos at which the nodes stop the search
  std::int64_t softDeadline = 0;  ///< after it the root starts no further iteration
  bool stopSearch = false;  ///< set by a node at the hard deadline; the search unwinds to the root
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
};
/// The program-wide search control.
extern SearchControl searchControl;

/// The platform's monotonic high-resolution counter in nanoseconds.
std::int64_t monotonicNanos();

}  // namespace vireo
