// Move orderings of the root and of the nodes, and the selection of a node's first move.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <iostream>
#include <random>
#include <vector>

#include "search/ordering.h"

namespace vireo {
namespace {

/// The node key, cell by cell, as the orderings' reference: the mover's gain, plus the bonus
/// when the cell makes a four for the mover; 16-bit, wrapping.
std::int16_t moveKey(const GainTable& gains, const ThreatMap& threats, CellIndex cell,
                     std::int16_t bonus) {
  return std::int16_t(gains.gains[cell] + (hasPartner(threats, cell) ? bonus : 0));
}

/// A move list over given cells, with gains and four-making cells for the mover.
class NodeOrderingTest : public ::testing::Test {
 protected:
  MoveList list{};
  GainTable gains{};
  ThreatMap threats{};

  void SetUp() override { noFours(); }
  void noFours() { clearThreatMap(threats); }
  void setCells(const std::vector<CellIndex>& cells) {
    std::copy(cells.begin(), cells.end(), list.cells.begin());
    list.count = list.pickEnd = list.searchEnd = std::uint16_t(cells.size());
    list.cursor = list.lastPicked = 0;
  }
  /// A partner entry and its bit in `linked`, which change together in a real map.
  void makesFour(CellIndex c) {
    threats.partner[c] = 0;
    addCell(threats.linked, c);
  }
  std::vector<CellIndex> cells(int from, int to) const {
    return std::vector<CellIndex>(list.cells.begin() + from, list.cells.begin() + to);
  }
};

TEST_F(NodeOrderingTest, EqualKeysPutTheHigherCellFirst) {
  setCells({42, 57, 3});
  gains.gains[42] = gains.gains[57] = 20;
  gains.gains[3] = 5;
  orderScoutMoves(list, gains, threats);
  EXPECT_EQ(cells(0, 3), (std::vector<CellIndex>{57, 42, 3}));
  setCells({42, 57, 3});
  orderFullMoves(list, gains, threats);
  EXPECT_EQ(cells(0, 3), (std::vector<CellIndex>{57, 42, 3}));
}

TEST_F(NodeOrderingTest, TheFourBonusIsSixteenInScoutAndTwelveInFullNodes) {
  // Gain 10 with a four: 26 beats 25 in a null-window node, 22 loses to it in a full one.
  gains.gains[30] = 10;
  gains.gains[31] = 25;
  makesFour(30);
  setCells({31, 30});
  orderScoutMoves(list, gains, threats);
  EXPECT_EQ(cells(0, 2), (std::vector<CellIndex>{30, 31}));
  orderFullMoves(list, gains, threats);
  EXPECT_EQ(cells(0, 2), (std::vector<CellIndex>{31, 30}));
}

TEST_F(NodeOrderingTest, KeysWrapInSixteenBits) {
  // 32760 + 16 wraps to a large negative key.
  gains.gains[8] = 32760;
  gains.gains[9] = -100;
  makesFour(8);
  setCells({8, 9});
  orderScoutMoves(list, gains, threats);
  EXPECT_EQ(cells(0, 2), (std::vector<CellIndex>{9, 8}));
  EXPECT_EQ(moveKey(gains, threats, 8, ScoutFourBonus), -32760);
}

TEST_F(NodeOrderingTest, SortsOnlyFromTheCursorToSearchEnd) {
  setCells({1, 2, 3, 4, 5, 6});
  for (CellIndex c = 1; c <= 6; ++c) gains.gains[c] = std::int16_t(c);
  list.cursor = 1;
  list.searchEnd = list.pickEnd = 5;
  orderScoutMoves(list, gains, threats);
  EXPECT_EQ(cells(0, 6), (std::vector<CellIndex>{1, 5, 4, 3, 2, 6}));
}

TEST_F(NodeOrderingTest, FewerThanTwoRemainingMovesSortNothing) {
  setCells({1, 2, 3});
  for (CellIndex c = 1; c <= 3; ++c) gains.gains[c] = std::int16_t(c);
  list.pickEnd = 1;  // a move-count limit left a single move
  orderFullMoves(list, gains, threats);
  orderScoutMoves(list, gains, threats);
  EXPECT_EQ(cells(0, 3), (std::vector<CellIndex>{1, 2, 3}));
  list.cursor = 1;
  list.pickEnd = 2;  // two cells in range, one of them still allowed
  orderScoutMoves(list, gains, threats);
  EXPECT_EQ(cells(0, 3), (std::vector<CellIndex>{1, 2, 3}));
}

TEST_F(NodeOrderingTest, TheOrderIsTotalAndThePickedMoveIsItsFirst) {
  std::mt19937 random(11);
  for (int round = 0; round < 50; ++round) {
    std::vector<CellIndex> all(CellCount);
    for (int c = 0; c < CellCount; ++c) all[c] = CellIndex(c);
    std::shuffle(all.begin(), all.end(), random);
    all.resize(60);
    noFours();
    for (CellIndex c : all) {
      gains.gains[c] = std::int16_t(int(random() % 9) - 4);  // many equal keys
      if (random() % 4 == 0) makesFour(c);
    }
    for (std::int16_t bonus : {ScoutFourBonus, FullFourBonus}) {
      std::vector<CellIndex> expected = all;
      std::stable_sort(expected.begin(), expected.end(), [&](CellIndex a, CellIndex b) {
        const int ka = moveKey(gains, threats, a, bonus), kb = moveKey(gains, threats, b, bonus);
        return ka != kb ? ka > kb : a > b;
      });
      setCells(all);
      if (bonus == ScoutFourBonus)
        orderScoutMoves(list, gains, threats);
      else
        orderFullMoves(list, gains, threats);
      ASSERT_EQ(cells(0, 60), expected);

      // The single scan picks the first cell of that order, also from beyond pickEnd.
      setCells(all);
      list.pickEnd = 1;
      const CellIndex picked = pickBestKeyed(list, gains, threats, bonus);
      EXPECT_EQ(picked, expected[0]);
      EXPECT_EQ(list.cells[0], expected[0]);
      EXPECT_EQ(list.lastPicked, 0);
      EXPECT_EQ(list.cursor, 1);
      std::vector<CellIndex> rest = cells(0, 60);
      std::sort(rest.begin(), rest.end());
      std::vector<CellIndex> sortedAll = all;
      std::sort(sortedAll.begin(), sortedAll.end());
      EXPECT_EQ(rest, sortedAll);  // a swap, nothing lost

      // A node's own path: the first pick from the scan's keys, then the rest sorted with
      // the same keys.
      setCells(all);
      SelectionOrder scan(list, gains, threats, bonus);
      ASSERT_EQ(scan.pick(list), expected[0]);
      scan.sort(list);
      ASSERT_EQ(cells(0, 60), expected);

      // Selection one move at a time, from a cursor to a filter's end, gives the same order
      // and leaves the cells outside that range alone; the picked cell is the one at the
      // cursor, swapped there from its place.
      setCells(all);
      list.cursor = list.lastPicked = 5;
      list.searchEnd = list.pickEnd = 50;
      std::vector<CellIndex> inRange(all.begin() + 5, all.begin() + 50);
      std::stable_sort(inRange.begin(), inRange.end(), [&](CellIndex a, CellIndex b) {
        const int ka = moveKey(gains, threats, a, bonus), kb = moveKey(gains, threats, b, bonus);
        return ka != kb ? ka > kb : a > b;
      });
      SelectionOrder order(list, gains, threats, bonus);
      for (std::size_t k = 0; k < inRange.size(); ++k) {
        std::vector<CellIndex> before = cells(0, 60);
        const CellIndex picked = order.pick(list);
        ASSERT_EQ(picked, inRange[k]);
        const auto from =
            std::find(before.begin() + 5 + int(k), before.end(), picked) - before.begin();
        std::swap(before[from], before[5 + k]);
        ASSERT_EQ(cells(0, 60), before);
      }
      EXPECT_EQ(remainingMoves(list), 0);
      EXPECT_EQ(cells(0, 5), std::vector<CellIndex>(all.begin(), all.begin() + 5));
      EXPECT_EQ(cells(50, 60), std::vector<CellIndex>(all.begin() + 50, all.end()));
    }
  }
}

TEST_F(NodeOrderingTest, KeysOfAnySpreadAndPlaceSortAndPickLikeTheReference) {
  // Gain spreads on both sides of the 128 keys that counting handles (the four bonus of 16
  // widens the keys' spread) and of the distances that ranks tell apart (127 or 255 below
  // the greatest key), around zero and near both ends of the 16-bit range, where a four
  // bonus wraps.
  struct Case {
    int base;
    int spread;
    bool fours;
  };
  const Case cases[] = {{0, 1, true},
                        {-3, 127, false},
                        {-3, 128, false},
                        {-3, 112, true},
                        {-3, 113, true},
                        {500, 300, true},
                        {-32768, 128, false},
                        {32700, 60, true},
                        {32766, 2, false},
                        {-3, 255, false},
                        {-3, 256, false},
                        {-3, 257, false}};
  std::mt19937 random(5);
  for (const Case& k : cases) {
    std::vector<CellIndex> all(CellCount);
    for (int c = 0; c < CellCount; ++c) all[c] = CellIndex(c);
    std::shuffle(all.begin(), all.end(), random);
    all.resize(CellCount / 2);
    noFours();
    for (std::size_t i = 0; i < all.size(); ++i) {
      // The first two cells hold both ends of the spread.
      const int offset = i < 2 ? int(i) * (k.spread - 1) : int(random() % unsigned(k.spread));
      gains.gains[all[i]] = std::int16_t(k.base + offset);
      if (k.fours && (i == 1 || random() % 5 == 0)) makesFour(all[i]);
    }
    std::vector<CellIndex> expected = all;
    std::sort(expected.begin(), expected.end(), [&](CellIndex a, CellIndex b) {
      const int ka = moveKey(gains, threats, a, ScoutFourBonus),
                kb = moveKey(gains, threats, b, ScoutFourBonus);
      return ka != kb ? ka > kb : a > b;
    });
    setCells(all);
    orderScoutMoves(list, gains, threats);
    EXPECT_EQ(cells(0, int(all.size())), expected) << k.base << " " << k.spread << " " << k.fours;
    // Picked one at a time, down to the keys farthest below the greatest.
    setCells(all);
    SelectionOrder order(list, gains, threats, ScoutFourBonus);
    for (std::size_t i = 0; i < expected.size(); ++i)
      ASSERT_EQ(order.pick(list), expected[i])
          << k.base << " " << k.spread << " " << k.fours << " pick " << i;
  }
}

TEST_F(NodeOrderingTest, RangesOfEverySizeSortLikeTheReference) {
  // Range sizes around the blocks of eight and the 64 and 128 cells that the sorting networks
  // take, with many equal keys; after a pick too (the range then starts inside a block); with
  // one key far below the rest (144 below the greatest at most: a rank of its own on the
  // small board, the shared lowest band on the large one) or very far below (the shared band
  // on both); and the cells after the range left alone.
  std::mt19937 random(23);
  for (const int size :
       {2, 3, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 66, 72, 100, 127, 128, 129, 130}) {
    for (const int farKey : {0, -124, -1000}) {
      for (const bool pickFirst : {false, true}) {
        const int n = size + (pickFirst ? 1 : 0);
        std::vector<CellIndex> all(CellCount);
        for (int c = 0; c < CellCount; ++c) all[c] = CellIndex(c);
        std::shuffle(all.begin(), all.end(), random);
        noFours();
        for (int i = 0; i < CellCount; ++i) {
          gains.gains[all[i]] = std::int16_t(int(random() % 9) - 4);
          if (random() % 4 == 0) makesFour(all[i]);
        }
        if (farKey != 0) gains.gains[all[random() % n]] = std::int16_t(farKey);
        std::vector<CellIndex> expected(all.begin(), all.begin() + n);
        std::sort(expected.begin(), expected.end(), [&](CellIndex a, CellIndex b) {
          const int ka = moveKey(gains, threats, a, ScoutFourBonus),
                    kb = moveKey(gains, threats, b, ScoutFourBonus);
          return ka != kb ? ka > kb : a > b;
        });
        setCells(all);
        list.count = std::uint16_t(CellCount);
        list.searchEnd = list.pickEnd = std::uint16_t(n);
        SelectionOrder order(list, gains, threats, ScoutFourBonus);
        if (pickFirst) {
          ASSERT_EQ(order.pick(list), expected[0]);
        }
        order.sort(list);
        const auto trace = testing::Message()
                           << "size " << size << " far key " << farKey << " pick " << pickFirst;
        ASSERT_EQ(cells(0, n), expected) << trace;
        ASSERT_EQ(cells(n, CellCount), std::vector<CellIndex>(all.begin() + n, all.end())) << trace;
      }
    }
  }
}

TEST_F(NodeOrderingTest, AGreatestKeyFarAboveTheFirstBlockPicksAndSortsLikeTheReference) {
  // The first block's keys lie within eight of `base`; one later cell lies `gap` above them,
  // two more 120 and 250 below that one (around the distances that ranks tell apart), near
  // the ends of the 16-bit range too. Every pick, and the sort after the first pick, follow
  // the reference order.
  struct Case {
    int base;
    int gap;
  };
  const Case cases[] = {{0, 1},
                        {0, 30},
                        {0, 64},
                        {0, 100},
                        {0, 128},
                        {0, 200},
                        {0, 256},
                        {0, 1000},
                        {32700, 59},
                        {-32768, 40}};
  std::mt19937 random(31);
  for (const Case& k : cases) {
    for (const int size : {9, 24, 70, 129}) {
      std::vector<CellIndex> all(CellCount);
      for (int c = 0; c < CellCount; ++c) all[c] = CellIndex(c);
      std::shuffle(all.begin(), all.end(), random);
      all.resize(std::size_t(size));
      noFours();
      for (CellIndex c : all) gains.gains[c] = std::int16_t(k.base + int(random() % 8));
      const int top = std::min(k.base + 8 + k.gap, 32767);
      const int at = 8 + int(random() % unsigned(size - 8));
      gains.gains[all[at]] = std::int16_t(top);
      for (const int below : {120, 250}) {
        const int other = 8 + int(random() % unsigned(size - 8));
        if (other != at && top - below >= -32768)
          gains.gains[all[other]] = std::int16_t(top - below);
      }
      std::vector<CellIndex> expected = all;
      std::sort(expected.begin(), expected.end(), [&](CellIndex a, CellIndex b) {
        const int ka = gains.gains[a], kb = gains.gains[b];
        return ka != kb ? ka > kb : a > b;
      });
      const auto trace = testing::Message()
                         << "base " << k.base << " gap " << k.gap << " size " << size;
      setCells(all);
      SelectionOrder picks(list, gains, threats, ScoutFourBonus);
      for (int i = 0; i < size; ++i)
        ASSERT_EQ(picks.pick(list), expected[i]) << trace << " pick " << i;
      setCells(all);
      SelectionOrder order(list, gains, threats, FullFourBonus);
      ASSERT_EQ(order.pick(list), expected[0]) << trace;
      order.sort(list);
      ASSERT_EQ(cells(0, size), expected) << trace;
    }
  }
}

TEST_F(NodeOrderingTest, ALaterPickFindsTheBestInEveryPlace) {
  // After the first pick, the best of the rest lies in each place of ranges that end inside
  // a block or on its end, once with every other key below it and once with the second best
  // in the place before it; the pick swaps it from there to the cursor.
  for (const int size : {2, 3, 8, 9, 16, 17, 30}) {
    for (int best = 1; best < size; ++best) {
      for (const bool closeSecond : {false, true}) {
        std::vector<CellIndex> all;
        for (int i = 0; i < size; ++i) all.push_back(CellIndex(3 * i + 1));
        for (int i = 0; i < size; ++i) gains.gains[all[i]] = std::int16_t(i % 5);
        gains.gains[all[0]] = 50;  // the first pick
        gains.gains[all[best]] = 40;
        if (closeSecond && best > 1) gains.gains[all[best - 1]] = 39;
        setCells(all);
        SelectionOrder order(list, gains, threats, ScoutFourBonus);
        ASSERT_EQ(order.pick(list), all[0]);
        const auto trace = testing::Message()
                           << "size " << size << " best " << best << " second " << closeSecond;
        ASSERT_EQ(order.pick(list), all[best]) << trace;
        std::vector<CellIndex> expected = all;
        std::swap(expected[1], expected[best]);
        ASSERT_EQ(cells(0, size), expected) << trace;
      }
    }
  }
}

TEST_F(NodeOrderingTest, PickingSwapsTheBestToTheCursor) {
  setCells({10, 11, 12, 13});
  gains.gains[10] = 0;
  gains.gains[11] = 9;
  gains.gains[12] = 1;
  gains.gains[13] = 30;
  list.cursor = 1;
  list.searchEnd = 3;  // 13 lies beyond the range a filter kept
  EXPECT_EQ(pickBestKeyed(list, gains, threats, ScoutFourBonus), 11);
  EXPECT_EQ(cells(0, 4), (std::vector<CellIndex>{10, 11, 12, 13}));
  EXPECT_EQ(list.lastPicked, 1);
  EXPECT_EQ(list.cursor, 2);
  EXPECT_EQ(pickBestKeyed(list, gains, threats, ScoutFourBonus), 12);
  EXPECT_EQ(list.cursor, 3);
  // Nothing left in range: no pick.
  EXPECT_EQ(pickBestKeyed(list, gains, threats, ScoutFourBonus), NoMove);
  EXPECT_EQ(list.cursor, 3);
  EXPECT_EQ(list.lastPicked, 2);
}

/// The 128-lane rank sorts, plain and wide, against a reference sort of the ranks, on
/// random ranks of every range size up to 128: distinct bands, a few bands with many cells in
/// each (the cell numbers, the rank's low bits, order those), and runs already in order or
/// reversed; padding below every exact rank after the range. A range with one rank in the
/// lowest band is not sorted, and the cells stay as they were.
TEST(RankSortTest, PlainAndWideFormsSortLikeTheReference) {
  constexpr int CellShift = std::bit_width(unsigned(CellCount - 1));
  constexpr int Bands = 1 << (16 - CellShift);
  const auto rankOf = [&](int band, CellIndex cell) {
    return std::int16_t(INT16_MIN + band * (1 << CellShift) + cell);
  };
#if defined(VIREO_WIDE_RANK_SORT)
  const bool hasWide = __builtin_cpu_supports("avx2");
#else
  const bool hasWide = false;
#endif
  if (!hasWide) std::cout << "no AVX2 here: the plain form only\n";
  std::mt19937 random(31);
  for (int size = 1; size <= 128; ++size) {
    for (int round = 0; round < 24; ++round) {
      std::vector<CellIndex> all(CellCount);
      for (int c = 0; c < CellCount; ++c) all[c] = CellIndex(c);
      std::shuffle(all.begin(), all.end(), random);
      const int kind = round % 4;
      const int few = 1 + int(random() % 4);
      // Eight readable exact ranks before the range, the range, its padding.
      std::vector<std::int16_t> buffer(8 + 128 + 8, INT16_MAX);
      std::int16_t* ranks = buffer.data() + 8;
      for (int i = 0; i < size; ++i) {
        const int band = kind == 0   ? 1 + int(random() % (Bands - 1))
                         : kind == 1 ? Bands - 1 - int(random() % few)
                         : kind == 2 ? Bands - 1 - i % (Bands - 1)
                                     : 1 + i % (Bands - 1);
        ranks[i] = rankOf(band, all[i]);
      }
      for (int i = size; i < 128 + 8; ++i)
        ranks[i] = random() % 2 ? INT16_MIN : rankOf(0, CellIndex(random() % CellCount));
      const bool inexact = round % 6 == 5;
      if (inexact) ranks[random() % size] = rankOf(0, all[0]);
      std::vector<std::int16_t> sortedRanks(ranks, ranks + size);
      std::sort(sortedRanks.begin(), sortedRanks.end(), std::greater<>());
      std::vector<CellIndex> expected(all.begin(), all.end());
      if (!inexact) {
        for (int i = 0; i < size; ++i)
          expected[i] = CellIndex(sortedRanks[i] & ((1 << CellShift) - 1));
      }
      const auto check = [&](bool (*sort)(CellIndex*, const std::int16_t*, int), const char* form) {
        std::vector<CellIndex> cells(all.begin(), all.end());
        const std::vector<std::int16_t> before(buffer);
        EXPECT_EQ(sort(cells.data(), ranks, size), !inexact) << form << " size " << size;
        ASSERT_EQ(cells, expected) << form << " size " << size << " round " << round;
        EXPECT_EQ(buffer, before) << form << ": the ranks are only read";
      };
      check(rankSorts::plain, "plain");
#if defined(VIREO_WIDE_RANK_SORT)
      if (hasWide) check(rankSorts::wide, "wide");
#endif
    }
  }
}

class RootOrderingTest : public ::testing::Test {
 protected:
  MoveList list{};
  RootScores scores{};
  void setCells(const std::vector<CellIndex>& cells) {
    std::copy(cells.begin(), cells.end(), list.cells.begin());
    list.count = list.pickEnd = list.searchEnd = std::uint16_t(cells.size());
  }
  std::vector<CellIndex> cells(int n) const {
    return std::vector<CellIndex>(list.cells.begin(), list.cells.begin() + n);
  }
};

TEST_F(RootOrderingTest, DescendingAndStableOnEqualScores) {
  setCells({5, 9, 2, 7, 1});
  scores[5] = 3;
  scores[9] = 8;
  scores[2] = 3;
  scores[7] = 8;
  scores[1] = -4;
  orderRootMoves(list, scores);
  EXPECT_EQ(cells(5), (std::vector<CellIndex>{9, 7, 5, 2, 1}));
  // Next iteration: 5 and 9 return the same value; their previous order stays.
  scores[5] = scores[9] = scores[2] = scores[7] = 100;
  orderRootMoves(list, scores);
  EXPECT_EQ(cells(5), (std::vector<CellIndex>{9, 7, 5, 2, 1}));
}

TEST_F(RootOrderingTest, TheHintedMoveComesFirstUnlessAGainExceedsIt) {
  setCells({3, 4, 6});
  scores[3] = 500;
  scores[4] = 10000;  // the table's hint
  scores[6] = 9000;
  orderRootMoves(list, scores);
  EXPECT_EQ(cells(3), (std::vector<CellIndex>{4, 6, 3}));
  scores[6] = 10001;
  orderRootMoves(list, scores);
  EXPECT_EQ(cells(3), (std::vector<CellIndex>{6, 4, 3}));
}

TEST_F(RootOrderingTest, MatchesAStableSortOverTheWholeSearchRange) {
  std::mt19937 random(5);
  std::vector<CellIndex> all(CellCount);
  for (int c = 0; c < CellCount; ++c) all[c] = CellIndex(c);
  std::shuffle(all.begin(), all.end(), random);
  for (int c = 0; c < CellCount; ++c) scores[c] = std::int16_t(int(random() % 21) - 10);
  setCells(all);
  list.searchEnd = CellCount - 7;  // the filtered-out tail stays as it is
  std::vector<CellIndex> expected = all;
  std::stable_sort(expected.begin(),
                   expected.begin() + list.searchEnd,
                   [&](CellIndex a, CellIndex b) { return scores[a] > scores[b]; });
  orderRootMoves(list, scores);
  EXPECT_EQ(cells(CellCount), expected);
}

}  // namespace
}  // namespace vireo
