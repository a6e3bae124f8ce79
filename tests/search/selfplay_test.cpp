// Self-play from random openings at a small fixed depth: every chosen move is an empty cell,
// and every search hands the position back exactly as it was loaded.
#include <gtest/gtest.h>

#include <random>

#include "search/search.h"
#include "search_helpers.h"

namespace vireo::test {
namespace {

using SelfPlay = SearchTest;

/// True when a window holds five stones of one player.
bool gameOver(const Position& position) {
  for (const WindowCode code : position.windowCodes)
    if (oppIn(code) == 5 || engIn(code) == 5) return true;
  return false;
}

/// The same game seen from the other side: stones and first player swapped.
void swapSides(GameRecord& record) {
  for (std::uint8_t& stone : record.board)
    if (stone != Empty) stone = std::uint8_t(3 - stone);
  record.firstPlayer = std::uint8_t(3 - record.firstPlayer);
}

TEST_F(SelfPlay, MovesAreEmptyCellsAndThePositionIsRestored) {
  const SearchLimits limits = SearchLimits::toDepth(50);
  std::mt19937_64 rng(2024);
  int moves = 0;
  for (int game = 0; game < 8; ++game) {
    GameRecord record;
    // A random opening of four to seven stones near the centre, alternating from the engine.
    const int opening = 4 + int(rng() % 4);
    while (int(record.history.size()) < opening) {
      const CellIndex c = cellAt(N / 2 - 3 + int(rng() % 7), N / 2 - 3 + int(rng() % 7));
      if (record.board[c] != Empty) continue;
      addLine(record, c % N, c / N, 0, 0, 1, record.history.size() % 2 ? Opponent : Engine);
    }
    if (record.history.size() % 2) swapSides(record);  // the engine always moves next
    for (int ply = 0; ply < 40; ++ply) {
      SCOPED_TRACE(::testing::Message() << "game " << game << " ply " << ply);
      Position position;
      loadPosition(position, record);
      if (gameOver(position)) break;
      const Position loaded = position;
      const RootResult result = searchRoot(position, limits);
      ASSERT_LT(result.move, CellCount);
      ASSERT_EQ(record.board[result.move], Empty);
      ASSERT_EQ(position.board, loaded.board);
      ASSERT_EQ(position.windowCodes, loaded.windowCodes);
      ASSERT_EQ(position.history, loaded.history);
      ASSERT_EQ(position.firstPlayer, loaded.firstPlayer);
      ASSERT_FALSE(searchControl.stopSearch);
      record.board[result.move] = Engine;
      record.history.push_back(result.move);
      swapSides(record);
      ++moves;
    }
  }
  EXPECT_GT(moves, 60);
}

}  // namespace
}  // namespace vireo::test
