// vireo-lines: studies each position of a file as the page's analysis does (to a fixed depth,
// with candidates) and counts the decided lines of its reports, every iteration's best line
// and candidate lines, that are shorter or longer than the win or loss they announce; it
// times each best line read back from the table as the report reads it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "hashing/transposition.h"
#include "search/control.h"
#include "search/search.h"
#include "search/study.h"
#include "tools/bench/bench_position.h"

namespace {

using namespace vireo;

struct Counts {
  int decided = 0, shorter = 0, longer = 0;
  std::int64_t longestNanos = 0, totalNanos = 0;
  int timed = 0;
};

/// Counts every decided line of every report, and times the best line of each search's
/// iteration again as it stands then.
class Lines final : public StudyListener {
 public:
  Lines(const Position& root, Counts& counts, bool verbose, std::size_t index)
      : root_(root), counts_(counts), verbose_(verbose), index_(index) {}

  void reported(const StudyReport& r) override {
    if (r.gameOver) return;
    const std::size_t stones = root_.history.size();
    check(r.value, r.line, stones, "best");
    for (const StudyCandidate& c : r.candidates) check(c.value, c.line, stones, "candidate");
    if (r.reason != RootReason::Searched || r.move == NoMove || !isDecided(r.value)) return;
    const std::int64_t start = monotonicNanos();
    const std::vector<CellIndex> line = bestLine(root_, r.move, r.value);
    const std::int64_t nanos = monotonicNanos() - start;
    counts_.longestNanos = std::max(counts_.longestNanos, nanos);
    counts_.totalNanos += nanos;
    ++counts_.timed;
  }

 private:
  void check(Value value, const std::vector<CellIndex>& line, std::size_t stones,
             const char* what) {
    if (!isDecided(value) || line.empty()) return;
    ++counts_.decided;
    const int announced = pliesToEnd(value, stones);
    const int plies = int(line.size());
    if (plies < announced) ++counts_.shorter;
    if (plies > announced) ++counts_.longer;
    if (verbose_ && plies != announced) {
      Position end = root_;
      Player mover = Engine;
      for (const CellIndex move : line) {
        end.board[move] = mover;
        placeStone(end, move, mover);
        mover = otherPlayer(mover);
      }
      std::printf("position %zu %s: %d plies, %d announced, %s\n",
                  index_,
                  what,
                  plies,
                  announced,
                  hasFive(end, otherPlayer(mover))   ? "ends with a five"
                  : (mover == Engine) == (value > 0) ? "the winner to move"
                                                     : "the loser to move");
    }
  }

  const Position& root_;
  Counts& counts_;
  bool verbose_;
  std::size_t index_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: vireo-lines POSITIONS [DEPTH [CANDIDATES [--verbose]]]\n");
    return 2;
  }
  const int depth = argc > 2 ? std::atoi(argv[2]) : 110;
  const int candidates = argc > 3 ? std::atoi(argv[3]) : 3;
  const bool verbose = argc > 4 && std::string(argv[4]) == "--verbose";
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "vireo-lines: cannot read %s\n", argv[1]);
    return 2;
  }
  if (!resizeTable(TableBudget)) return 2;
  Counts counts;
  std::size_t index = 0;
  static Position position, root;
  for (std::string text; std::getline(in, text);) {
    if (text.find_first_not_of(" \t\r") == std::string::npos || text[0] == '#') continue;
    ++index;
    std::string error;
    const auto record = bench::parsePositionLine(text, error);
    if (!record) {
      std::fprintf(stderr, "vireo-lines: position %zu: %s\n", index, error.c_str());
      return 2;
    }
    clearTable();
    searchControl = SearchControl{};
    loadStudyPosition(position, record->board, record->history);
    root = position;
    Lines lines(root, counts, verbose, index);
    studyPosition(position, SearchLimits::toDepth(depth).withCandidates(candidates), &lines);
  }
  std::printf("board %dx%d, depth %d, %d candidates, %zu positions\n",
              BoardSize,
              BoardSize,
              depth,
              candidates,
              index);
  std::printf(
      "decided lines %d, shorter %d, longer %d\n", counts.decided, counts.shorter, counts.longer);
  std::printf("best lines timed %d, mean %.3f ms, longest %.3f ms\n",
              counts.timed,
              counts.timed ? double(counts.totalNanos) / counts.timed / 1e6 : 0.0,
              double(counts.longestNanos) / 1e6);
  return 0;
}
