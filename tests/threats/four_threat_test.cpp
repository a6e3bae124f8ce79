// The four-threat search on drawn positions, for either attacker, in both builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../position/board_helpers.h"
#include "../position/threat_checks.h"
#include "position/position.h"
#include "position/threat_map.h"
#include "threats/four_threat.h"

namespace vireo {
namespace {

constexpr CellIndex at(int x, int y) { return CellIndex(y * BoardSize + x); }

// Every cell of every set against the cells' coordinates.
void expectLineNeighbours(const std::array<CellBits, CellCount>& sets, int reach) {
  for (int c = 0; c < CellCount; ++c) {
    const int cx = c % BoardSize, cy = c / BoardSize;
    for (int n = 0; n < CellCount; ++n) {
      const int dx = n % BoardSize - cx, dy = n / BoardSize - cy;
      const bool onLine = dx == 0 || dy == 0 || dx == dy || dx == -dy;
      ASSERT_EQ(holdsCell(sets[c], n),
                n != c && onLine && std::max(std::abs(dx), std::abs(dy)) <= reach)
          << "reach " << reach << ": " << c << " " << n;
    }
  }
}

TEST(LineNeighbours, SetsHoldTheCellsOnTheFourLinesWithinFourSteps) {
  // Corner: 4 along the row, the column and the diagonal.
  EXPECT_EQ(cellsIn(LineNeighbourSets[0]), 12);
  EXPECT_EQ(cellsIn(LineNeighbourSets[at(4, 4)]), 32);
  expectLineNeighbours(LineNeighbourSets, 4);
}

// The wider reach of a stone's gain changes under the standard rule.
TEST(LineNeighbours, SetsHoldTheCellsOnTheFourLinesWithinSixSteps) {
  EXPECT_EQ(cellsIn(LineNeighbourSetsWithin<6>[0]), 18);
  EXPECT_EQ(cellsIn(LineNeighbourSetsWithin<6>[at(6, 6)]), 48);
  expectLineNeighbours(LineNeighbourSetsWithin<6>, 6);
}

/// A position drawn row by row from (0, 0): 'X' the attacker's stones, 'O' the defender's,
/// '.' empty, any other letter an empty cell with that name. The parameter is the attacker.
class FourThreatTest : public ::testing::TestWithParam<Player> {
 protected:
  Position position;
  ThreatMap attackerThreats{}, defenderThreats{};
  std::map<char, CellIndex> named;

  Player attacker() const { return GetParam(); }
  Player defender() const { return otherPlayer(GetParam()); }

  void draw(std::initializer_list<const char*> rows) {
    int y = 0;
    for (const char* row : rows) {
      for (int x = 0; row[x] != 0; ++x) {
        const char c = row[x];
        if (c == 'X')
          position.board[at(x, y)] = attacker();
        else if (c == 'O')
          position.board[at(x, y)] = defender();
        else if (c != '.')
          named[c] = at(x, y);
      }
      ++y;
    }
    recomputeWindowCodes(position);
    buildThreatMap(attackerThreats, position, attacker());
    buildThreatMap(defenderThreats, position, defender());
  }
  CellIndex cell(char name) const { return named.at(name); }

  /// The attacker plays its four on m as a search node does; the result is from the
  /// defender's view. The board and the window codes must come back as they were.
  Value fourOn(CellIndex m, std::int16_t depth, std::uint16_t ply) {
    const Position before = position;
    position.board[m] = attacker();
    const Value v =
        attacker() == Engine
            ? answerFour<Engine>(position, depth, ply, defenderThreats, attackerThreats, m)
            : answerFour<Opponent>(position, depth, ply, defenderThreats, attackerThreats, m);
    position.board[m] = Empty;
    EXPECT_EQ(position.board, before.board);
    EXPECT_EQ(position.windowCodes, before.windowCodes);
    return v;
  }

