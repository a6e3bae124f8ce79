// The lane helpers against plain loops over the eight values: reductions with the extreme in
// every lane and at the ends of the signed range, lane moves and masks, gathers, byte masks
// and the transpose of four-value records into lanes. The browser build runs them on its own
// helpers too, under node.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "position/simd.h"

namespace vireo::test {
namespace {

using Eight = std::array<std::int16_t, 8>;

// Stores the lanes into an array, lane 0 first, so that results can be compared and printed value
// by value.
Eight lanesOf(Lanes lanes) {
  Eight values;
  storeLanes(values.data(), lanes);
  return values;
}

TEST(Lanes, GreatestAndLeastInEveryLane) {
  constexpr std::int16_t Low = std::numeric_limits<std::int16_t>::min();
  constexpr std::int16_t High = std::numeric_limits<std::int16_t>::max();
  const Eight bases[] = {{0, 0, 0, 0, 0, 0, 0, 0},
                         {-5, -4, -3, -2, -1, 0, 1, 2},
                         {Low, Low, Low, Low, Low, Low, Low, Low},
                         {High, -1, High, -1, 0, 1, -2, 2},
                         {7, 6, 5, 4, 3, 2, 1, 0}};
  for (const Eight& base : bases) {
    for (const std::int16_t extreme :
         {Low, std::int16_t(-1), std::int16_t(0), std::int16_t(1), High}) {
      for (int lane = 0; lane < 8; ++lane) {
        Eight values = base;
        values[lane] = extreme;
        SCOPED_TRACE(testing::Message() << "extreme " << extreme << " in lane " << lane);
        const Lanes lanes = loadLanes(values.data());
        const std::int16_t greatest = *std::max_element(values.begin(), values.end());
        const std::int16_t least = *std::min_element(values.begin(), values.end());
        EXPECT_EQ(greatestLane(lanes), greatest);
        EXPECT_EQ(leastLane(lanes), least);
        Eight spread;
        spread.fill(greatest);
        EXPECT_EQ(lanesOf(spreadGreatest(lanes)), spread);
      }
    }
  }
}

TEST(Lanes, MaskBitsForEverySubsetOfLanes) {
  for (unsigned bits = 0; bits < 256; ++bits) {
    Eight mask;
    for (int lane = 0; lane < 8; ++lane) mask[lane] = (bits >> lane & 1) ? -1 : 0;
    const Lanes lanes = loadLanes(mask.data());
    ASSERT_EQ(laneBits(lanes), bits);
    ASSERT_EQ(allLanesSet(lanes), bits == 255);
    // The two-mask form: this mask low, its complement high, and the other way round.
    const Lanes other = dropLanes(lanes, everyLane(-1));
    ASSERT_EQ(laneBits(lanes, other), bits | (255 - bits) << 8);
    ASSERT_EQ(laneBits(other, lanes), (255 - bits) | bits << 8);
  }
}

TEST(Lanes, ShiftsMoveWholeLanesAndBits) {
  const Eight values = {-1, 2, -32768, 4, 32767, 6, -7, 8};
  const Lanes lanes = loadLanes(values.data());
  // Every lane distance a shift can take, each against the plain loop.
  const auto checkEach = [&]<int... N>(std::integer_sequence<int, N...>) {
    const auto check = [&]<int Count>(std::integral_constant<int, Count>) {
      Eight up{}, down{};
      for (int i = 0; i < 8; ++i) {
        if (i >= Count) up[i] = values[i - Count];
        if (i + Count < 8) down[i] = values[i + Count];
      }
      EXPECT_EQ(lanesOf(lanesUp<Count>(lanes)), up) << "up " << Count;
      EXPECT_EQ(lanesOf(lanesDown<Count>(lanes)), down) << "down " << Count;
    };
    (check(std::integral_constant<int, N>{}), ...);
  };
  checkEach(std::make_integer_sequence<int, 9>{});
  // Bits: each lane on its own, the high bits lost.
  EXPECT_EQ(lanesOf(shiftLanesLeft<1>(lanes)), (Eight{-2, 4, 0, 8, -2, 12, -14, 16}));
  EXPECT_EQ(lanesOf(shiftLanesLeft<9>(lanes)),
            (Eight{-512, 1024, 0, 2048, -512, 3072, -3584, 4096}));
}

TEST(Lanes, LaneReadsAndMaskedArithmetic) {
  constexpr std::int16_t Low = std::numeric_limits<std::int16_t>::min();
  constexpr std::int16_t High = std::numeric_limits<std::int16_t>::max();
  alignas(16) const Eight a = {-1, Low, High, 0, 5, -5, Low, 1};
  const Eight b = {1, 1, -1, Low, 5, -6, High, High};
  const Lanes x = loadLanes(a.data()), y = loadLanes(b.data());
  // laneAt zero-extends, firstLane keeps the sign.
  EXPECT_EQ(laneAt<0>(x), 0xffff);
  EXPECT_EQ(laneAt<1>(x), 0x8000);
  EXPECT_EQ(laneAt<2>(x), 0x7fff);
  EXPECT_EQ(firstLane(x), -1);
  EXPECT_EQ(lanesOf(subtractSaturated(x, y)), (Eight{-2, Low, High, High, 0, 1, Low, Low + 2}));
  EXPECT_EQ(lanesOf(subtractLanes(x, y)), (Eight{-2, High, Low, Low, 0, 1, 1, Low + 2}));
  EXPECT_EQ(lanesOf(maxLanes(x, y)), (Eight{1, 1, High, 0, 5, -5, High, High}));
  EXPECT_EQ(lanesOf(minLanes(x, y)), (Eight{-1, Low, -1, Low, 5, -6, Low, 1}));
  // Signed compare: the mask of a > b, kept and dropped.
  const Lanes greater = greaterLanes(x, y);
  EXPECT_EQ(lanesOf(keepLanes(greater, x)), (Eight{0, 0, High, 0, 0, -5, 0, 0}));
  EXPECT_EQ(lanesOf(dropLanes(greater, x)), (Eight{-1, Low, 0, 0, 5, 0, Low, 1}));
  EXPECT_EQ(laneBits(equalLanes(x, y)), 0b00010000u);
  alignas(16) Eight aligned;
  storeAlignedLanes(aligned.data(), loadAlignedLanes(a.data()));
  EXPECT_EQ(aligned, a);
}

TEST(Lanes, ComparesAndSelects) {
  const Eight values = {3, -1, 7, 3, 0, 9, -1, 32767};
  const Lanes lanes = loadLanes(values.data());
  EXPECT_EQ(laneBits(equalToAny(lanes, everyLane(3), everyLane(-1), everyLane(32767))),
            0b11001011u);
  EXPECT_EQ(laneBits(greaterLanes(lanes, everyLane(3))), 0b10100100u);
  EXPECT_EQ(lanesOf(selectLanes(greaterLanes(everyLane(4), laneNumbers()), lanes, everyLane(5))),
            (Eight{3, -1, 7, 3, 5, 5, 5, 5}));
  EXPECT_EQ(lanesOf(lanesUp<3>(lanes)), (Eight{0, 0, 0, 3, -1, 7, 3, 0}));
  EXPECT_EQ(lanesOf(lanesDown<2>(lanes)), (Eight{7, 3, 0, 9, -1, 32767, 0, 0}));
}

/// lanesUp<N> and lanesDown<N> of `values` against the lanes moved by hand, for N = 0 .. 8.
template <int... N>
void expectLaneMoves(const Eight& values, std::integer_sequence<int, N...>) {
  const auto moved = [&](int by) {
    Eight expected{};
    for (int i = 0; i < 8; ++i)
      if (i - by >= 0 && i - by < 8) expected[i] = values[i - by];
    return expected;
  };
  const Lanes lanes = loadLanes(values.data());
  (
      [&] {
        EXPECT_EQ(lanesOf(lanesUp<N>(lanes)), moved(N)) << "up " << N;
        EXPECT_EQ(lanesOf(lanesDown<N>(lanes)), moved(-N)) << "down " << N;
      }(),
      ...);
}

TEST(Lanes, MovesShiftsAndMaskPairs) {
  constexpr std::int16_t Low = std::numeric_limits<std::int16_t>::min();
  constexpr std::int16_t High = std::numeric_limits<std::int16_t>::max();
  const Eight values = {-3, 5, Low, 7, High, -1, 11, 13};
  expectLaneMoves(values, std::make_integer_sequence<int, 9>{});
  const Lanes lanes = loadLanes(values.data());
  // Bits shifted out of a lane do not reach the next one.
  EXPECT_EQ(lanesOf(shiftLanesLeft<4>(lanes)), (Eight{-48, 80, 0, 112, -16, -16, 176, 208}));
  const Lanes mask = greaterLanes(lanes, everyLane(6));
  EXPECT_EQ(lanesOf(keepLanes(mask, lanes)), (Eight{0, 0, 0, 7, High, 0, 11, 13}));
  EXPECT_EQ(lanesOf(dropLanes(mask, lanes)), (Eight{-3, 5, Low, 0, 0, -1, 0, 0}));
  EXPECT_EQ(lanesOf(subtractSaturated(lanes, everyLane(2))),
            (Eight{-5, 3, Low, 5, High - 2, -3, 9, 11}));
  EXPECT_EQ(lanesOf(subtractSaturated(lanes, everyLane(-2))),
            (Eight{-1, 7, Low + 2, 9, High, 1, 13, 15}));
  EXPECT_EQ(lanesOf(maxLanes(lanes, everyLane(0))), (Eight{0, 5, 0, 7, High, 0, 11, 13}));
  EXPECT_EQ(lanesOf(minLanes(lanes, everyLane(0))), (Eight{-3, 0, Low, 0, 0, -1, 0, 0}));
  // Two masks into sixteen bits, every pair of one-lane masks.
  for (int low = 0; low < 8; ++low) {
    for (int high = 0; high < 8; ++high) {
      const Lanes lowMask = equalLanes(laneNumbers(), everyLane(std::int16_t(low)));
      const Lanes highMask = equalLanes(laneNumbers(), everyLane(std::int16_t(high)));
      ASSERT_EQ(laneBits(lowMask, highMask), (1u << low) | (1u << (8 + high)))
          << low << " " << high;
    }
  }
  EXPECT_EQ(laneBits(zeroLanes(), everyLane(-1)), 0xff00u);
}

TEST(Lanes, GathersTakeEachLaneFromItsCell) {
  std::array<std::int16_t, 64> table;
  for (int i = 0; i < 64; ++i) table[i] = std::int16_t(1000 - 37 * i);
  const std::array<CellIndex, 8> cells = {63, 0, 5, 5, 40, 1, 62, 17};
  Eight expected;
  for (int lane = 0; lane < 8; ++lane) expected[lane] = table[cells[lane]];
  EXPECT_EQ(lanesOf(gatherCellLanes(cells.data(), [&](CellIndex c) { return table[c]; })),
            expected);
  // Lanes 2 .. 4 replaced, the others kept.
  const Lanes partly = insertLanes<3, 2>(everyLane(-7), [](int k) { return 10 + k; });
  EXPECT_EQ(lanesOf(partly), (Eight{-7, -7, 10, 11, 12, -7, -7, -7}));
  EXPECT_EQ(lanesOf(insertLane<7>(partly, -2)), (Eight{-7, -7, 10, 11, 12, -7, -7, -2}));
  EXPECT_EQ(laneAt<3>(partly), 11);
  EXPECT_EQ(firstLane(partly), -7);
}

TEST(Lanes, ZeroBytesOfEight) {
  struct Case {
    std::uint64_t bytes;
    unsigned zeros;
  };
  // Bit i stands for byte i, counted from the lowest. The third case puts a byte of value 1 right
  // above zero bytes, where the usual subtract-and-mask trick reports a false zero through the
  // borrow; the last has a byte with only its top bit set, which must count as nonzero.
  const Case cases[] = {{0, 0xff},
                        {~std::uint64_t(0), 0},
                        {0x0100000000000001u, 0x7e},
                        {0x00ff00ff00ff00ffu, 0xaa},
                        {0x8000000000000000u, 0x7f}};
  for (const Case& c : cases) EXPECT_EQ(zeroBytes(c.bytes), c.zeros) << std::hex << c.bytes;
}

TEST(Lanes, FourValueRecordsTransposeIntoLanes) {
  // Record r holds values[4r .. 4r+3]; a full load of a record brings the next one into its
  // upper lanes, which the transpose must not read.
  std::array<std::int16_t, 36> values;
  // The hundreds tell the record and the units the place in it: record 1 holds -200 to -197. Eight
  // records need 32 values; the ninth is there because the full load of record 7 reads values 28
  // to 35.
  for (int i = 0; i < 36; ++i) values[i] = std::int16_t(100 * (i / 4) + i % 4 - 300);
  EXPECT_EQ(lanesOf(loadLowLanes(values.data() + 4)), (Eight{-200, -199, -198, -197, 0, 0, 0, 0}));
  Lanes rows[8];
  for (int r = 0; r < 8; ++r) rows[r] = loadLanes(values.data() + 4 * r);
  Lanes columns[4];
  transposeFours(rows, columns);
  for (int k = 0; k < 4; ++k) {
    Eight expected;
    for (int r = 0; r < 8; ++r) expected[r] = values[4 * r + k];
    EXPECT_EQ(lanesOf(columns[k]), expected) << "column " << k;
  }
}

/// sortLanesDescending over Blocks blocks of `values` against std::sort.
template <int Blocks>
void expectSortedDescending(std::vector<std::int16_t> values) {
  // The vector must hold 8 * Blocks values. It is passed by value, as it is sorted in place below
  // to serve as the expected result.
  Lanes lanes[Blocks];
  for (int b = 0; b < Blocks; ++b) lanes[b] = loadLanes(values.data() + 8 * b);
  // The order runs across blocks: the greatest value ends in lane 0 of the first block, the least
  // in lane 7 of the last.
  sortLanesDescending<Blocks>(lanes);
  std::vector<std::int16_t> sorted(8 * Blocks);
  for (int b = 0; b < Blocks; ++b) storeLanes(sorted.data() + 8 * b, lanes[b]);
  std::sort(values.begin(), values.end(), std::greater<>());
  EXPECT_EQ(sorted, values);
}

TEST(Lanes, SortingNetworksSortLikeStdSort) {
  // Values over the whole signed range, with both ends; many repeats; already in order or
  // reversed; and distinct values in a random order, as node ranks are.
  constexpr std::int16_t Low = std::numeric_limits<std::int16_t>::min();
  constexpr std::int16_t High = std::numeric_limits<std::int16_t>::max();
  // The fixed seed makes every run alike. The makers share the generator by reference, so adding
  // or reordering calls changes the values of later ones.
  std::mt19937 random(17);
  const std::function<std::vector<std::int16_t>(int)> makers[] = {
      [&](int n) {
        std::vector<std::int16_t> v(n);
        for (auto& x : v) x = std::int16_t(random());
        // High is written second, so it replaces Low when both draws hit the same index.
        v[random() % n] = Low;
        v[random() % n] = High;
        return v;
      },
      [&](int n) {
        std::vector<std::int16_t> v(n);
        for (auto& x : v) x = std::int16_t(int(random() % 5) - 2);
        return v;
      },
      [&](int n) {
        std::vector<std::int16_t> v(n);
        for (int i = 0; i < n; ++i) v[i] = std::int16_t(3 * i - 100);
        return v;
      },
      [&](int n) {
        std::vector<std::int16_t> v(n);
        for (int i = 0; i < n; ++i) v[i] = std::int16_t(500 - 7 * i);
        return v;
      },
      [&](int n) {
        std::vector<std::int16_t> v(n);
        // Each i draws from its own stretch of 512 values, which keeps them distinct. With 128
        // values the stretches cover the whole 16-bit range, the last one being 32256 to 32767.
        for (int i = 0; i < n; ++i) v[i] = std::int16_t(i * 512 - 32768 + int(random() % 512));
        std::shuffle(v.begin(), v.end(), random);
        return v;
      },
  };
  for (int round = 0; round < 20; ++round) {
    for (const auto& make : makers) {
      expectSortedDescending<8>(make(64));
      expectSortedDescending<16>(make(128));
    }
  }
}

TEST(Lanes, PlacesSpreadsAndSaturatedSums) {
  // A lane's place is the number of greater lanes: for distinct values their order from the
  // greatest, for equal ones the place of the first of them; at both ends of the range too.
  constexpr std::int16_t Low = std::numeric_limits<std::int16_t>::min();
  constexpr std::int16_t High = std::numeric_limits<std::int16_t>::max();
  const Eight cases[] = {{0, 1, 2, 3, 4, 5, 6, 7},
                         {7, 6, 5, 4, 3, 2, 1, 0},
                         {Low, High, -1, 0, 1, 300, -300, 2},
                         {5, 5, -2, 5, Low, Low, 9, -2},
                         {3, 3, 3, 3, 3, 3, 3, 3}};
  for (const Eight& values : cases) {
    const Lanes lanes = loadLanes(values.data());
    Eight places;
    for (int i = 0; i < 8; ++i)
      places[i] = std::int16_t(
          std::count_if(values.begin(), values.end(), [&](auto v) { return v > values[i]; }));
    EXPECT_EQ(lanesOf(placesDescending(lanes)), places);
    const auto spread = [](std::int16_t v) { return Eight{v, v, v, v, v, v, v, v}; };
    EXPECT_EQ(lanesOf(spreadLane<0>(lanes)), spread(values[0]));
    EXPECT_EQ(lanesOf(spreadLane<3>(lanes)), spread(values[3]));
    EXPECT_EQ(lanesOf(spreadLane<4>(lanes)), spread(values[4]));
    EXPECT_EQ(lanesOf(spreadLane<7>(lanes)), spread(values[7]));
  }
  const Eight a{High, Low, 100, -100, High, Low, 0, 32000};
  const Eight b{1, -1, 200, -200, Low, High, -1, 767};
  EXPECT_EQ(lanesOf(addSaturated(loadLanes(a.data()), loadLanes(b.data()))),
            (Eight{High, Low, 300, -300, -1, -1, -1, High}));
}

}  // namespace
}  // namespace vireo::test
