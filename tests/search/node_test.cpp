// The alpha-beta node: decided values before and after the table, the forced block, the
// depth each kind of move is searched with, the clock, the stop, what the slot keeps, and
// the child slots its picks ask for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "search/move_picker.h"
#include "search_helpers.h"

namespace vireo::test {
namespace {

using NodeTest = SearchTest;

Position load(const GameRecord& record) {
  Position position;
  loadPosition(position, record);
  return position;
}

/// The entry owned by the position one reply below the node that `parent` leads to.
const TableEntry* slotAfter(const ParentNode& parent, CellIndex reply) {
  const std::uint64_t hash =
      parent.childHash() ^ stoneKey(parent.position.firstPlayer, parent.child(), reply);
  const TableEntry& entry = slotFor(hash);
  return entry.check == std::uint32_t(hash >> 32) ? &entry : nullptr;
}

/// The entry of the node's own position, if it owns one.
const TableEntry* ownSlot(const ParentNode& parent) {
  const TableEntry& entry = slotFor(parent.childHash());
  return entry.check == std::uint32_t(parent.childHash() >> 32) ? &entry : nullptr;
}

/// Depths (and kinds) found in the slots one reply below the node.
struct ChildSlot {
  CellIndex reply;
  std::int16_t depth, kind;
};
std::vector<ChildSlot> childSlots(const ParentNode& parent) {
  std::vector<ChildSlot> found;
  for (int c = 0; c < CellCount; ++c)
    if (parent.position.board[c] == Empty)
      if (const TableEntry* e = slotAfter(parent, CellIndex(c)))
        found.push_back({CellIndex(c), e->depth, e->kind});
  return found;
}

TEST_F(NodeTest, DoubleFourOfTheOtherSideLosesBeforeTheTable) {
  // _ _ E E E _ _ in row 3: (2,3) makes two fours at once.
  GameRecord record = quietMiddleGame();
  addLine(record, 3, 3, 1, 0, 3, Engine);
  Position position = load(record);
  ParentNode parent(position, Engine);
  parent.play(cellAt(2, 3));
  const std::uint16_t ply = childPly(position);
  const Value loss = lossValue(ply + 2);

  struct Case {
    const char* name;
    bool full;
    Value alpha, beta, expected;
    std::uint16_t ply;
  };
  for (const Case& c :
       {Case{"full, wide window", true, -31000, 31000, loss, ply},
        Case{"full, alpha above the loss", true, Value(loss + 5), 31000, Value(loss + 5), ply},
        Case{"full, beta below the loss", true, -31000, Value(loss - 1), Value(loss - 1), ply},
        Case{"scout, beta above the loss", false, 0, 100, 99, ply},
        Case{"scout, beta at the loss", false, 0, loss, loss, ply},
        Case{"ply numbers wrap at 256", true, -31000, 31000, -29954, 300}}) {
    SCOPED_TRACE(c.name);
    searchControl.nodes = 0;
    const Value v =
        c.full ? parent.full(50, c.ply, c.alpha, c.beta) : parent.scout(50, c.ply, c.beta);
    EXPECT_EQ(v, c.expected);
    EXPECT_EQ(searchControl.nodes, 1u);
    EXPECT_EQ(ownSlot(parent), nullptr);
  }
}

// O E E E _ _ O in row 5 and E E below (4,5): (4,5) makes a four (blocked at (5,5)) and an
// open three whose double-four cells the block leaves alone.
GameRecord fourThreeRecord() {
  GameRecord record;
  addLine(record, 1, 5, 1, 0, 3, Engine);
  addLine(record, 4, 6, 0, 1, 2, Engine);
  addLine(record, 0, 5, 0, 0, 1, Opponent);
  addLine(record, 6, 5, 0, 0, 1, Opponent);
  return record;
}

TEST_F(NodeTest, UndefendedBlockIsAnExactLoss) {
  Position position = load(fourThreeRecord());
  ParentNode parent(position, Engine);
  parent.play(cellAt(4, 5));
  const std::uint16_t ply = childPly(position);
  const Value loss = lossValue(ply + 4);
  for (const bool full : {true, false}) {
    SCOPED_TRACE(full ? "full" : "scout");
    clearTable();
    searchControl.nodes = 0;
    const Value v =
        full ? parent.full(50, ply, -31000, 31000) : parent.scout(50, ply, Value(loss + 1));
    EXPECT_EQ(v, loss);
    EXPECT_EQ(searchControl.nodes, 1u);
    const TableEntry* slot = ownSlot(parent);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->lower, loss);
    EXPECT_EQ(slot->upper, loss);
  }
}

TEST_F(NodeTest, BlockThatProvesAWinByFoursIsNotSearched) {
  // The engine's four O E E E E _ in row 2 is blocked at (6,2), which turns the opponent's
  // open three (7,3) (8,4) (9,5) into an open four.
  GameRecord record = quietMiddleGame();
  addLine(record, 1, 2, 0, 0, 1, Opponent);
  addLine(record, 2, 2, 1, 0, 3, Engine);
  addLine(record, 7, 3, 1, 1, 3, Opponent);
  Position position = load(record);
  ParentNode parent(position, Engine);
  parent.play(cellAt(5, 2));
  ASSERT_EQ(parent.engineThreats.partner[cellAt(5, 2)], cellAt(6, 2));
  const std::uint16_t ply = childPly(position);
  for (const bool full : {true, false}) {
    SCOPED_TRACE(full ? "full" : "scout");
    clearTable();
    searchControl.nodes = 0;
    const Value v = full ? parent.full(50, ply, -31000, 31000) : parent.scout(50, ply, 0);
    EXPECT_EQ(v, full ? winValue(ply + 3) : Value(0));
    EXPECT_EQ(searchControl.nodes, 1u);
    ASSERT_NE(ownSlot(parent), nullptr);
    EXPECT_EQ(ownSlot(parent)->move, NoMove);
  }
}

TEST_F(NodeTest, BoundsFromTheDistanceToTheEndReturnAtOnce) {
  Position position = load(quietMiddleGame());
  ParentNode parent(position, Engine);
  parent.play(cellAt(7, 8));
  const std::uint16_t ply = childPly(position);
  // Nothing reaches a win on this ply, nothing loses before it.
  EXPECT_EQ(parent.scout(50, ply, Value(winValue(ply) + 1)), winValue(ply));
  EXPECT_EQ(parent.scout(50, ply, lossValue(ply)), lossValue(ply));
  EXPECT_EQ(parent.full(50, ply, winValue(ply), 31000), winValue(ply));
  EXPECT_EQ(parent.full(50, ply, -31000, lossValue(ply)), lossValue(ply));
  EXPECT_EQ(searchControl.nodes, 4u);
  EXPECT_EQ(ownSlot(parent), nullptr);
}

// The depth of every move kind shows in the slots its child claims.
TEST_F(NodeTest, ExtensionsPerMoveKind) {
  struct Case {
    const char* name;
    GameRecord record;
    CellIndex move;
    /// Expected, sorted: the child depths of a full-window node at 50.
    std::vector<std::int16_t> fullDepths;
  };
  GameRecord forced = quietMiddleGame();
  addLine(forced, 1, 2, 0, 0, 1, Opponent);
  addLine(forced, 2, 2, 1, 0, 3, Engine);
  // (5,2) makes the four O E E E E _ : the block on (6,2) is the only move.
  GameRecord defence = quietMiddleGame();
  addLine(defence, 2, 2, 1, 0, 1, Engine);
  addLine(defence, 4, 2, 1, 0, 1, Engine);
  // (3,2) makes the open three _ _ E E E _ _ : two cells, (1,2) and (5,2), defuse both groups.
  GameRecord single = defence;
  addLine(single, 1, 3, 0, 1, 3, Engine);
  addLine(single, 1, 6, 0, 0, 1, Opponent);
  // Here the closed three (1,3)..(1,5) gives (1,2) a third partner: only (1,2) defuses both
  // groups.
  for (const Case& c :
       {Case{"first selected move, then the rest", quietMiddleGame(), cellAt(7, 8), {}},
        Case{"forced block", forced, cellAt(5, 2), {49}},
        Case{"double-four defence", defence, cellAt(3, 2), {42, 43}},
        Case{"single candidate after the defence", single, cellAt(3, 2), {46}}}) {
    SCOPED_TRACE(c.name);
    Position position = load(c.record);
    ParentNode parent(position, Engine);
    parent.play(c.move);
    const std::uint16_t ply = childPly(position);

    clearTable();
    parent.full(50, ply, -31000, 31000);
    std::vector<ChildSlot> slots = childSlots(parent);
    std::vector<std::int16_t> depths;
    for (const ChildSlot& s : slots) depths.push_back(s.depth);
    std::sort(depths.begin(), depths.end());
    if (c.fullDepths.empty()) {
      // One move a tenth deeper (the first selected), the others at depth - 10.
      ASSERT_GE(depths.size(), 3u);
      EXPECT_EQ(depths.back(), 41);
      EXPECT_EQ(std::count(depths.begin(), depths.end(), 40), std::ptrdiff_t(depths.size() - 1));
    } else {
      EXPECT_EQ(depths, c.fullDepths);
    }

    // Null-window nodes never extend.
    clearTable();
    parent.scout(50, ply, 0);
    slots = childSlots(parent);
    ASSERT_FALSE(slots.empty());
    for (const ChildSlot& s : slots) {
      EXPECT_EQ(s.depth, 40) << s.reply;
      EXPECT_EQ(s.kind, ScoutNode) << s.reply;
    }
  }
}

// Once a move has raised alpha, nodes of depth 40 or more test each further move with a
// null-window probe (its child's slot keeps the null-window kind unless the probe succeeds);
// shallower nodes search every move with the full window.
TEST_F(NodeTest, ProbeBeforeTheFullWindowFromDepthForty) {
  Position position = load(quietMiddleGame());
  ParentNode parent(position, Engine);
  parent.play(cellAt(7, 8));
  const std::uint16_t ply = childPly(position);
  for (const std::int16_t depth : {40, 39}) {
    SCOPED_TRACE(depth);
    clearTable();
    parent.full(depth, ply, -31000, 31000);
    const std::vector<ChildSlot> slots = childSlots(parent);
    ASSERT_GE(slots.size(), 3u);
    const auto probes = std::count_if(
        slots.begin(), slots.end(), [](const ChildSlot& s) { return s.kind == ScoutNode; });
    if (depth >= 40)
      EXPECT_GT(probes, 0);
    else
      EXPECT_EQ(probes, 0);
  }
}

struct ClockCase {
  const char* name;
  Player parent;  ///< the side that played the node's last move
  bool full;
  std::int16_t depth;
  bool reads;  ///< the node reads the clock
};

TEST_F(NodeTest, ClockIsReadOnlyAboveDepthThirty) {
  for (const ClockCase& c : {ClockCase{"opponentFull 30", Engine, true, 30, false},
                             ClockCase{"opponentFull 31", Engine, true, 31, true},
                             ClockCase{"opponentScout 30", Engine, false, 30, false},
                             ClockCase{"opponentScout 40", Engine, false, 40, true},
                             ClockCase{"engineFull 30", Opponent, true, 30, false},
                             ClockCase{"engineFull 40", Opponent, true, 40, true},
                             ClockCase{"engineScout 20", Opponent, false, 20, false},
                             ClockCase{"engineScout 50", Opponent, false, 50, true}}) {
    SCOPED_TRACE(c.name);
    Position position = load(quietMiddleGame());
    ParentNode parent(position, c.parent);
    parent.play(cellAt(7, 8));
    clearTable();
    searchControl = SearchControl{};
    const SearchLimits past = SearchLimits::forBudget(0, 0);  // long past
    searchControl.limits = &past;
    const std::uint16_t ply = childPly(position);
    const Value v =
        c.full ? parent.full(c.depth, ply, -31000, 31000) : parent.scout(c.depth, ply, 0);
    EXPECT_EQ(searchControl.stopSearch, c.reads);
    EXPECT_EQ(v == Infinite, c.reads);
    const TableEntry* slot = ownSlot(parent);
    ASSERT_NE(slot, nullptr);
    if (c.reads) {
      // Stopped at the clock: the slot stays claimed and reset.
      EXPECT_EQ(searchControl.nodes, 1u);
      EXPECT_EQ(slot->lower, -Infinite);
      EXPECT_EQ(slot->upper, Infinite);
      EXPECT_EQ(slot->move, NoMove);
      EXPECT_EQ(slot->depth, c.depth);
      EXPECT_EQ(slot->kind, c.full ? FullNode : ScoutNode);
    }
    searchControl.limits = &IdleLimits;
  }
}

TEST_F(NodeTest, StopAfterAChildSearchRestoresTheSlot) {
  for (const bool full : {true, false}) {
    SCOPED_TRACE(full ? "full" : "scout");
    Position position = load(quietMiddleGame());
    const Position loaded = position;
    ParentNode parent(position, Engine);
    parent.play(cellAt(7, 8));
    clearTable();
    // A shallower foreign position owns the slot: the node claims it, and must give it back.
    TableEntry& slot = slotFor(parent.childHash());
    slot = TableEntry{std::uint32_t(parent.childHash() >> 32) ^ 1u, 5, 7, 11, 13, 0, FullNode};
    const TableEntry before = slot;
    searchControl.stopSearch = true;
    searchControl.nodes = 0;
    const std::uint16_t ply = childPly(position);
    const Value v = full ? parent.full(30, ply, -31000, 31000) : parent.scout(30, ply, 0);
    EXPECT_EQ(v, Infinite);
    EXPECT_GT(searchControl.nodes, 1u);  // a child ran before the flag was seen
    EXPECT_EQ(std::memcmp(&slot, &before, sizeof slot), 0);
    parent.undo();
    EXPECT_EQ(position.board, loaded.board);
    EXPECT_EQ(position.windowCodes, loaded.windowCodes);
    EXPECT_EQ(parent.moves.neighbourhood, ParentNode(position, Engine).moves.neighbourhood);
  }
}

TEST_F(NodeTest, CutoffMoveKeptInTheSlot) {
  Position position = load(quietMiddleGame());
  ParentNode parent(position, Engine);
  parent.play(cellAt(7, 8));
  const std::uint16_t ply = childPly(position);
  const Value lowBeta = -20000;  // every move reaches it

  // The first selected move cuts off: the slot keeps no move.
  clearTable();
  EXPECT_EQ(parent.scout(40, ply, lowBeta), lowBeta);
  ASSERT_NE(ownSlot(parent), nullptr);
  EXPECT_EQ(ownSlot(parent)->move, NoMove);
  EXPECT_EQ(ownSlot(parent)->lower, lowBeta);

  // A matching entry too shallow for a cutoff puts its move first; it cuts off and is kept.
  const CellIndex hint = cellAt(10, 10);
  clearTable();
  slotFor(parent.childHash()) = TableEntry{std::uint32_t(parent.childHash() >> 32),
                                           -31000,
                                           31000,
                                           parent.childEval(),
                                           hint,
                                           0,
                                           ScoutNode};
  searchControl.nodes = 0;
  EXPECT_EQ(parent.scout(40, ply, lowBeta), lowBeta);
  EXPECT_EQ(ownSlot(parent)->move, hint);
  EXPECT_NE(slotAfter(parent, hint), nullptr);  // the hint's child is the one searched
  EXPECT_EQ(childSlots(parent).size(), 1u);
}

// Over a range of bounds: a cutoff by the first selected move (the only move searched on a
// clean table) keeps no move; a cutoff by a later move keeps that move.
TEST_F(NodeTest, LaterCutoffMoveIsKept) {
  Position position = load(quietMiddleGame());
  ParentNode parent(position, Engine);
  parent.play(cellAt(7, 8));
  const std::uint16_t ply = childPly(position);
  int laterCutoffs = 0;
  for (int beta = -400; beta <= 400; beta += 8) {
    SCOPED_TRACE(beta);
    clearTable();
    if (parent.scout(40, ply, Value(beta)) != beta) continue;
    const TableEntry* slot = ownSlot(parent);
    ASSERT_NE(slot, nullptr);
    const std::vector<ChildSlot> searched = childSlots(parent);
    if (slot->move == NoMove) {
      EXPECT_EQ(searched.size(), 1u);
    } else {
      ++laterCutoffs;
      EXPECT_GE(searched.size(), 2u);
      EXPECT_NE(slotAfter(parent, slot->move), nullptr);
    }
  }
  EXPECT_GT(laterCutoffs, 0);
}

TEST_F(NodeTest, EveryPickedMoveAsksForItsChildSlotOnceAndInTime) {
  // The picks of a node's moves name the child slots to load: each move whose child reads the
  // table exactly once, when it is picked or before, never a cell outside the range the
  // move-count limit leaves (lowered here after some picks), and none for horizon children.
  // Engine and Opponent nodes of both kinds, from depths with horizon children to deep ones,
  // with and without a table move.
  Position position = load(quietMiddleGame());
  ParentNode node(position, Engine);
  const auto check = [&](auto picker, std::int16_t depth, bool horizonChildren) {
    std::vector<CellIndex> asked;
    int picks = 0;
    for (PickedMove pick = picker.next(); pick.cell != NoMove; pick = picker.next()) {
      ++picks;
      const auto trace = testing::Message() << "depth " << depth << " pick " << picks;
      for (const CellIndex c : pick.slots) {
        ASSERT_EQ(std::count(asked.begin(), asked.end(), c), 0)
            << trace << " cell " << c << " asked twice";
        const auto at =
            std::find(node.moves.cells.begin(), node.moves.cells.begin() + node.moves.pickEnd, c);
        ASSERT_GE(at - node.moves.cells.begin(), node.moves.lastPicked) << trace << " cell " << c;
        ASSERT_LT(at - node.moves.cells.begin(), node.moves.pickEnd) << trace << " cell " << c;
        asked.push_back(c);
      }
      if (horizonChildren) {
        EXPECT_TRUE(pick.slots.empty()) << trace;
      } else {
        EXPECT_EQ(std::count(asked.begin(), asked.end(), pick.cell), 1) << trace;
      }
      if (picks == 6) node.moves.pickEnd = std::uint16_t(node.moves.cursor + 9);
    }
    EXPECT_GT(picks, 10);
  };
  for (const std::int16_t depth : {std::int16_t(30), std::int16_t(40), std::int16_t(80)}) {
    for (const CellIndex tableMove : {NoMove, cellAt(7, 8)}) {
      const std::int16_t childDepth = std::int16_t(depth - PlyDepth);
      restartPicking(node.moves);
      node.moves.pickEnd = node.moves.searchEnd = node.moves.count;
      check(MovePicker<Engine, FullNode>(node.records, NoMove, tableMove, depth, childDepth),
            depth,
            childDepth < HorizonDepth);
      restartPicking(node.moves);
      node.moves.pickEnd = node.moves.searchEnd = node.moves.count;
      check(MovePicker<Engine, ScoutNode>(node.records, NoMove, tableMove, depth, childDepth),
            depth,
            childDepth < HorizonDepth);
      restartPicking(node.moves);
      node.moves.pickEnd = node.moves.searchEnd = node.moves.count;
      check(MovePicker<Opponent, FullNode>(node.records, NoMove, tableMove, depth, childDepth),
            depth,
            false);
    }
  }
}

}  // namespace
}  // namespace vireo::test
