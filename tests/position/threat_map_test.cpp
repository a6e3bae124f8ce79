// Threat maps: links of live threes, double-four groups, unlinking, the flank rule of the
// standard build, and the handling of positions beyond the map's capacity.
#include <gtest/gtest.h>

#include "board_helpers.h"
#include "threat_checks.h"

namespace vireo::test {
namespace {

ThreatMap emptyMap() {
  ThreatMap map;
  buildThreatMap(map, positionWith({}), Engine);
  return map;
}

// The entry kinds at the edges of their ranges, and the lost-partner rule read one entry at a
// time and eight lanes at a time: NoPartner lies above the group entries, so a test that
// orders entries wrongly shows at these values.
TEST(PartnerEntries, KindsAndTheLostPartnerRuleAtTheEdgesOfTheirRanges) {
  struct Case {
    PartnerEntry entry;
    bool linked, group, single;
  };
  const Case cases[] = {
      {cellEntry(0), true, false, true},
      {cellEntry(CellCount - 1), true, false, true},
      {groupEntry(0), true, true, false},
      {groupEntry(MaxGroups - 1), true, true, false},
      {NoPartner, false, false, false},
  };
  const CellIndex gone = CellCount - 1;
  alignas(16) std::array<PartnerEntry, 8> entries;
  entries.fill(NoPartner);
  for (int i = 0; i < int(std::size(cases)); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(isLinked(c.entry), c.linked) << c.entry;
    EXPECT_EQ(isGroupRef(c.entry), c.group) << c.entry;
    EXPECT_EQ(isSinglePartner(c.entry), c.single) << c.entry;
    EXPECT_EQ(keepsPartnerWithout(c.entry, gone), c.linked && c.entry != cellEntry(gone))
        << c.entry;
    entries[i] = c.entry;
  }
  const unsigned lost =
      laneBits(partnerLostLanes(loadLanes(entries.data()), everyLane(PartnerEntry(gone))));
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ((lost >> i) & 1, !keepsPartnerWithout(entries[i], gone) ? 1u : 0u) << i;
}

TEST(BuildThreatMap, OneLiveThreeLinksItsTwoEmptyCells) {
  // X X _ X _ O on row 6 against the left edge: only the window (0,6)..(4,6) is a three.
  const Position position =
      positionWith({{0, 6, Engine}, {1, 6, Engine}, {3, 6, Engine}, {5, 6, Opponent}});
  ThreatMap map;
  buildThreatMap(map, position, Engine);
  EXPECT_EQ(map.partner[cellAt(2, 6)], cellAt(4, 6));
  EXPECT_EQ(map.partner[cellAt(4, 6)], cellAt(2, 6));
  EXPECT_EQ(map.groupCount, 0);
  EXPECT_EQ(partnerSets(map), impliedPartners(position, Engine));
  ThreatMap opponentMap;
  buildThreatMap(opponentMap, position, Opponent);
  EXPECT_TRUE(partnerSets(opponentMap).empty());
}

// (5,5) completes a horizontal three X X X c _ (blocked on the left) and a vertical one
// _ c X X X (blocked below): it owns group 0, the vertical partner (linked later) first.
TEST(BuildThreatMap, CellOfTwoThreesOwnsAGroup) {
  const Position position = positionWith({{1, 5, Opponent},
                                          {2, 5, Engine},
                                          {3, 5, Engine},
                                          {4, 5, Engine},
                                          {5, 6, Engine},
                                          {5, 7, Engine},
                                          {5, 8, Engine},
                                          {5, 9, Opponent}});
  ThreatMap map;
  buildThreatMap(map, position, Engine);
  const CellIndex c = cellAt(5, 5);
  ASSERT_EQ(map.groupCount, 1);
  EXPECT_EQ(map.partner[c], GroupBase + 0);
  EXPECT_EQ(map.groups[0].owner, c);
  EXPECT_EQ(map.groups[0].count, 2);
  EXPECT_EQ(map.groups[0].members[0], cellAt(5, 4));
  EXPECT_EQ(map.groups[0].members[1], cellAt(6, 5));
  EXPECT_EQ(map.partner[cellAt(5, 4)], c);
  EXPECT_EQ(map.partner[cellAt(6, 5)], c);
  EXPECT_EQ(partnerSets(map), impliedPartners(position, Engine));
}

TEST(LinkCells, LinkingTheSamePairTwiceChangesNothing) {
  ThreatMap map = emptyMap();
  linkCells(map, 10, 11);
  linkCells(map, 10, 12);
  const ThreatMap before = map;
  linkCells(map, 10, 11);
  linkCells(map, 11, 10);
  linkCells(map, 12, 10);
  EXPECT_EQ(map.partner, before.partner);
  EXPECT_EQ(map.groupCount, before.groupCount);
  EXPECT_EQ(map.groups[0].count, 2);
  EXPECT_EQ(map.groups[0].members[0], 12);
  EXPECT_EQ(map.groups[0].members[1], 11);
}

TEST(UnlinkCell, OwnerLeavesAndTheLastGroupTakesItsSlot) {
  ThreatMap map = emptyMap();
  linkCells(map, 1, 2);
  linkCells(map, 1, 3);
  linkCells(map, 40, 41);
  linkCells(map, 40, 42);
  ASSERT_EQ(map.groupCount, 2);
  unlinkCell(map, 1);
  for (int c : {1, 2, 3}) EXPECT_EQ(map.partner[c], std::int16_t(NoMove)) << c;
  EXPECT_EQ(map.groupCount, 1);
  EXPECT_EQ(map.groups[0].owner, 40);
  EXPECT_EQ(map.partner[40], GroupBase + 0);
  expectConsistent(map);
}

TEST(UnlinkCell, PartnerLeavesAGroup) {
  struct Case {
    const char* name;
    std::vector<int> partnersOf1;  // linked to cell 1 in this order
    int leaving;
    std::vector<int> membersAfter;  // group of cell 1 afterwards; one cell: a single partner
  };
  for (const Case& c :
       {Case{"two partners: the group dissolves", {2, 3}, 2, {3}},
        Case{"two partners, the older stays", {2, 3}, 3, {2}},
        Case{"three partners: the last member fills the gap", {2, 3, 4}, 3, {4, 2}}}) {
    SCOPED_TRACE(c.name);
    ThreatMap map = emptyMap();
    for (int p : c.partnersOf1) linkCells(map, 1, CellIndex(p));
    linkCells(map, 60, 61);
    linkCells(map, 60, 62);  // a later group, which moves into slot 0 when cell 1's dissolves
    unlinkCell(map, CellIndex(c.leaving));
    EXPECT_EQ(map.partner[c.leaving], std::int16_t(NoMove));
    if (c.membersAfter.size() == 1) {
      EXPECT_EQ(map.partner[1], c.membersAfter[0]);
      EXPECT_EQ(map.groupCount, 1);
    } else {
      ASSERT_TRUE(isGroupRef(map.partner[1]));
      const PartnerGroup& group = map.groups[map.partner[1] - GroupBase];
      EXPECT_EQ(std::vector<int>(group.members.begin(), group.members.begin() + group.count),
                c.membersAfter);
    }
    expectConsistent(map);
  }
}

// Row 6: _ X _ X X O from (3,6): the window (3,6)..(7,6) is the only three, cells (3,6) and
// (5,6); (2,6) is its before-flank.
class FlankStone : public testing::Test {
 protected:
  void SetUp() override {
    position_ = positionWith({{4, 6, Engine}, {6, 6, Engine}, {7, 6, Engine}, {8, 6, Opponent}});
    buildThreatMap(map_, position_, Engine);
    ASSERT_EQ(map_.partner[a_], b_);
  }
  void play(Player player) {
    position_.board[flank_] = player;
    placeStone(position_, flank_, player);
  }
  Position position_;
  ThreatMap map_;
  const CellIndex a_ = cellAt(3, 6), b_ = cellAt(5, 6), flank_ = cellAt(2, 6);
};

TEST_F(FlankStone, EngineStoneOnTheFlankKillsTheThreeUnderTheStandardRule) {
  play(Engine);
  updateThreatMap(map_, position_, Engine, flank_, Engine);
  // Freestyle: (2,6)..(6,6) is a three on the same two cells, and the first one lives on.
  EXPECT_EQ(map_.partner[a_], StandardRule ? std::int16_t(NoMove) : std::int16_t(b_));
  EXPECT_EQ(map_.partner[b_], StandardRule ? std::int16_t(NoMove) : std::int16_t(a_));
  EXPECT_EQ(partnerSets(map_), impliedPartners(position_, Engine));
}

TEST_F(FlankStone, OpponentStoneOnTheFlankChangesNothing) {
  play(Opponent);
  updateThreatMap(map_, position_, Engine, flank_, Opponent);
  EXPECT_EQ(map_.partner[a_], b_);
  EXPECT_EQ(map_.partner[b_], a_);
  EXPECT_EQ(partnerSets(map_), impliedPartners(position_, Engine));
}

TEST_F(FlankStone, HorizonVariantSeesTheStoneBeforeTheCodes) {
  position_.board[flank_] = Engine;  // on the board, not in the codes
  updateEngineThreatMapHorizon(map_, position_, flank_);
  placeStone(position_, flank_, Engine);
  EXPECT_EQ(partnerSets(map_), impliedPartners(position_, Engine));
}

// Capacity: a link that needs a ninth partner or a twenty-first group is ignored whole.
TEST(ThreatMapCapacity, NinthPartnerIsIgnored) {
  ThreatMap map = emptyMap();
  for (int p = 1; p <= 9; ++p) linkCells(map, 100, CellIndex(100 + p));
  ASSERT_TRUE(isGroupRef(map.partner[100]));
  EXPECT_EQ(map.groups[0].count, MaxPartners);
  EXPECT_EQ(map.partner[109], std::int16_t(NoMove));
  expectConsistent(map);
}

TEST(ThreatMapCapacity, TwentyFirstGroupIsIgnored) {
  ThreatMap map = emptyMap();
  for (int i = 0; i < 21; ++i) {
    const auto base = CellIndex(3 * i);
    linkCells(map, base, CellIndex(base + 1));
    linkCells(map, base, CellIndex(base + 2));
  }
  EXPECT_EQ(map.groupCount, MaxGroups);
  EXPECT_EQ(map.partner[60], 61);
  EXPECT_EQ(map.partner[62], std::int16_t(NoMove));
  expectConsistent(map);
  // With one slot left, a link that would open two groups is skipped on both sides.
  unlinkCell(map, 0);
  ASSERT_EQ(map.groupCount, MaxGroups - 1);
  linkCells(map, 100, 101);
  linkCells(map, 102, 103);
  linkCells(map, 100, 102);
  EXPECT_EQ(map.partner[100], 101);
  EXPECT_EQ(map.partner[102], 103);
  EXPECT_EQ(map.groupCount, MaxGroups - 1);
  expectConsistent(map);
}

// A board with more double-four cells than the map holds: rows of engine threes every other
// row give many threes along rows, columns and diagonals.
TEST(ThreatMapCapacity, OverfullBoardStaysWithinTheRecord) {
  GameRecord record;
  for (int y = 0; y < N; y += 2)
    for (int x = 2; x + 2 < N; x += 9)
      for (int k = 0; k < 3; ++k) record.board[cellAt(x + k, y)] = Engine;
  Position position;
  loadPosition(position, record);
  const PartnerSets implied = impliedPartners(position, Engine);
  ASSERT_FALSE(fitsCapacity(implied));

  struct Guarded {
    ThreatMap map;
    std::array<std::uint8_t, 64> canary;
  } guarded;
  guarded.canary.fill(0xa5);
  buildThreatMap(guarded.map, position, Engine);
  EXPECT_EQ(guarded.map.groupCount, MaxGroups);
  expectConsistent(guarded.map);
  expectSubsetOf(partnerSets(guarded.map), implied);

  // Keep playing on the overfull map: it stays well formed and never names a wrong pair.
  RandomGame game(7);
  for (int move = 0; move < 40; ++move) {
    const CellIndex c = game.pickEmpty(position.board);
    const Player player = move % 2 ? Opponent : Engine;
    position.board[c] = player;
    placeStone(position, c, player);
    updateThreatMap(guarded.map, position, Engine, c, player);
    expectConsistent(guarded.map);
    expectSubsetOf(partnerSets(guarded.map), impliedPartners(position, Engine));
  }
  for (std::uint8_t byte : guarded.canary) ASSERT_EQ(byte, 0xa5);
}

}  // namespace
}  // namespace vireo::test
