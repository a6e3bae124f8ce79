// vireo-bench: runs the root search at a fixed iteration depth, without a deadline, on a suite
// of positions and prints the move, value, node count and time of each, then the totals. The
// total node count of the built-in suite at a given depth is the search's signature: any
// change to what the search does changes it.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "position/position.h"
#include "search/control.h"
#include "search/search.h"
#include "hashing/transposition.h"
#include "tools/bench/bench_position.h"

namespace {

using namespace vireo;

constexpr int DefaultDepth = 90;

struct Options {
  int depth = DefaultDepth;
  std::string file;
  bool printSuite = false;
  bool quiet = false;
  // A negative value switches the signature check off; 0 is already a count to compare with.
  long long expect = -1;
};

void usage() {
  std::fprintf(
      stderr,
      "usage: vireo-bench [--depth D] [--file POSITIONS] [--quiet] [--expect NODES] [--print-suite]\n"
      "  --depth D      last iteration depth in tenths of a ply (30, 50, ...; default %d)\n"
      "  --file F       positions, one per line: x,y,p stones of a BOARD block\n"
      "  --expect N     exit 1 unless the total node count is N (signature check)\n"
      "  --print-suite  print the built-in suite in the file format and exit\n",
      DefaultDepth);
}

// Reads left to right, so a repeated option keeps its last value. An unknown option, a missing
// operand or a depth out of range gives false, and main then prints the usage and exits with 2.
bool parseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Captures i by reference, so taking an operand also steps the loop past it. After the last
    // argument it gives null.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "--depth") {
      const char* v = value();
      if (!v) return false;
      options.depth = std::atoi(v);
      if (options.depth < FirstIterationDepth || options.depth > LastIterationDepth) return false;
    } else if (arg == "--file") {
      const char* v = value();
      if (!v) return false;
      options.file = v;
    } else if (arg == "--expect") {
      const char* v = value();
      if (!v) return false;
      options.expect = std::atoll(v);
    } else if (arg == "--quiet") {
      options.quiet = true;
    } else if (arg == "--print-suite") {
      options.printSuite = true;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, options)) {
    usage();
    return 2;
  }
  std::vector<std::string> lines;
  if (options.file.empty()) {
    for (std::string_view line : bench::builtInSuite()) lines.emplace_back(line);
  } else {
    std::ifstream in(options.file);
    if (!in) {
      std::fprintf(stderr, "vireo-bench: cannot read %s\n", options.file.c_str());
      return 2;
    }
    for (std::string line; std::getline(in, line);)
      if (line.find_first_not_of(" \t\r") != std::string::npos && line[0] != '#')
        lines.push_back(line);
  }
  if (options.printSuite) {
    for (const auto& line : lines) std::printf("%s\n", line.c_str());
    return 0;
  }

  if (!resizeTable(TableBudget)) {
    std::fprintf(stderr, "vireo-bench: cannot allocate the transposition table\n");
    return 2;
  }
  const SearchLimits limits = SearchLimits::toDepth(options.depth);

  static Position position;
  std::uint64_t totalNodes = 0;
  std::int64_t totalNanos = 0;
  std::printf("board %dx%d, %s rule, depth %d, %zu positions\n",
              BoardSize,
              BoardSize,
              TargetRuleName,
              options.depth,
              lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string error;
    const auto record = bench::parsePositionLine(lines[i], error);
    if (!record) {
      std::fprintf(stderr, "vireo-bench: position %zu: %s\n", i + 1, error.c_str());
      return 2;
    }
    clearTable();
    searchControl.nodes = 0;
    loadPosition(position, *record);
    const std::int64_t start = monotonicNanos();
    const RootResult result = chooseMove(position, limits);
    const std::int64_t nanos = monotonicNanos() - start;
    totalNodes += searchControl.nodes;
    totalNanos += nanos;
    if (!options.quiet) {
      if (result.move < CellCount)
        std::printf("%3zu  move %2d,%-2d", i + 1, result.move % BoardSize, result.move / BoardSize);
      else
        std::printf("%3zu  move none ", i + 1);
      // The value of the search: 0 for a move answered without one.
      std::printf("  value %6d  depth %3d  nodes %12" PRIu64 "  time %8.1f ms\n",
                  result.reason == RootReason::Searched ? result.value : 0,
                  result.depth,
                  searchControl.nodes,
                  double(nanos) / 1e6);
    }
  }
  const double seconds = double(totalNanos) / 1e9;
  std::printf("total nodes %" PRIu64 "\n", totalNodes);
  std::printf("total time  %.3f s\n", seconds);
  std::printf("nodes/s     %.0f\n", seconds > 0 ? double(totalNodes) / seconds : 0.0);
  if (options.expect >= 0 && std::uint64_t(options.expect) != totalNodes) {
    std::printf("signature mismatch: expected %lld nodes\n", options.expect);
    return 1;
  }
  return 0;
}
