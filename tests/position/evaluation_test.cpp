// Static evaluation, gains from scratch, and the generated gain-change tables.
#include <gtest/gtest.h>

#include <map>

#include "board_helpers.h"
#include "position/evaluation.h"

namespace vireo::test {
namespace {

int windowsThrough(CellIndex c) {
  int count = 0;
  // Runs are half open, so end - first is the number of windows in a run.
  for (const WindowRun& run : CellWindowRanges[c]) count += run.end - run.first;
  return count;
}

TEST(StaticEvaluation, EmptyBoardAndOneStone) {
  Position position = positionWith({});
  EXPECT_EQ(staticEvaluation(position), 0);
  GainTable engine, opponent;
  computeEngineGain(engine, position);
  computeOpponentGain(opponent, position);
  for (int c = 0; c < CellCount; ++c) {
    // A stone on the flank of an empty window changes nothing.
    ASSERT_EQ(engine.gains[c], 2 * windowsThrough(CellIndex(c))) << c;
    ASSERT_EQ(opponent.gains[c], 2 * windowsThrough(CellIndex(c))) << c;
  }
  // The centre lies in five windows in each of four directions, 20 * 2 = 40. The corner lies in
  // three windows, which gives 6.
  EXPECT_EQ(engine.gains[centreCell], 40);
  EXPECT_EQ(engine.gains[0], 6);

  position.board[centreCell] = Engine;
  placeStone(position, centreCell, Engine);
  EXPECT_EQ(staticEvaluation(position), 40);
}

TEST(WindowValue, Codes) {
  struct Case {
    WindowCode code;
    Value value;
  };
  for (const Case& c : {Case{0, 0},
                        Case{6, 2},
                        Case{12, 7},
                        Case{18, 24},
                        Case{24, 48},
                        Case{30, 30000},
                        Case{1, -2},
                        Case{3, -24},
                        Case{4, -48},
                        Case{5, -30000},
                        Case{7, 0},
                        Case{25, 0}}) {
    EXPECT_EQ(windowValue(c.code), c.value) << c.code;
  }
  if constexpr (StandardRule) {
    // An opponent stone on a flank leaves the engine's window live; an own stone kills it.
    for (const Case& c :
         {Case{60, 48}, Case{96, 48}, Case{132, 0}, Case{112, -48}, Case{40, 0}, Case{36, 0}}) {
      EXPECT_EQ(windowValue(c.code), c.value) << c.code;
    }
  }
}

// Horizontal window (3,5)..(7,5): four engine stones and (5,5) empty; the flank (8,5).
TEST(StaticEvaluation, FourAndItsFlank) {
  for (const Player flank : {Empty, Opponent, Engine}) {
    SCOPED_TRACE(int(flank));
    const Position four =
        positionWith({{3, 5, Engine}, {4, 5, Engine}, {6, 5, Engine}, {7, 5, Engine}});
    Position position = four;
    if (flank != Empty) {
      position.board[cellAt(8, 5)] = flank;
      placeStone(position, cellAt(8, 5), flank);
    }
    const WindowIndex w = WindowIndex(5 * (N - 4) + 3);
    const bool dead = StandardRule && flank == Engine;
    EXPECT_EQ(windowValue(position.windowCodes[w]), dead ? 0 : 48);
    GainTable gains;
    computeEngineGain(gains, position);
    // The empty cell's gain holds 30000 - 48 from this window unless the window is dead.
    Position five = position;
    five.board[cellAt(5, 5)] = Engine;
    placeStone(five, cellAt(5, 5), Engine);
    EXPECT_EQ(Value(staticEvaluation(position) + gains.gains[cellAt(5, 5)]),
              staticEvaluation(five));
    Position blocked = position;
    blocked.board[cellAt(5, 5)] = Opponent;
    placeStone(blocked, cellAt(5, 5), Opponent);
    EXPECT_EQ(windowValue(blocked.windowCodes[w]), 0);  // stones of both players
  }
}

TEST(StaticEvaluation, SumWrapsInSixteenBits) {
  // Two engine fives: 2 x 30000 plus the rest wraps.
  GameRecord record;
  // The rows are eight apart, so no window of five cells touches both fives and each counts its
  // full 30000.
  for (int x = 0; x < 5; ++x) record.board[cellAt(x, 0)] = record.board[cellAt(x, 8)] = Engine;
  Position position;
  loadPosition(position, record);
  int sum = 0;
  for (int w = 0; w < WindowCount; ++w) sum += windowValue(position.windowCodes[w]);
  // Without this check the comparison below could pass without any wrapping taking place.
  ASSERT_GT(sum, 32767);
  EXPECT_EQ(staticEvaluation(position), Value(sum));
}

using Entries = std::map<int, int>;

// Keeps only the entries that differ from 0, so comparing maps also proves that codes not listed
// hold 0.
Entries nonZero(const std::array<std::int16_t, CodeLimit>& table) {
  Entries entries;
  for (int code = 0; code < CodeLimit; ++code)
    if (table[code] != 0) entries[code] = table[code];
  return entries;
}

TEST(GainDelta, FreestyleTablesAreTheListedOnes) {
  if constexpr (StandardRule) GTEST_SKIP() << "freestyle build only";
  EXPECT_EQ(nonZero(GainDelta<Engine, Opponent>.inner),
            (Entries{{7, -5}, {8, -17}, {9, -24}, {12, 5}, {18, 17}, {24, 24}}));
  EXPECT_EQ(nonZero(GainDelta<Engine, Engine>.inner),
            (Entries{{6, 3}, {7, -2}, {8, -7}, {9, -24}, {12, 12}, {18, 7}, {24, 29928}}));
  EXPECT_EQ(nonZero(GainDelta<Opponent, Engine>.inner),
            (Entries{{2, 5}, {3, 17}, {4, 24}, {7, -5}, {13, -17}, {19, -24}}));
  EXPECT_EQ(nonZero(GainDelta<Opponent, Opponent>.inner),
            (Entries{{1, 3}, {2, 12}, {3, 7}, {4, 29928}, {7, -2}, {13, -7}, {19, -24}}));
  for (const auto* tables : {&GainDelta<Engine, Engine>,
                             &GainDelta<Engine, Opponent>,
                             &GainDelta<Opponent, Engine>,
                             &GainDelta<Opponent, Opponent>}) {
    EXPECT_TRUE(nonZero(tables->flank).empty());
    EXPECT_TRUE(nonZero(tables->flankedInner).empty());
    EXPECT_TRUE(nonZero(tables->flankedFlank).empty());
  }
}

TEST(GainDelta, StandardTellingEntries) {
  if constexpr (!StandardRule) GTEST_SKIP() << "standard build only";
  struct Entry {
    const std::array<std::int16_t, CodeLimit>* table;
    int code, value;
  };
  const GainDeltaTables& eo = GainDelta<Engine, Opponent>;
  const GainDeltaTables& ee = GainDelta<Engine, Engine>;
  for (const Entry& e : {Entry{&eo.inner, 42, 2},
                         Entry{&eo.inner, 114, -2},
                         Entry{&eo.inner, 115, -5},
                         Entry{&eo.flank, 7, 2},
                         Entry{&eo.flank, 9, 24},
                         Entry{&eo.flank, 10, 48},
                         Entry{&eo.flankedInner, 114, -2},
                         Entry{&eo.flankedInner, 120, -7},
                         Entry{&eo.flankedInner, 132, -48},
                         Entry{&ee.inner, 6, 3},
                         Entry{&ee.inner, 60, 29928},
                         Entry{&ee.inner, 223, -2},
                         Entry{&ee.flank, 6, -2},
                         Entry{&ee.flank, 30, -29952},
                         Entry{&ee.flankedInner, 108, -2},
                         Entry{&ee.flankedInner, 132, -29952},
                         Entry{&ee.flankedFlank, 114, 2},
                         Entry{&ee.flankedFlank, 138, 30000}}) {
    EXPECT_EQ((*e.table)[e.code], e.value) << e.code;
  }
  EXPECT_TRUE(nonZero(GainDelta<Engine, Opponent>.flankedFlank).empty());
  EXPECT_TRUE(nonZero(GainDelta<Opponent, Engine>.flankedFlank).empty());
}

// Entries that no stone can produce, or that only reach occupied cells, are 0.
TEST(GainDelta, ImpossibleAndFullWindowsGiveNothing) {
  for (const auto& [mover, tables] : {std::pair{Engine, &GainDelta<Engine, Engine>},
                                      std::pair{Engine, &GainDelta<Engine, Opponent>},
                                      std::pair{Opponent, &GainDelta<Opponent, Engine>},
                                      std::pair{Opponent, &GainDelta<Opponent, Opponent>}}) {
    for (int code = 0; code < CodeLimit; ++code) {
      const auto y = WindowCode(code);
      const int inside = engIn(y) + oppIn(y), flanks = engFlank(y) + oppFlank(y);
      const int moverInside = mover == Engine ? engIn(y) : oppIn(y);
      const int moverFlanks = mover == Engine ? engFlank(y) : oppFlank(y);
      if (moverInside == 0 || inside >= 5 || flanks > 2) {
        EXPECT_EQ(tables->inner[code], 0) << code;
      }
      if (moverInside == 0 || inside > 5 || flanks >= 2) {
        EXPECT_EQ(tables->flank[code], 0) << code;
      }
      if (moverFlanks == 0 || inside >= 5 || flanks > 2) {
        EXPECT_EQ(tables->flankedInner[code], 0) << code;
      }
      if (moverFlanks == 0 || inside > 5 || flanks >= 2) {
        EXPECT_EQ(tables->flankedFlank[code], 0) << code;
      }
    }
  }
}

// One pass over both tables leaves every entry, occupied cells included, exactly as the two
// single passes do, and changes no cell but the stone's own beyond gainMayChange. The tables
// start from random contents, so sums wrap; each game plays on from the tables the pass left.
TEST(GainDelta, BothTablesInOnePassMatchTwoSinglePasses) {
  for (std::uint64_t seed = 1; seed <= 30; ++seed) {
    RandomGame game(seed);
    Position position = positionWith({});
    GainTable engineGains, opponentGains;
    for (GainTable* table : {&engineGains, &opponentGains})
      for (std::int16_t& gain : table->gains) gain = std::int16_t(game.engine()());
    Player player = game.uniform(2) ? Engine : Opponent;
    const int plies = CellCount / 4 + game.uniform(CellCount / 2);
    for (int ply = 0; ply < plies; ++ply, player = otherPlayer(player)) {
      const CellIndex cell = game.pickEmpty(position.board);
      position.board[cell] = player;
      placeStone(position, cell, player);
      GainTable engineSingle = engineGains, opponentSingle = opponentGains;
      applyGainDeltas(engineSingle, position, cell, player, Engine);
      applyGainDeltas(opponentSingle, position, cell, player, Opponent);
      const GainTable engineBefore = engineGains, opponentBefore = opponentGains;
      applyGainDeltasToBoth(engineGains, opponentGains, position, cell, player);
      ASSERT_EQ(engineGains.gains, engineSingle.gains) << "seed " << seed << " ply " << ply;
      ASSERT_EQ(opponentGains.gains, opponentSingle.gains) << "seed " << seed << " ply " << ply;
      for (int c = 0; c < CellCount; ++c)
        if (c != cell && !gainMayChange(CellIndex(c), cell)) {
          ASSERT_EQ(engineGains.gains[c], engineBefore.gains[c])
              << "seed " << seed << " ply " << ply << " cell " << c;
          ASSERT_EQ(opponentGains.gains[c], opponentBefore.gains[c])
              << "seed " << seed << " ply " << ply << " cell " << c;
        }
    }
  }
}

// The horizon change read for one cell gives every entry, occupied cells and the stone's own
// included, exactly as the pass over the whole table leaves it: an Engine stone on the board
// but not yet in the codes, after random stones of both players, from random (wrapping) gains.
TEST(GainDelta, HorizonGainOfOneCellMatchesTheWholePass) {
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    RandomGame game(seed);
    Position position = positionWith({});
    GainTable gains;
    for (std::int16_t& gain : gains.gains) gain = std::int16_t(game.engine()());
    Player player = game.uniform(2) ? Engine : Opponent;
    const int plies = CellCount / 4 + game.uniform(CellCount / 2);
    for (int ply = 0; ply < plies; ++ply, player = otherPlayer(player)) {
      const CellIndex cell = game.pickEmpty(position.board);
      position.board[cell] = player;
      // The horizon functions take no player and cover Engine stones only, so Opponent stones just
      // build up the position.
      if (player == Engine) {
        GainTable whole = gains;
        // This has to run before placeStone below: the horizon pass expects codes without the new
        // stone, unlike applyGainDeltas in the test above.
        applyOpponentGainDeltasHorizon(whole, position, cell);
        for (int c = 0; c < CellCount; ++c)
          ASSERT_EQ(opponentGainAfterHorizon(gains, position, cell, CellIndex(c)), whole.gains[c])
              << "seed " << seed << " ply " << ply << " stone " << cell << " cell " << c;
      }
      placeStone(position, cell, player);
    }
  }
}

}  // namespace
}  // namespace vireo::test
