// Games between two players: the engine under a search limit (a fixed depth without the
// clock, or seconds per move on the clock), one of the page's playing levels, or one of the
// two fixed bots. Each opening of the file is played twice, each player taking Black once;
// every engine player keeps its own transposition table from move to move, as an engine in
// its own worker does.
//
// Usage: vireo-levels_<size> A B OPENINGS [--max-moves N] [--seed N] [--verbose]
//   A, B: "dN" for a fixed depth of N tenths of a ply (d30 = the first iteration), "sX" for X
//   seconds per move (s0.1), a level ("beginner", "casual", "club"), or a bot ("random",
//   "greedy"). --seed sets the generator of the levels and bots (default 1): the same seed
//   plays the same games.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "hashing/transposition.h"
#include "search/control.h"
#include "search/levels.h"
#include "search/search.h"
#include "search/study.h"
#include "tools/levels/bots.h"

namespace vireo {
namespace {

constexpr std::uint64_t ToolTableBudget = std::uint64_t(1) << 26;

enum class Kind { Depth, Seconds, Level, RandomBot, GreedyBot };

struct Limit {
  std::string name;
  Kind kind = Kind::Depth;
  int depth = 0;  ///< tenths of a ply, for Kind::Depth
  double seconds = 0;
  const PlayingLevel* level = nullptr;
};

bool parseLimit(const std::string& text, Limit& limit) {
  limit.name = text;
  if (text == "random" || text == "greedy") {
    limit.kind = text == "random" ? Kind::RandomBot : Kind::GreedyBot;
    return true;
  }
  for (const PlayingLevel& level : PlayingLevels) {
    std::string name = level.name;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) {
      return char(std::tolower(c));
    });
    if (text == name) {
      limit.kind = Kind::Level;
      limit.level = &level;
      return true;
    }
  }
  if (text.size() < 2) return false;
  const std::string number = text.substr(1);
  char* end = nullptr;
  if (text[0] == 'd') {
    limit.depth = int(std::strtol(number.c_str(), &end, 10));
    return *end == '\0' && limit.depth >= FirstIterationDepth;
  }
  if (text[0] == 's') {
    limit.kind = Kind::Seconds;
    limit.seconds = std::strtod(number.c_str(), &end);
    return *end == '\0' && limit.seconds > 0;
  }
  return false;
}

/// One side of the match: its limit and its own table, swapped into the program-wide hashing object
/// while it moves.
struct Contender {
  Limit limit;
  TableStorage table;
  std::uint64_t mask = 0, count = 0;
};

void swapTable(Contender& player) {
  std::swap(hashing.table, player.table);
  std::swap(hashing.mask, player.mask);
  std::swap(hashing.count, player.count);
}

std::vector<std::vector<CellIndex>> readOpenings(const char* path) {
  std::ifstream in(path);
  std::vector<std::vector<CellIndex>> openings;
  std::string line;
  bool ours = false;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("board", 0) == 0) {
      ours = std::atoi(line.c_str() + 5) == BoardSize;
      continue;
    }
    if (!ours) continue;
    std::istringstream words(line);
    std::vector<CellIndex> moves;
    for (std::string word; words >> word;) {
      int x = -1, y = -1;
      if (std::sscanf(word.c_str(), "%d,%d", &x, &y) != 2 || x < 0 || y < 0 || x >= BoardSize ||
          y >= BoardSize) {
        std::fprintf(stderr, "vireo-levels: bad move '%s' in %s\n", word.c_str(), path);
        std::exit(2);
      }
      moves.push_back(CellIndex(y * BoardSize + x));
    }
    openings.push_back(moves);
  }
  return openings;
}

/// The mover's move in the game so far (board bytes 1 Black, 2 White).
CellIndex chooseFor(Contender& player, const std::array<std::uint8_t, CellCount>& stones,
                    const std::vector<CellIndex>& history, std::uint8_t mover,
                    std::mt19937_64& random) {
  if (player.limit.kind == Kind::RandomBot) return bots::randomMove(stones, history, random);
  if (player.limit.kind == Kind::GreedyBot) return bots::greedyMove(stones, history, mover, random);
  std::array<std::uint8_t, CellCount> board{};
  for (int c = 0; c < CellCount; ++c)
    if (stones[c] != 0) board[c] = stones[c] == mover ? Engine : Opponent;
  Position position;
  loadStudyPosition(position, board, history);
  swapTable(player);
  if (player.limit.kind == Kind::Level) {
    const CellIndex move = levelMove(position, *player.limit.level, random).move;
    swapTable(player);
    return move;
  }
  const SearchLimits limits =
      player.limit.kind == Kind::Depth
          ? SearchLimits::toDepth(player.limit.depth)
          : SearchLimits::forBudget(std::int64_t(player.limit.seconds * 1000), monotonicNanos());
  const CellIndex move = chooseMove(position, limits).move;
  swapTable(player);
  return move;
}

