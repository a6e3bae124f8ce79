// The slot rules of the search nodes: match, cutoffs by kind, claim, scratch slot, reset and
// the restore on stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "hashing/transposition.h"

namespace vireo {
namespace {

bool sameBytes(const TableEntry& a, const TableEntry& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

/// A small table; hashes are built from a check word and a slot index.
class TableSlotsTest : public ::testing::Test {
 protected:
  static constexpr std::uint64_t Index = 1234;
  static constexpr std::uint32_t Check = 0xC0FFEE01;
  static constexpr std::uint64_t Hash = (std::uint64_t(Check) << 32) | Index;
  static constexpr Value Eval = -17;
  static constexpr CellIndex StoredMove = 77;

  void SetUp() override { ASSERT_TRUE(resizeTable(1u << 20)); }

  TableEntry& own() { return slotFor(Hash); }
  /// The slot holds this position with the given bounds, depth and kind.
  void store(Value lower, Value upper, std::int16_t depth, NodeKind kind) {
    own() = TableEntry{Check, lower, upper, Eval, StoredMove, depth, kind};
  }
  static void expectReset(const TableEntry& e, std::int16_t depth, NodeKind kind) {
    EXPECT_EQ(e.lower, -31000);
    EXPECT_EQ(e.upper, 31000);
    EXPECT_EQ(e.move, NoMove);
    EXPECT_EQ(e.depth, depth);
    EXPECT_EQ(e.kind, kind);
  }
};

TEST_F(TableSlotsTest, AFreeSlotIsClaimedAndReset) {
  const SlotClaim claim = claimScoutSlot(Hash, Eval, 50, 10);
  EXPECT_FALSE(claim.cutoff);
  EXPECT_EQ(claim.slot, &own());
  EXPECT_EQ(claim.tableMove, NoMove);
  EXPECT_TRUE(sameBytes(claim.saved, TableEntry{}));
  EXPECT_EQ(own().check, Check);
  EXPECT_EQ(own().eval, Eval);
  expectReset(own(), 50, ScoutNode);

  Value alpha = -5, beta = 40;
  const SlotClaim full = claimFullSlot(Hash + 1, 3, 70, alpha, beta);
  EXPECT_EQ(full.slot, &slotFor(Hash + 1));
  expectReset(*full.slot, 70, FullNode);
  EXPECT_EQ(alpha, -5);
  EXPECT_EQ(beta, 40);
}

TEST_F(TableSlotsTest, AMatchNeedsEqualCheckAndEvaluation) {
  store(-31000, 31000, 10, ScoutNode);
  EXPECT_TRUE(entryMatches(own(), Hash, Eval));
  EXPECT_FALSE(entryMatches(own(), Hash, Eval + 1));
  EXPECT_FALSE(entryMatches(own(), Hash ^ (std::uint64_t(1) << 40), Eval));
  // The low half of the hash only chooses the slot.
  EXPECT_TRUE(entryMatches(own(), Hash ^ 0xFFFF0000u, Eval));
}

TEST_F(TableSlotsTest, NullWindowCutoffsByStoredBounds) {
  const struct {
    Value lower, upper, beta;
    bool cutoff;
    Value result;
  } cases[] = {
      {100, 31000, 100, true, 100},  // lower reaches beta
      {150, 200, 100, true, 100},
      {-31000, 99, 100, true, 99},   // upper below beta: beta - 1
      {-31000, 100, 100, false, 0},  // upper equal to beta proves nothing
      {99, 31000, 100, false, 0},
      {-31000, 31000, 0, false, 0},  // no information
  };
  for (const auto& c : cases) {
    store(c.lower, c.upper, 60, ScoutNode);
    const SlotClaim claim = claimScoutSlot(Hash, Eval, 60, c.beta);
    EXPECT_EQ(claim.cutoff, c.cutoff) << c.lower << " " << c.upper << " " << c.beta;
    EXPECT_EQ(claim.tableMove, StoredMove);
    if (c.cutoff) {
      EXPECT_EQ(claim.value, c.result);
      // A cutoff writes nothing.
      EXPECT_EQ(own().lower, c.lower);
      EXPECT_EQ(own().move, StoredMove);
    } else {
      EXPECT_EQ(claim.slot, &own());
      expectReset(own(), 60, ScoutNode);
    }
  }
}

TEST_F(TableSlotsTest, ShallowerOrOtherKindEntriesGiveTheirMoveButNoCutoff) {
  // Deeper full-window entry, null-window node: no cutoff, move kept, own slot reset.
  store(500, 500, 90, FullNode);
  SlotClaim claim = claimScoutSlot(Hash, Eval, 50, 100);
  EXPECT_FALSE(claim.cutoff);
  EXPECT_EQ(claim.tableMove, StoredMove);
  EXPECT_EQ(claim.slot, &own());
  expectReset(own(), 50, ScoutNode);

  // Deeper null-window entry, full-window node: the window stays as it was.
  store(500, 31000, 90, ScoutNode);
  Value alpha = 0, beta = 100;
  claim = claimFullSlot(Hash, Eval, 50, alpha, beta);
  EXPECT_FALSE(claim.cutoff);
  EXPECT_EQ(claim.tableMove, StoredMove);
  EXPECT_EQ(claim.slot, &own());
  EXPECT_EQ(alpha, 0);
  EXPECT_EQ(beta, 100);
  expectReset(own(), 50, FullNode);

  // Same kind but shallower.
  store(500, 31000, 49, ScoutNode);
  claim = claimScoutSlot(Hash, Eval, 50, 100);
  EXPECT_FALSE(claim.cutoff);
  EXPECT_EQ(claim.tableMove, StoredMove);

  // Equal depth is deep enough.
  store(500, 31000, 50, ScoutNode);
  EXPECT_TRUE(claimScoutSlot(Hash, Eval, 50, 100).cutoff);
}

TEST_F(TableSlotsTest, FullWindowCutoffsAndNarrowing) {
  const struct {
    Value lower, upper, alpha, beta;
    bool cutoff;
    Value result, newAlpha, newBeta;
  } cases[] = {
      // Exact entries always end the node.
      {50, 50, 60, 100, true, 60, 60, 100},  // at or below alpha: alpha
      {60, 60, 60, 100, true, 60, 60, 100},
      {50, 50, 10, 100, true, 50, 10, 100},     // inside: the value
      {150, 150, 10, 100, true, 100, 10, 100},  // above beta: beta
      // Bounds.
      {120, 31000, 10, 100, true, 100, 10, 100},  // lower >= beta
      {100, 31000, 10, 100, true, 100, 10, 100},
      {-31000, 5, 10, 100, true, 10, 10, 100},  // alpha >= upper
      {-31000, 10, 10, 100, true, 10, 10, 100},
      {20, 80, 10, 100, false, 0, 20, 80},      // narrowed on both sides
      {5, 80, 10, 100, false, 0, 10, 80},       // only beta lowered
      {20, 31000, 10, 100, false, 0, 20, 100},  // only alpha raised
  };
  for (const auto& c : cases) {
    store(c.lower, c.upper, 70, FullNode);
    const TableEntry scratchBefore = scratchSlot();
    Value alpha = c.alpha, beta = c.beta;
    const SlotClaim claim = claimFullSlot(Hash, Eval, 70, alpha, beta);
    SCOPED_TRACE(testing::Message()
                 << c.lower << " " << c.upper << " (" << c.alpha << ", " << c.beta << ")");
    EXPECT_EQ(claim.cutoff, c.cutoff);
    EXPECT_EQ(claim.tableMove, StoredMove);
    EXPECT_EQ(alpha, c.newAlpha);
    EXPECT_EQ(beta, c.newBeta);
    if (c.cutoff) {
      EXPECT_EQ(claim.value, c.result);
      EXPECT_TRUE(sameBytes(scratchSlot(), scratchBefore));
    } else {
      // Bounds of a narrowed window are not this position's: the node works in entry 0 and
      // its own slot keeps the stored bounds.
      EXPECT_EQ(claim.slot, &scratchSlot());
      expectReset(scratchSlot(), 70, FullNode);
      EXPECT_EQ(own().lower, c.lower);
      EXPECT_EQ(own().move, StoredMove);
    }
  }
}

TEST_F(TableSlotsTest, ADeeperForeignSlotIsLeftAloneAndTheScratchSlotUsed) {
  const TableEntry foreign{0x1111, -300, 400, 12, 55, 80, ScoutNode};
  own() = foreign;
  scratchSlot() = TableEntry{0x2222, 1, 2, 3, 4, 5, FullNode};
  const SlotClaim claim = claimScoutSlot(Hash, Eval, 60, 100);
  EXPECT_FALSE(claim.cutoff);
  EXPECT_EQ(claim.tableMove, NoMove);
  EXPECT_EQ(claim.slot, &scratchSlot());
  EXPECT_TRUE(sameBytes(own(), foreign));
  EXPECT_TRUE(sameBytes(claim.saved, foreign));
  expectReset(scratchSlot(), 60, ScoutNode);
  // The scratch slot is only reset, not claimed.
  EXPECT_EQ(scratchSlot().check, 0x2222u);
  EXPECT_EQ(scratchSlot().eval, 3);

  // The same position with another evaluation is foreign too.
  own() = TableEntry{Check, -300, 400, Eval + 1, 55, 80, ScoutNode};
  Value alpha = 0, beta = 100;
  EXPECT_EQ(claimFullSlot(Hash, Eval, 60, alpha, beta).slot, &scratchSlot());
}

TEST_F(TableSlotsTest, AForeignSlotNoDeeperIsTakenOver) {
  for (std::int16_t stored : {60, 40}) {
    own() = TableEntry{0x1111, -300, 400, 12, 55, stored, FullNode};
    const SlotClaim claim = claimScoutSlot(Hash, Eval, 60, 100);
    EXPECT_EQ(claim.slot, &own());
    EXPECT_EQ(claim.tableMove, NoMove);
    EXPECT_EQ(own().check, Check);
    EXPECT_EQ(own().eval, Eval);
    expectReset(own(), 60, ScoutNode);
  }
}

TEST_F(TableSlotsTest, AStopRestoresTheOwnSlotAsFound) {
  store(-31000, 40, 30, ScoutNode);
  const TableEntry found = own();
  const SlotClaim claim = claimScoutSlot(Hash, Eval, 70, 100);
  ASSERT_EQ(claim.slot, &own());
  own().lower = 90;
  own().move = 5;
  restoreSlot(claim);
  EXPECT_TRUE(sameBytes(own(), found));
}

TEST_F(TableSlotsTest, AStopInTheScratchSlotWritesTheSavedOwnSlotThere) {
  const TableEntry foreign{0x1111, -300, 400, 12, 55, 80, ScoutNode};
  own() = foreign;
  const SlotClaim claim = claimScoutSlot(Hash, Eval, 60, 100);
  ASSERT_EQ(claim.slot, &scratchSlot());
  scratchSlot().upper = 99;
  restoreSlot(claim);
  EXPECT_TRUE(sameBytes(scratchSlot(), foreign));
  EXPECT_TRUE(sameBytes(own(), foreign));
}

TEST_F(TableSlotsTest, AStopAtEntryLeavesTheClaimedSlotReset) {
  // A matching entry without a cutoff: the node's entry-time stop leaves what the claim
  // wrote, with the stored move gone from the slot.
  store(-31000, 31000, 90, ScoutNode);
  const SlotClaim claim = claimScoutSlot(Hash, Eval, 70, 100);
  EXPECT_EQ(claim.tableMove, StoredMove);
  EXPECT_EQ(own().check, Check);
  EXPECT_EQ(own().eval, Eval);
  expectReset(own(), 70, ScoutNode);
}

TEST(TableSlotsOneEntry, TheOwnSlotIsTheScratchSlot) {
  ASSERT_TRUE(resizeTable(16));
  scratchSlot() = TableEntry{0x1111, -300, 400, 12, 55, 80, ScoutNode};
  const std::uint64_t hash = 0x2222'0000'0000'0009ULL;
  const SlotClaim claim = claimScoutSlot(hash, 7, 60, 100);
  // Left alone as a foreign, deeper position, then reset as the scratch slot.
  EXPECT_EQ(claim.slot, &scratchSlot());
  EXPECT_EQ(scratchSlot().check, 0x1111u);
  EXPECT_EQ(scratchSlot().lower, -31000);
  EXPECT_EQ(scratchSlot().upper, 31000);
  EXPECT_EQ(scratchSlot().move, NoMove);
  EXPECT_EQ(scratchSlot().depth, 60);
  EXPECT_EQ(scratchSlot().kind, ScoutNode);
}

}  // namespace
}  // namespace vireo
