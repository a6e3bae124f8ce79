#pragma once
// Small helpers shared by the position and search tests: cells by coordinates, records and
// positions from stone lists, and seeded random games.
#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

#include "position/position.h"
#include "protocol/game_record.h"

namespace vireo::test {

inline constexpr int N = BoardSize;

constexpr CellIndex cellAt(int x, int y) { return CellIndex(y * N + x); }

struct Stone {
  int x, y;
  Player player;
};

/// A game record holding the given stones (history in list order).
inline GameRecord recordWith(std::initializer_list<Stone> stones) {
  GameRecord record;
  for (const Stone& s : stones) {
    record.board[cellAt(s.x, s.y)] = s.player;
    record.history.push_back(cellAt(s.x, s.y));
  }
  return record;
}

/// A loaded position holding the given stones (history in list order).
inline Position positionWith(std::initializer_list<Stone> stones) {
  Position position;
  loadPosition(position, recordWith(stones));
  return position;
}

/// The codes recomputed from the board, for comparing with incrementally kept ones.
inline std::array<WindowCode, WindowCount> freshCodes(const Position& position) {
  std::array<WindowCode, WindowCount> codes{};
  recomputeWindowCodes(codes, position.board);
  return codes;
}

/// Random play that prefers cells near stones, so that lines, threes and fours arise.
class RandomGame {
 public:
  explicit RandomGame(std::uint64_t seed) : rng_(seed) {}

  /// An empty cell: mostly one within two cells of a random stone on the board.
  CellIndex pickEmpty(const std::array<std::uint8_t, CellCount>& board) {
    std::vector<CellIndex> stones, empties;
    for (int c = 0; c < CellCount; ++c) (board[c] ? stones : empties).push_back(CellIndex(c));
    if (!stones.empty() && uniform(4) != 0) {
      for (int tries = 0; tries < 20; ++tries) {
        const CellIndex s = stones[uniform(int(stones.size()))];
        const int x = s % N + uniform(5) - 2, y = s / N + uniform(5) - 2;
        if (x >= 0 && x < N && y >= 0 && y < N && board[cellAt(x, y)] == Empty) return cellAt(x, y);
      }
    }
    return empties[uniform(int(empties.size()))];
  }
  int uniform(int n) { return int(rng_() % std::uint64_t(n)); }
  std::mt19937_64& engine() { return rng_; }

 private:
  std::mt19937_64 rng_;
};

}  // namespace vireo::test