  static std::string describe(const ThreatMap& map) {
    std::ostringstream out;
    for (int c = 0; c < CellCount; ++c)
      if (hasPartner(map, CellIndex(c)))
        out << "(" << c % BoardSize << "," << c / BoardSize << ")->" << map.partner[c] << " ";
    out << "groups " << map.groupCount;
    return out.str();
  }
};

INSTANTIATE_TEST_SUITE_P(BothAttackers, FourThreatTest, ::testing::Values(Engine, Opponent),
                         [](const auto& info) {
                           return info.param == Engine ? "Engine" : "Opponent";
                         });

TEST_P(FourThreatTest, ADoubleFourLosesTwoPliesLaterWhateverTheDepth) {
  draw({"....O", "....X", "....X", "....X", "OXXXm"});
  ASSERT_TRUE(isGroupRef(attackerThreats.partner[cell('m')])) << describe(attackerThreats);
  EXPECT_EQ(fourOn(cell('m'), 190, 20), lossValue(22));
  EXPECT_EQ(fourOn(cell('m'), 10, 20), lossValue(22));
  EXPECT_EQ(fourOn(cell('m'), 9, 20), 0);            // no depth left: nothing is looked at
  EXPECT_EQ(fourOn(cell('m'), 90, 255), 1 - 30000);  // ply 257 wraps to 1
}

TEST_P(FourThreatTest, AnOpenFourIsADoubleFour) {
  draw({"", "", "aXXXmb"});
  ASSERT_TRUE(isGroupRef(attackerThreats.partner[cell('m')])) << describe(attackerThreats);
  EXPECT_EQ(fourOn(cell('m'), 90, 7), lossValue(9));
}

TEST_P(FourThreatTest, AMoveThatMakesNoFourProvesNothing) {
  draw({"", "..XXm"});
  ASSERT_FALSE(hasPartner(attackerThreats, cell('m')));
  EXPECT_EQ(fourOn(cell('m'), 190, 12), 0);
}

TEST_P(FourThreatTest, AQuietBlockLeavingADoubleFourCellLosesFourPliesLater) {
  draw({"....O", "....X", "....X", "....X", "OXXXd", "", "", "", "........OXXXmb"});
  ASSERT_TRUE(isGroupRef(attackerThreats.partner[cell('d')])) << describe(attackerThreats);
  EXPECT_EQ(attackerThreats.partner[cell('m')], cell('b'));
  EXPECT_EQ(fourOn(cell('m'), 190, 30), lossValue(34));
  // Even the last four a depth allows wins this way.
  EXPECT_EQ(fourOn(cell('m'), 10, 30), lossValue(34));
}

TEST_P(FourThreatTest, NoShortcutWhenTheBlockTakesAPartnerOfATwoPartnerCell) {
  // The four on m is completed on b, one of the two partners of d: the block defuses d.
  draw({"....O",
        "....X",
        "...OX",
        "....X",
        "OXXXdb",
        "......X",
        ".......X",
        "........m",
        ".........O"});
  ASSERT_TRUE(isGroupRef(attackerThreats.partner[cell('d')])) << describe(attackerThreats);
  EXPECT_EQ(fourOn(cell('m'), 190, 30), 0);
}

/// Attacker's four on m, completed on b where the defender's block makes a four completed
/// on j. Variants add or remove the attacker's answers.
TEST_P(FourThreatTest, ACounterFourForcesTheAttackerToBlockWithAFour) {
  // j is a double-four cell for the attacker: blocking there wins.
  draw({"",
        "......X",
        ".OXXXmb",
        "......O",
        "......O",
        "......O",
        "..OXXXj",
        ".......X",
        "........X",
        ".........X",
        "..........O"});
  ASSERT_EQ(defenderThreats.partner[cell('b')], cell('j')) << describe(defenderThreats);
  ASSERT_TRUE(isGroupRef(attackerThreats.partner[cell('j')])) << describe(attackerThreats);
  EXPECT_EQ(fourOn(cell('m'), 90, 40), lossValue(44));
  EXPECT_EQ(fourOn(cell('m'), 29, 40), 0);  // the answer on j needs a second four
}

TEST_P(FourThreatTest, ACounterFourTheAttackerCannotAnswerWithAFourProvesNothing) {
  // The attacker's double-four cell e lies on a line of m, but the counter-four on j must be
  // blocked first, and a block on j makes no four.
  draw({"",
        "......X",
        ".OXXXmb",
        "......O",
        "......O",
        "......O",
        ".eXXXOj",
        ".X",
        ".X",
        ".X",
        ".O"});
  ASSERT_TRUE(isGroupRef(attackerThreats.partner[cell('e')])) << describe(attackerThreats);
  ASSERT_EQ(defenderThreats.partner[cell('b')], cell('j'));
  EXPECT_EQ(fourOn(cell('m'), 190, 40), 0);
}

TEST_P(FourThreatTest, WithoutTheCounterFourTheSameDoubleFourCellWins) {
  // As before, less one defender stone: the block on b is quiet and e survives it.
  draw({"", "......X", ".OXXXmb", "......O", "......O", "", ".eXXXOj", ".X", ".X", ".X", ".O"});
  ASSERT_FALSE(hasPartner(defenderThreats, cell('b')));
  EXPECT_EQ(fourOn(cell('m'), 190, 40), lossValue(44));
}

TEST_P(FourThreatTest, ABlockMakingADoubleFourEndsTheProof) {
  // Without the attacker's stone above b, the block on b leaves the defender an open four;
  // the attacker's double-four cell e on a line of m is never tried.
  draw({"", "", ".OXXXmb", "......O", "......O", "......O", ".eXXXO", ".X", ".X", ".X", ".O"});
  ASSERT_TRUE(isGroupRef(defenderThreats.partner[cell('b')])) << describe(defenderThreats);
  ASSERT_TRUE(isGroupRef(attackerThreats.partner[cell('e')])) << describe(attackerThreats);
  EXPECT_EQ(fourOn(cell('m'), 190, 40), 0);
}

/// The second four `a` turns z into a double-four cell; m is the first four. Its distance
/// and direction from m decide whether the search finds a.
class FourReachTest : public FourThreatTest {
 protected:
  void drawWithFirstFour(const char* row8, const char* row9, const char* row10) {
    draw({"",
          ".......O...O",
          ".......X...X",
          ".......X...X",
          ".......X...X",
          "......OaXX.z",
          "",
          "",
          row8,
          row9,
          row10});
    ASSERT_FALSE(isGroupRef(attackerThreats.partner[cell('a')])) << describe(attackerThreats);
    ASSERT_EQ(attackerThreats.groupCount, 0) << describe(attackerThreats);
  }
};

INSTANTIATE_TEST_SUITE_P(BothAttackers, FourReachTest, ::testing::Values(Engine, Opponent),
                         [](const auto& info) {
                           return info.param == Engine ? "Engine" : "Opponent";
                         });

TEST_P(FourReachTest, ASecondFourFourCellsAwayOnALineIsFound) {
  drawWithFirstFour("", "..bmXXXO", "");
  EXPECT_EQ(fourOn(cell('m'), 190, 50), lossValue(56));
  EXPECT_EQ(fourOn(cell('m'), 30, 50), lossValue(56));  // two fours need depth 30
  EXPECT_EQ(fourOn(cell('m'), 29, 50), 0);
}

TEST_P(FourReachTest, ASecondFourFiveCellsAwayIsNotFound) {
  drawWithFirstFour("", "", ".bmXXXO");
  EXPECT_EQ(fourOn(cell('m'), 190, 50), 0);
}

TEST_P(FourReachTest, ASecondFourOffTheLinesIsNotFound) {
  drawWithFirstFour("..bmXXXO", "", "");
  EXPECT_EQ(fourOn(cell('m'), 190, 50), 0);
}

/// A chain of single fours c1 .. c6 along row 7 and up column 12; the sixth turns (12,4)
/// into a double-four cell. From c1 the proof needs six fours, from c2 five.
class FourChainTest : public FourThreatTest {
 protected:
  void SetUp() override {
    draw({".........X",
          "..........X.X",
          "...........XX",
          "............f",
          ".............g",
          "",
          "",
          "a..b..c..d..e",
          "X..X..X..X..X",
          "X..X..X..X..X",
          "X..X..X..X..X",
          "O..O..O..O..O"});
  }
};

INSTANTIATE_TEST_SUITE_P(BothAttackers, FourChainTest, ::testing::Values(Engine, Opponent),
                         [](const auto& info) {
                           return info.param == Engine ? "Engine" : "Opponent";
                         });

TEST_P(FourChainTest, FiveFoursFitTheFullWindowDepth) {
  ASSERT_EQ(attackerThreats.groupCount, 0) << describe(attackerThreats);
  EXPECT_EQ(fourOn(cell('b'), FullThreatDepth, 60), lossValue(72));
  EXPECT_EQ(fourOn(cell('b'), ScoutThreatDepth, 60), lossValue(72));
}

TEST_P(FourChainTest, SixFoursNeedTheNullWindowDepth) {
  EXPECT_EQ(fourOn(cell('a'), FullThreatDepth, 60), 0);
  EXPECT_EQ(fourOn(cell('a'), ScoutThreatDepth, 60), lossValue(74));
}

TEST_P(FourChainTest, PliesWrapAtTwoHundredFiftySix) {
  // The five after the chain from c2 comes at ply 250 + 12 = 262, worth 262 mod 256.
  EXPECT_EQ(fourOn(cell('b'), ScoutThreatDepth, 250), 6 - 30000);
  EXPECT_EQ(fourOn(cell('a'), ScoutThreatDepth, 250), 8 - 30000);
}

TEST_P(FourThreatTest, UnderTheStandardRuleALineIntoSixIsNoFour) {
  // In the row, m would complete X.XXXm into six with the stone on the left.
  draw({"", "", "", ".....O", ".....X", ".....X", ".....X", "X.XXXmO", ".....b"});
  if constexpr (StandardRule) {
    EXPECT_EQ(attackerThreats.partner[cell('m')], cell('b')) << describe(attackerThreats);
    EXPECT_EQ(fourOn(cell('m'), 190, 30), 0);
  } else {
    EXPECT_TRUE(isGroupRef(attackerThreats.partner[cell('m')])) << describe(attackerThreats);
    EXPECT_EQ(fourOn(cell('m'), 190, 30), lossValue(32));
  }
}

/// Whether a block on b leaves one of the map's double-four cells standing: a group whose
/// owner is not b and that is not a pair holding b.
bool doubleFourSurvivesBlock(const ThreatMap& map, CellIndex b) {
  for (int g = 0; g < map.groupCount; ++g) {
    const PartnerGroup& group = map.groups[g];
    const bool defused =
        group.owner == b || (group.count == 2 && (group.members[0] == b || group.members[1] == b));
    if (!defused) return true;
  }
  return false;
}

// Every four of random positions, for both players: the links after the four and its block,
// made without the links that the block takes again and with the killed threes read before
// the stone counts, against the four's stone added by the map update and the block's links
// then taken out; and whether a double-four cell survives the block.
TEST(LinksAfterBlock, EqualTheUpdateByTheStoneLessTheBlocksLinks) {
  int fours = 0, blockLinksLeftOut = 0, blockHeld = 0, killedThrees = 0, survivors = 0;
  for (std::uint64_t seed = 1; seed <= 300; ++seed) {
    test::RandomGame game(seed);
    Position position;
    const int stones = 8 + game.uniform(std::min(70, CellCount / 4));
    for (int i = 0; i < stones; ++i)
      position.board[game.pickEmpty(position.board)] = i % 2 ? Opponent : Engine;
    recomputeWindowCodes(position);
    for (const Player attacker : {Engine, Opponent}) {
      ThreatMap before;
      buildThreatMap(before, position, attacker);
      for (int c = 0; c < CellCount; ++c) {
        const CellIndex m = CellIndex(c);
        if (!isSinglePartner(before.partner[m])) continue;
        const CellIndex b = CellIndex(before.partner[m]);
        ++fours;

        position.board[m] = attacker;
        const std::uint32_t made =
            RunMatcher(threeCodes(attacker), innerStep(attacker)).hitsThrough(position, m);
        ThreatMap after;
        linksAfterBlock(after, before, position, attacker, m, b, made);

        bool holdsBlock = false;
        forEachHitThrough(position, m, made, [&](CellIndex x, CellIndex y) {
          holdsBlock = holdsBlock || x == b || y == b;
          return true;
        });
        placeStone(position, m, attacker);
        const OwnStoneThrees threes = ownStoneThrees(position, m, countedStone(attacker));
        ThreatMap expected = before;
        updateOwnThreatMap(expected, position, m, threes);
        const bool survives = doubleFourSurvivesBlock(expected, b);
        unlinkCell(expected, b);
        liftStone(position, m, attacker);
        position.board[m] = Empty;

        ASSERT_EQ(made, threes.made) << "seed " << seed << " four " << c;
        test::expectConsistent(after);
        ASSERT_EQ(test::partnerSets(after), test::partnerSets(expected))
            << "seed " << seed << " four " << c;
        ASSERT_EQ(after.groupCount != 0, survives) << "seed " << seed << " four " << c;
        ASSERT_EQ(after.groupCount, expected.groupCount) << "seed " << seed << " four " << c;
        blockLinksLeftOut += holdsBlock && before.groupCount == 0;
        blockHeld += holdsBlock;
        killedThrees += threes.killed != 0;
        survivors += survives;
      }
    }
  }
  // The cases the fast paths serve occur: threes through the block and the four (freestyle;
  // under the standard rule the four's own stones flank every such three), killed threes
  // (standard), double-four cells surviving the block. The search does not look for the
  // windows holding the block under the standard rule: none may, whatever the groups.
  EXPECT_GT(fours, 1000);
  EXPECT_GT(survivors, 50);
  if constexpr (StandardRule) {
    EXPECT_EQ(blockHeld, 0);
    EXPECT_GT(killedThrees, 50);
  } else {
    EXPECT_GT(blockLinksLeftOut, 200);
  }
}

}  // namespace
}  // namespace vireo
