// The per-node records are plain fixed-size data, and one search step's model work (copies,
// a child list, a stone, both maps and both gain tables) allocates nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

#include "board_helpers.h"
#include "position/evaluation.h"
#include "position/move_list.h"
#include "position/record_copy.h"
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

// The search's copies against plain assignment, the reference: every byte of a gain table, and
// of a threat map everything but the group slots past groupCount, which copyThreatMap leaves.
TEST(Records, CopiesMatchAssignment) {
  GainTable gains, gainCopy;
  for (int c = 0; c < CellCount; ++c) gains.gains[c] = std::int16_t(c * 37 - 5000);
  gainCopy.gains.fill(-1);
  copyGainTable(gainCopy, gains);
  EXPECT_EQ(gainCopy.gains, gains.gains);

  for (const int groups : {0, 3, MaxGroups}) {
    ThreatMap map, mapCopy;
    clearThreatMap(map);
    for (int c = 0; c < CellCount; c += 7) {
      map.partner[c] = PartnerEntry(CellCount - 1 - c);
      addCell(map.linked, c);
    }
    map.partner[CellCount - 1] = groupEntry(0);
    for (int g = 0; g < groups; ++g)
      map.groups[g] = {{CellIndex(g), CellIndex(g + 1)}, 2, CellIndex(g)};
    map.groupCount = std::uint16_t(groups);
    std::memset(&mapCopy, 0x5a, sizeof mapCopy);
    copyThreatMap(mapCopy, map);
    EXPECT_EQ(mapCopy.linked, map.linked);
    EXPECT_EQ(mapCopy.partner, map.partner);
    EXPECT_EQ(mapCopy.groupCount, map.groupCount);
    for (int g = 0; g < groups; ++g) {
      EXPECT_EQ(mapCopy.groups[g].members, map.groups[g].members);
      EXPECT_EQ(mapCopy.groups[g].count, map.groups[g].count);
      EXPECT_EQ(mapCopy.groups[g].owner, map.groups[g].owner);
    }
  }
}

}  // namespace
}  // namespace vireo::test
