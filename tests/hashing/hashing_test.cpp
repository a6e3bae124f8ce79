// Zobrist keys, position hashes and the sizing and allocation of the table.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "hashing/transposition.h"

// A test below asks for an impossible table; the sanitizer's allocator must then return null
// as the plain one does instead of aborting the program.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace vireo {
namespace {

// MT19937-64 written from its published parameters, independent of the standard library.
class ReferenceMt64 {
 public:
  explicit ReferenceMt64(std::uint64_t seed) {
    state_[0] = seed;
    for (int i = 1; i < N; ++i)
      state_[i] =
          6364136223846793005ULL * (state_[i - 1] ^ (state_[i - 1] >> 62)) + std::uint64_t(i);
  }
  std::uint64_t next() {
    if (index_ >= N) twist();
    std::uint64_t x = state_[index_++];
    x ^= (x >> 29) & 0x5555555555555555ULL;
    x ^= (x << 17) & 0x71D67FFFEDA60000ULL;
    x ^= (x << 37) & 0xFFF7EEE000000000ULL;
    x ^= x >> 43;
    return x;
  }

 private:
  static constexpr int N = 312, M = 156;
  static constexpr std::uint64_t Upper = 0xFFFFFFFF80000000ULL, Lower = 0x7FFFFFFFULL;
  static constexpr std::uint64_t Matrix = 0xB5026F5AA96619E9ULL;
  void twist() {
    for (int i = 0; i < N; ++i) {
      // Joins the top 33 bits of word i with the low 31 bits of the following word. The update is
      // in place: from i = 156 on, (i + M) % N names words already renewed in this pass, and the
      // last word takes its low bits from the renewed word 0. Reading from a copy of the old state
      // would give other numbers.
      const std::uint64_t x = (state_[i] & Upper) | (state_[(i + 1) % N] & Lower);
      state_[i] = state_[(i + M) % N] ^ (x >> 1) ^ ((x & 1) ? Matrix : 0);
    }
    index_ = 0;
  }
  std::array<std::uint64_t, N> state_{};
  int index_ = N;
};

TEST(ZobristKeys, ReferenceGeneratorMatchesTheKnownOutput) {
  // The 10000th output for the default seed 5489 is the generator's published check value.
  ReferenceMt64 reference(5489);
  // Discards 9999 outputs so that the call below gives the 10000th. That takes the generator
  // through many twists, not just the first block of 312 words.
  for (int i = 0; i < 9999; ++i) reference.next();
  EXPECT_EQ(reference.next(), 9981545732273789042ULL);
}

TEST(ZobristKeys, AreTheFirstOutputsOfSeedZeroInOrder) {
  EXPECT_EQ(hashing.keys[0], 2947667278772165694ULL);
  EXPECT_EQ(hashing.keys[1], 18301848765998365067ULL);
  ReferenceMt64 reference(0);
  for (int i = 0; i < 2 * CellCount; ++i)
    ASSERT_EQ(hashing.keys[i], reference.next()) << "key " << i;
  EXPECT_EQ(initZobristKeys(), hashing.keys);
}

class PositionHashTest : public ::testing::Test {
 protected:
  Position position;
  void put(int cell, Player p) { position.board[cell] = p; }
};

TEST_F(PositionHashTest, EmptyBoardHashesToZero) {
  for (std::uint8_t first : {1, 2}) {
    position.firstPlayer = first;
    const HashedPosition hashed = positionHash(position);
    EXPECT_EQ(hashed.hash, 0u);
    EXPECT_EQ(hashed.position, &position);
  }
}

TEST_F(PositionHashTest, StonesUseTheHalfOfTheirPlayerRelativeToTheFirstPlayer) {
  put(5, Engine);
  put(centreCell, Opponent);
  position.firstPlayer = Engine;
  // With Engine first, its stone on cell 5 takes keys[5] and the Opponent stone takes a key from
  // the second half, at CellCount + cell. Changing the first player swaps the halves for both
  // stones.
  EXPECT_EQ(positionHash(position).hash, hashing.keys[5] ^ hashing.keys[CellCount + centreCell]);
  position.firstPlayer = Opponent;
  EXPECT_EQ(positionHash(position).hash, hashing.keys[CellCount + 5] ^ hashing.keys[centreCell]);
}

TEST_F(PositionHashTest, SameStonesWithTheOtherFirstPlayerHashDifferently) {
  put(3, Engine);
  put(4, Opponent);
  put(CellCount - 1, Engine);
  position.firstPlayer = Engine;
  const std::uint64_t engineFirst = positionHash(position).hash;
  position.firstPlayer = Opponent;
  EXPECT_NE(positionHash(position).hash, engineFirst);
}

TEST_F(PositionHashTest, PlayersOnTheSameCellUseDifferentKeys) {
  for (std::uint8_t first : {1, 2}) {
    EXPECT_NE(stoneKey(first, Engine, 17), stoneKey(first, Opponent, 17));
    EXPECT_NE(stoneKey(first, Engine, 17), 0u);
  }
}

TEST_F(PositionHashTest, IncrementalUpdatesEqualTheHashFromScratch) {
  std::mt19937 random(7);
  for (std::uint8_t first : {1, 2}) {
    position = Position{};
    position.firstPlayer = first;
    HashedPosition hashed = positionHash(position);
    for (int move = 0; move < 120; ++move) {
      const int cell = int(random() % CellCount);
      // A skipped cell still uses up its move number, so the players need not alternate: if move 5
      // is skipped, moves 4 and 6 both place Engine stones. The hash must not depend on
      // alternation.
      if (position.board[cell] != Empty) continue;
      const Player p = move % 2 ? Opponent : Engine;
      put(cell, p);
      // Keys are combined by exclusive or, so the order of the stones does not matter and the same
      // call that adds a stone also takes it out again.
      addStoneKey(hashed, p, CellIndex(cell));
      ASSERT_EQ(hashed.hash, positionHash(position).hash) << "move " << move;
    }
    // Placing and removing the same stone restores the hash.
    const std::uint64_t before = hashed.hash;
    // At most 120 stones are down, fewer than the board has cells, so the search stops inside the
    // array.
    int empty = 0;
    while (position.board[empty] != Empty) ++empty;
    addStoneKey(hashed, Opponent, CellIndex(empty));
    EXPECT_NE(hashed.hash, before);
    addStoneKey(hashed, Opponent, CellIndex(empty));
    EXPECT_EQ(hashed.hash, before);
  }
}

TEST(TableSizing, LargestPowerOfTwoNotAboveTheBudgetInSixteenByteEntries) {
  const struct {
    std::uint64_t budget, entries;
  } cases[] = {
      {350000000, 16777216},  // 2^28 bytes
      {1u << 20, 65536},      // a power of two is used unchanged
      {1u << 24, 1u << 20},
      {(1u << 24) + 1, 1u << 20},
      {(1u << 25) - 1, 1u << 20},
      {16, 1},
      {31, 1},
      {32, 2},
      {15, 1},  // below one entry: the floor of one entry
      {0, 1},
      {std::numeric_limits<std::uint64_t>::max(), std::uint64_t(1) << 59},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tableEntriesFor(c.budget), c.entries) << "budget " << c.budget;
}

TEST(TableAllocation, TheFixedBudgetGivesSixteenMillionSlots) {
  ASSERT_TRUE(resizeTable(TableBudget));
  EXPECT_EQ(hashing.count, 16777216u);
  EXPECT_EQ(hashing.mask, 0xFFFFFFu);
  // The mask is count - 1, which works as a remainder only because the count is a power of two.
  // Here it keeps the low 24 bits of the hash, 0xbcdef0.
  EXPECT_EQ(&slotFor(0x1234'5678'9abc'def0ULL), &hashing.table[0xbcdef0]);
  ASSERT_TRUE(resizeTable(1u << 20));
  EXPECT_EQ(hashing.count, 65536u);
  EXPECT_EQ(hashing.mask, 0xFFFFu);
}

TEST(TableAllocation, ANewTableIsZeroed) {
  ASSERT_TRUE(resizeTable(1u << 20));
  // Dirties one slot before a resize to the same size, which must still give zeroed entries.
  slotFor(99) = TableEntry{7, 1, 2, 3, 4, 5, 1};
  ASSERT_TRUE(resizeTable(1u << 20));
  const TableEntry& e = slotFor(99);
  EXPECT_EQ(e.check, 0u);
  EXPECT_EQ(e.move, 0u);
  EXPECT_EQ(e.depth, 0);
}

TEST(TableAllocation, ClearTableZeroesEveryEntry) {
  ASSERT_TRUE(resizeTable(1u << 10));
  for (std::uint64_t i = 0; i < hashing.count; ++i)
    hashing.table[i] = TableEntry{1, 2, 3, 4, 5, 6, 1};
  clearTable();
  const TableEntry zero{};
  for (std::uint64_t i = 0; i < hashing.count; ++i)
    ASSERT_EQ(std::memcmp(&hashing.table[i], &zero, sizeof zero), 0) << "entry " << i;
}

TEST(TableAllocation, ASixteenByteBudgetMapsEveryPositionToTheScratchSlot) {
  ASSERT_TRUE(resizeTable(16));
  EXPECT_EQ(hashing.count, 1u);
  // With one entry the mask is 0, so each hash leads to entry 0, which is also the scratch slot.
  EXPECT_EQ(&slotFor(0xFFFF'FFFF'FFFF'FFFFULL), &scratchSlot());
  EXPECT_EQ(&slotFor(12345), &scratchSlot());
}

TEST(TableAllocation, AFailedAllocationKeepsTheOldTableUntouched) {
  ASSERT_TRUE(resizeTable(1u << 20));
  slotFor(42) = TableEntry{0xABCD, -5, 5, 17, 33, 70, 0};
  const TableEntry* before = hashing.table.get();
  // 2^63 bytes: no allocator can give that.
  EXPECT_FALSE(resizeTable(std::numeric_limits<std::uint64_t>::max()));
  // Table, count and mask must stay in step. If a failed resize had already changed the count or
  // the mask, slotFor would index the old 65536 entries with the wrong range.
  EXPECT_EQ(hashing.table.get(), before);
  EXPECT_EQ(hashing.count, 65536u);
  EXPECT_EQ(hashing.mask, 0xFFFFu);
  EXPECT_EQ(slotFor(42).check, 0xABCDu);
  EXPECT_EQ(slotFor(42).move, 33u);
}

}  // namespace
}  // namespace vireo