/// 1 Black wins, 2 White wins, 0 a draw (full board or the move limit).
int playGame(Contender& black, Contender& white, const std::vector<CellIndex>& opening,
             int maxMoves, std::mt19937_64& random, std::string& record) {
  std::array<std::uint8_t, CellCount> stones{};
  std::vector<CellIndex> history;
  const auto place = [&](CellIndex cell) {
    stones[cell] = std::uint8_t(history.size() % 2 == 0 ? 1 : 2);
    history.push_back(cell);
    record += std::to_string(cell % BoardSize) + "," + std::to_string(cell / BoardSize) + " ";
  };
  for (const CellIndex cell : opening) place(cell);
  while (int(history.size()) < std::min(maxMoves, CellCount)) {
    const std::uint8_t mover = history.size() % 2 == 0 ? 1 : 2;
    const CellIndex move = chooseFor(mover == 1 ? black : white, stones, history, mover, random);
    if (move >= CellCount || stones[move] != 0) {
      std::fprintf(stderr,
                   "vireo-levels: no legal move from %s\n",
                   (mover == 1 ? black : white).limit.name.c_str());
      std::exit(1);
    }
    place(move);
    std::array<std::uint8_t, CellCount> board{};
    for (int c = 0; c < CellCount; ++c)
      board[c] = stones[c] == 0 ? 0 : stones[c] == mover ? Engine : Opponent;
    Position after;
    loadStudyPosition(after, board, history);
    if (hasFive(after, Engine)) return mover;
  }
  return 0;
}

}  // namespace
}  // namespace vireo

int main(int argc, char** argv) {
  using namespace vireo;
  std::vector<std::string> args(argv + 1, argv + argc);
  int maxMoves = CellCount;
  bool verbose = false;
  std::uint64_t seed = 1;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--max-moves" && i + 1 < args.size())
      maxMoves = std::atoi(args[++i].c_str());
    else if (args[i] == "--seed" && i + 1 < args.size())
      seed = std::strtoull(args[++i].c_str(), nullptr, 10);
    else if (args[i] == "--verbose")
      verbose = true;
    else
      positional.push_back(args[i]);
  }
  Contender a, b;
  if (positional.size() != 3 || !parseLimit(positional[0], a.limit) ||
      !parseLimit(positional[1], b.limit)) {
    std::fprintf(stderr,
                 "usage: vireo-levels_%d A B OPENINGS [--max-moves N] [--seed N] [--verbose]\n"
                 "  A, B: dN (fixed depth, tenths of a ply, N >= 30), sX (X seconds per move),\n"
                 "  beginner, casual or club (the page's levels), random or greedy (the bots)\n",
                 BoardSize);
    return 2;
  }
  const auto openings = readOpenings(positional[2].c_str());
  if (openings.empty()) {
    std::fprintf(stderr,
                 "vireo-levels: no %dx%d opening in %s\n",
                 BoardSize,
                 BoardSize,
                 positional[2].c_str());
    return 2;
  }
  for (Contender* p : {&a, &b}) {
    if (!resizeTable(ToolTableBudget)) return 1;
    swapTable(*p);
  }
  int winsA = 0, winsB = 0, draws = 0;
  std::mt19937_64 random(seed);
  for (std::size_t o = 0; o < openings.size(); ++o) {
    for (int aBlack = 1; aBlack >= 0; --aBlack) {
      for (Contender* p : {&a, &b}) {
        swapTable(*p);
        clearTable();
        swapTable(*p);
      }
      std::string record;
      const int winner = aBlack ? playGame(a, b, openings[o], maxMoves, random, record)
                                : playGame(b, a, openings[o], maxMoves, random, record);
      const bool aWon = winner != 0 && (winner == 1) == bool(aBlack);
      if (winner == 0)
        ++draws;
      else if (aWon)
        ++winsA;
      else
        ++winsB;
      if (verbose)
        std::printf("opening %zu, %s black: %s (%zu moves) %s\n",
                    o + 1,
                    aBlack ? a.limit.name.c_str() : b.limit.name.c_str(),
                    winner == 0 ? "draw"
                    : aWon      ? a.limit.name.c_str()
                                : b.limit.name.c_str(),
                    std::size_t(std::count(record.begin(), record.end(), ' ')),
                    record.c_str());
    }
  }
  const int games = winsA + winsB + draws;
  std::printf("%s - %s: %d games, %s wins %d, %s wins %d, draws %d; %s scores %.1f%%\n",
              a.limit.name.c_str(),
              b.limit.name.c_str(),
              games,
              a.limit.name.c_str(),
              winsA,
              b.limit.name.c_str(),
              winsB,
              draws,
              a.limit.name.c_str(),
              100.0 * (winsA + 0.5 * draws) / games);
  return 0;
}
