#pragma once
// Helpers shared by the search tests: set positions and lines of stones, a small cleared
// table, and the records a parent node hands to the node below it. Cells, records and
// positions from stone lists come from the position tests' helpers.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "position/evaluation.h"
#include "position/move_list.h"
#include "position/position.h"
#include "protocol/game_record.h"
#include "position/threat_map.h"
#include "search/control.h"
#include "search/node.h"
#include "search/stack.h"
#include "hashing/transposition.h"
#include "../position/board_helpers.h"

namespace vireo::test {

/// A quiet middle-game position: no threes, no fours; the engine wins it.
inline GameRecord quietMiddleGame() {
  return recordWith({{7, 7, Engine},
                     {8, 8, Opponent},
                     {8, 6, Engine},
                     {6, 8, Opponent},
                     {9, 7, Engine},
                     {7, 9, Opponent},
                     {6, 6, Engine},
                     {9, 9, Opponent}});
}

/// Stones of a line: count cells from (x, y) in steps (dx, dy).
inline void addLine(GameRecord& record, int x, int y, int dx, int dy, int count, Player player) {
  for (int i = 0; i < count; ++i) {
    const CellIndex c = cellAt(x + i * dx, y + i * dy);
    record.board[c] = player;
    record.history.push_back(c);
  }
}

/// Every test starts with a small cleared table and a fresh search control (no clock).
class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(resizeTable(std::uint64_t(1) << 22));
    clearTable();
    searchControl = SearchControl{};
  }
};

/// The records of a parent node (built from scratch for a loaded position, in the first
/// entry of a search stack) and the move it plays, ready to call the node below it in the
/// next entry. `parent` is the player who moves at the parent.
struct ParentNode {
  Position& position;
  Player parent;
  std::unique_ptr<SearchStack> stack = makeSearchStack();
  SearchPly& records = stack->plies[0];
  GainTable& engineGain = records.gainsOf(Engine);
  GainTable& opponentGain = records.gainsOf(Opponent);
  ThreatMap& engineThreats = records.copyOf(Engine);
  ThreatMap& opponentThreats = records.copyOf(Opponent);
  MoveList& moves = records.moves;
  Value engineEval;  ///< static evaluation before the move, Engine's view
  CellIndex move = NoMove;

  ParentNode(Position& p, Player mover) : position(p), parent(mover) {
    computeEngineGain(engineGain, position);
    computeOpponentGain(opponentGain, position);
    buildThreatMap(engineThreats, position, Engine);
    buildThreatMap(opponentThreats, position, Opponent);
    records.setThreats(Engine, engineThreats);
    records.setThreats(Opponent, opponentThreats);
    buildMoveList(moves, position);
    records.hash = positionHash(position).hash;
    engineEval = staticEvaluation(position);
  }
  ParentNode(const ParentNode&) = delete;

  /// Pick m and write the parent's stone byte, as a parent does before calling its child.
  void play(CellIndex m) {
    restartPicking(moves);
    ASSERT_TRUE(tryPickMove(moves, m)) << "cell " << m << " is no candidate";
    position.board[m] = parent;
    move = m;
  }
  /// Take the byte back, as the parent does after the child returns.
  void undo() { position.board[move] = Empty; }

  Player child() const { return otherPlayer(parent); }
  /// The child's evaluation, from the child's mover's view.
  Value childEval() const {
    return parent == Engine ? Value(-Value(engineEval + engineGain.gains[move]))
                            : Value(-Value(-engineEval + opponentGain.gains[move]));
  }
  /// The hash of the child's position (the move included).
  std::uint64_t childHash() const {
    return records.hash ^ stoneKey(position.firstPlayer, parent, move);
  }

  /// The child's entry, handed down as a parent does.
  SearchPly* childEntry(std::int16_t depth, std::uint16_t ply) {
    SearchPly& entry = stack->plies[1];
    entry.depth = depth;
    entry.ply = ply;
    entry.eval = childEval();
    entry.hash = records.hash;
    return &entry;
  }
  Value scout(std::int16_t depth, std::uint16_t ply, Value beta) {
    const auto node = parent == Engine ? &opponentScout : &engineScout;
    return node(position, childEntry(depth, ply), beta);
  }
  Value full(std::int16_t depth, std::uint16_t ply, Value alpha, Value beta) {
    const auto node = parent == Engine ? &opponentFull : &engineFull;
    return node(position, childEntry(depth, ply), alpha, beta);
  }
  /// The horizon node after an Engine move.
  Value leaf(std::uint16_t ply, Value alpha, Value beta) {
    return opponentLeaf(position, childEntry(0, ply), alpha, beta);
  }
};

/// The ply number of the root's children for a position.
inline std::uint16_t childPly(const Position& position) {
  return std::uint16_t(position.history.size() + 2);
}

}  // namespace vireo::test
