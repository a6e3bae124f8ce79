// The defence against double-four cells: which cells defuse a group, the cover counts, and
// the partition that keeps the defending candidates.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "search/defence.h"
#include "search_helpers.h"

namespace vireo::test {
namespace {

ThreatMap emptyMap() {
  ThreatMap map;
  clearThreatMap(map);
  return map;
}

/// Gives `cell` the partner entry `p` (a cell or a group reference), linked.
void setPartner(ThreatMap& map, CellIndex cell, std::int16_t p) {
  map.partner[cell] = p;
  addCell(map.linked, cell);
}

void addGroup(ThreatMap& map, CellIndex owner, std::vector<CellIndex> members) {
  PartnerGroup& group = map.groups[map.groupCount];
  group.owner = owner;
  group.count = std::uint16_t(members.size());
  for (std::size_t i = 0; i < members.size(); ++i) group.members[i] = members[i];
  setPartner(map, owner, std::int16_t(GroupBase + map.groupCount));
  ++map.groupCount;
}

TEST(Defence, GroupsAreDefusedByTheOwnerOrOneOfExactlyTwoPartners) {
  ThreatMap map = emptyMap();
  EXPECT_TRUE(defusesEveryGroup(map, 5));  // nothing to defuse
  addGroup(map, 10, {11, 12});
  addGroup(map, 20, {21, 22, 11});
  EXPECT_FALSE(defusesEveryGroup(map, 11));  // a partner of the three-partner group does not
  EXPECT_FALSE(defusesEveryGroup(map, 10));
  EXPECT_FALSE(defusesEveryGroup(map, 20));

  CoverCounts covers;
  countCovers(covers, map);
  EXPECT_EQ(covers[10], 1);
  EXPECT_EQ(covers[11], 1);
  EXPECT_EQ(covers[12], 1);
  EXPECT_EQ(covers[20], 1);
  EXPECT_EQ(covers[21], 0);
  EXPECT_EQ(covers[22], 0);

  ThreatMap single = emptyMap();
  addGroup(single, 10, {11, 12});
  EXPECT_TRUE(defusesEveryGroup(single, 12));
  EXPECT_FALSE(defusesEveryGroup(single, 13));
}

/// A list of `cells` on an empty board, each of them near a stone (as every list cell is).
struct ListOnBoard {
  std::array<std::uint8_t, CellCount> board;
  MoveList list;

  explicit ListOnBoard(const std::vector<CellIndex>& cells) {
    board.fill(Empty);
    list.board = board.data();
    list.count = std::uint16_t(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
      list.cells[i] = cells[i];
      addCell(list.neighbourhood, cells[i]);
    }
    list.cursor = 0;
    list.pickEnd = list.searchEnd = list.count;
  }
  std::vector<CellIndex> cells() const {
    return {list.cells.begin(), list.cells.begin() + list.count};
  }
};

struct PartitionCase {
  const char* name;
  std::vector<CellIndex> cells;   ///< the list
  std::uint16_t cursor, pickEnd;  ///< before the filter; searchEnd is the list's end
  std::vector<CellIndex> after;   ///< the list after the filter
  std::uint16_t kept, searchEnd, newPickEnd;
};

// Cells 1..9 are kept (they defuse the one group at 1, or make a four of the defender at
// 5..9); cells from 100 on are dropped.
TEST(Defence, PartitionSwapsTheFirstDropWithTheLastKeep) {
  ThreatMap attacker = emptyMap();
  addGroup(attacker, 1, {2, 3});
  ThreatMap defender = emptyMap();
  for (CellIndex c = 5; c <= 9; ++c) setPartner(defender, c, std::int16_t(c + 50));

  const std::vector<PartitionCase> cases = {
      {"swaps", {100, 5, 101, 6, 7}, 0, 5, {7, 5, 6, 101, 100}, 3, 3, 3},
      {"all kept", {1, 2, 3}, 0, 3, {1, 2, 3}, 3, 3, 3},
      {"none kept", {100, 101, 102}, 0, 3, {100, 101, 102}, 0, 0, 0},
      {"single drop at the end", {5, 6, 100}, 0, 3, {5, 6, 100}, 2, 2, 2},
      {"kept cell at the end", {100, 101, 5}, 0, 3, {5, 101, 100}, 1, 1, 1},
      {"picked cells stay", {100, 101, 102, 5, 103}, 2, 5, {100, 101, 5, 102, 103}, 1, 3, 3},
      {"lower pickEnd stays", {5, 6, 7, 8, 100}, 0, 2, {5, 6, 7, 8, 100}, 4, 4, 2},
  };
  for (const PartitionCase& c : cases) {
    SCOPED_TRACE(c.name);
    ListOnBoard on(c.cells);
    MoveList& list = on.list;
    list.cursor = c.cursor;
    list.pickEnd = c.pickEnd;
    EXPECT_EQ(keepDefences(list, attacker, defender), c.kept);
    EXPECT_EQ(on.cells(), c.after);
    EXPECT_EQ(list.searchEnd, c.searchEnd);
    EXPECT_EQ(list.pickEnd, c.newPickEnd);
    EXPECT_EQ(list.cursor, c.cursor);
  }
}

// Long ranges, from several cursors and to several ends, against the partition done one place
// at a time: scan forward for a drop, backward for a keep, swap. Kept cells outside the range
// (picked already, or past its end) and off the list stay where they are.
TEST(Defence, LongRangesPartitionLikeTheOnePlaceScan) {
  std::mt19937 random(5);
  for (int round = 0; round < 40; ++round) {
    ThreatMap attacker = emptyMap();
    ThreatMap defender = emptyMap();
    std::vector<CellIndex> all(CellCount);
    for (int c = 0; c < CellCount; ++c) all[c] = CellIndex(c);
    std::shuffle(all.begin(), all.end(), random);
    std::vector<CellIndex> group = all;  // three distinct cells anywhere in the list or off it
    std::shuffle(group.begin(), group.end(), random);
    addGroup(attacker, group[0], {group[1], group[2]});
    const int keepOneIn = 1 + int(random() % 6);
    for (CellIndex c : all)
      if (random() % keepOneIn == 0) setPartner(defender, c, 0);
    CoverCounts covers;
    countCovers(covers, attacker);
    const auto keep = [&](CellIndex c) {
      return covers[c] == attacker.groupCount || hasPartner(defender, c);
    };

    ListOnBoard on({all.begin(), all.begin() + std::min<int>(CellCount, 60 + int(random() % 200))});
    MoveList& list = on.list;
    list.cursor = std::uint16_t(random() % 20);
    list.searchEnd = list.pickEnd = std::uint16_t(list.count - random() % 10);
    std::vector<CellIndex> expected(list.cells.begin(), list.cells.begin() + list.count);
    int front = list.cursor, back = list.searchEnd;
    for (;;) {
      while (front < back && keep(expected[front])) ++front;
      while (back - 1 > front && !keep(expected[back - 1])) --back;
      if (back - 1 <= front) break;
      std::swap(expected[front++], expected[--back]);
    }
    ASSERT_EQ(keepDefences(list, attacker, defender), front - list.cursor);
    ASSERT_EQ(on.cells(), expected);
    ASSERT_EQ(list.searchEnd, front);
    ASSERT_EQ(list.pickEnd, front);
  }
}

}  // namespace
}  // namespace vireo::test
