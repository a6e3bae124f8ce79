// The per-node records are plain fixed-size data, and one search step's model work (copies,
// a child list, a stone, both maps and both gain tables) allocates nothing.
#include <gtest/gtest.h>

#include <type_traits>

#include "board_helpers.h"
#include "position/evaluation.h"
#include "position/move_list.h"
#include "position/threat_map.h"
#include "tests/allocation_counter.h"

namespace vireo::test {
namespace {

TEST(Records, SizesFollowTheBoard) {
  EXPECT_EQ(sizeof(PartnerGroup), 20u);
  EXPECT_EQ(sizeof(ThreatMap), N == 20 ? 1264u : 888u);
  EXPECT_EQ(sizeof(GainTable), 2u * CellCount);
  EXPECT_EQ(sizeof(MoveList), N == 20 ? 880u : 504u);
  EXPECT_EQ(sizeof(EmptyCells), 12u);
  EXPECT_EQ(sizeof(WindowEntry), 4u);
  EXPECT_EQ(sizeof(CellWindowRanges[0]), 24u);
  EXPECT_EQ(sizeof(NeighbourRow), 50u);
  EXPECT_EQ(sizeof(Position::windowCodes), 2u * WindowCount);
  static_assert(std::is_trivially_copyable_v<ThreatMap> &&
                std::is_trivially_copyable_v<GainTable> && std::is_trivially_copyable_v<MoveList> &&
                std::is_trivially_copyable_v<EmptyCells>);
}

TEST(Records, SearchStepAllocatesNothing) {
  Position position = positionWith(
      {{5, 5, Engine}, {6, 5, Engine}, {7, 5, Engine}, {6, 6, Opponent}, {7, 7, Opponent}});
  MoveList root;
  buildMoveList(root, position);
  ThreatMap engineThreats, opponentThreats;
  buildThreatMap(engineThreats, position, Engine);
  buildThreatMap(opponentThreats, position, Opponent);
  GainTable engineGains, opponentGains;
  computeEngineGain(engineGains, position);
  computeOpponentGain(opponentGains, position);

  const std::size_t before = heapAllocations();
  const CellIndex cell = cellAt(8, 5);
  ASSERT_TRUE(tryPickMove(root, cell));
  position.board[cell] = Engine;
  {
    const PlacedStone placed(position, cell, Engine);
    MoveList child;
    childMoveList(root, child);
    ThreatMap engineCopy = engineThreats, opponentCopy = opponentThreats;
    updateThreatMap(engineCopy, position, Engine, cell, Engine);
    updateThreatMap(opponentCopy, position, Opponent, cell, Engine);
    GainTable engineGainCopy = engineGains, opponentGainCopy = opponentGains;
    applyGainDeltas(engineGainCopy, position, cell, Engine, Engine);
    applyGainDeltas(opponentGainCopy, position, cell, Engine, Opponent);
    EXPECT_GT(staticEvaluation(position), 0);
  }
  ThreatMap horizon = engineThreats;
  updateEngineThreatMapHorizon(horizon, position, cell);
  GainTable horizonGains = opponentGains;
  applyOpponentGainDeltasHorizon(horizonGains, position, cell);
  position.board[cell] = Empty;
  EXPECT_EQ(heapAllocations(), before);
}

}  // namespace
}  // namespace vireo::test
