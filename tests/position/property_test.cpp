// Random search paths: after every stone, everything kept incrementally (codes, move lists
// and their neighbourhoods, both threat maps, both gain tables, the evaluation) equals what
// the position gives from scratch; the maps the search nodes copy where a stone changes them
// equal the maps updated in place; the horizon variants agree as well; and unwinding the
// path restores the codes exactly and leaves the root's list as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "board_helpers.h"
#include "position/evaluation.h"
#include "position/map_updates.h"
#include "position/move_list.h"
#include "threat_checks.h"

namespace vireo::test {
namespace {

// What one search node holds for the stones along its path.
struct Node {
  MoveList moves;
  ThreatMap engineThreats, opponentThreats;
  GainTable engineGains, opponentGains;
  Value eval;  ///< engine's view
};

struct Tally {
  int steps = 0, games = 0, overfullGames = 0, groupsSeen = 0, killedThrees = 0, horizonLinks = 0;
};

// The map kept along the path against the one built for the position and the relation the
// position implies.
void expectSameMap(const ThreatMap& kept, const Position& position, Player player, bool overfull) {
  ASSERT_EQ(mapDifference(kept, position, player, overfull), "");
}

/// Per ply, the records a search node copies its maps into; kept from path to path and game to
/// game, so that each copy goes over the map an earlier path left there.
using PlyCopies = std::array<std::array<ThreatMap, 2>, 41>;

void playGame(std::uint64_t seed, Tally& tally, PlyCopies& copies) {
  RandomGame game(seed);
  // Root: a few random stones, loaded from a record.
  GameRecord record;
  Position position;
  const int rootStones = 1 + game.uniform(std::min(60, CellCount / 4));
  Player player = game.uniform(2) ? Engine : Opponent;
  for (int i = 0; i < rootStones; ++i, player = otherPlayer(player)) {
    const CellIndex c = game.pickEmpty(record.board);
    record.board[c] = player;
    record.history.push_back(c);
  }
  loadPosition(position, record);
  const auto rootCodes = position.windowCodes;

  const int depth = 1 + game.uniform(40);
  std::vector<std::unique_ptr<Node>> nodes;
  nodes.push_back(std::make_unique<Node>());
  Node& root = *nodes[0];
  buildMoveList(root.moves, position);
  const CellBits rootNeighbourhood = root.moves.neighbourhood;
  buildThreatMap(root.engineThreats, position, Engine);
  buildThreatMap(root.opponentThreats, position, Opponent);
  computeEngineGain(root.engineGains, position);
  computeOpponentGain(root.opponentGains, position);
  root.eval = staticEvaluation(position);
  bool overfull = !fitsCapacity(impliedPartners(position, Engine)) ||
                  !fitsCapacity(impliedPartners(position, Opponent));

  std::vector<std::pair<CellIndex, Player>> path;
  for (int ply = 0; ply < depth; ++ply, player = otherPlayer(player)) {
    Node& parent = *nodes.back();
    if (parent.moves.searchEnd <= parent.moves.cursor) break;
    const CellIndex cell =
        parent.moves.cells[parent.moves.cursor +
                           game.uniform(parent.moves.searchEnd - parent.moves.cursor)];
    if (game.uniform(2))
      pickMove(parent.moves, cell);
    else
      ASSERT_TRUE(tryPickMove(parent.moves, cell));
    ASSERT_EQ(lastPickedCell(parent.moves), cell);
    const auto codesBefore = position.windowCodes;
    position.board[cell] = player;

    // The threes of the stone read while it is pending, for either player: the same windows
    // as once it counts (checked after placeStone below).
    const OwnStoneThrees pendingThrees = ownStoneThrees(position, cell, pendingStone(player));

    // Horizon: the engine stone is on the board, the codes do not count it yet.
    ThreatMap horizonThreats = parent.engineThreats;
    GainTable horizonGains = parent.opponentGains;
    if (player == Engine) {
      updateEngineThreatMapHorizon(horizonThreats, position, cell);
      applyOpponentGainDeltasHorizon(horizonGains, position, cell);
      ASSERT_EQ(position.windowCodes, codesBefore);
    }

    // The node of the stone: codes, list, maps and gains brought up to date.
    nodes.push_back(std::make_unique<Node>());
    Node& node = *nodes.back();
    placeStone(position, cell, player);
    path.emplace_back(cell, player);
    const OwnStoneThrees countedThrees = ownStoneThrees(position, cell, countedStone(player));
    ASSERT_EQ(pendingThrees.made, countedThrees.made);
    ASSERT_EQ(pendingThrees.killed, countedThrees.killed);
    childMoveList(parent.moves, node.moves);
    node.engineThreats = parent.engineThreats;
    node.opponentThreats = parent.opponentThreats;
    updateThreatMap(node.engineThreats, position, Engine, cell, player);
    updateThreatMap(node.opponentThreats, position, Opponent, cell, player);
    node.engineGains = parent.engineGains;
    node.opponentGains = parent.opponentGains;
    applyGainDeltas(node.engineGains, position, cell, player, Engine);
    applyGainDeltas(node.opponentGains, position, cell, player, Opponent);
    node.eval = player == Engine ? Value(parent.eval + parent.engineGains.gains[cell])
                                 : Value(parent.eval - parent.opponentGains.gains[cell]);

    SCOPED_TRACE(testing::Message() << "seed " << seed << " ply " << ply << " cell " << cell
                                    << " player " << int(player));
    // As the search node updates its maps: each copied into this ply's record (which an earlier
    // path or game left holding another map) only where the stone changes it; the result is
    // the updated map entry for entry.
    const bool engineStone = player == Engine;
    const ThreatMap& ownMap =
        withOwnStone(copies[ply][0],
                     engineStone ? parent.engineThreats : parent.opponentThreats,
                     position,
                     player,
                     cell);
    const ThreatMap& otherMap = withoutCell(
        copies[ply][1], engineStone ? parent.opponentThreats : parent.engineThreats, cell);
    ASSERT_NO_FATAL_FAILURE(
        expectSameRecord(ownMap, engineStone ? node.engineThreats : node.opponentThreats));
    ASSERT_NO_FATAL_FAILURE(
        expectSameRecord(otherMap, engineStone ? node.opponentThreats : node.engineThreats));
    ++tally.steps;
    ASSERT_EQ(position.windowCodes, freshCodes(position));
    ASSERT_EQ(candidateDifference(position, node.moves), "");
    ASSERT_EQ(node.eval, staticEvaluation(position));

    const PartnerSets engineImplied = impliedPartners(position, Engine);
    const PartnerSets opponentImplied = impliedPartners(position, Opponent);
    overfull = overfull || !fitsCapacity(engineImplied) || !fitsCapacity(opponentImplied);
    ASSERT_NO_FATAL_FAILURE(expectSameMap(node.engineThreats, position, Engine, overfull));
    ASSERT_NO_FATAL_FAILURE(expectSameMap(node.opponentThreats, position, Opponent, overfull));
    ASSERT_EQ(gainDifference(position, node.engineGains, Engine), "");
    ASSERT_EQ(gainDifference(position, node.opponentGains, Opponent), "");
    if (player == Engine) {
      ASSERT_NO_FATAL_FAILURE(expectSameMap(horizonThreats, position, Engine, overfull));
      ASSERT_EQ(gainDifference(position, horizonGains, Opponent), "");
      if (partnerSets(horizonThreats) != partnerSets(parent.engineThreats)) ++tally.horizonLinks;
    }

    tally.groupsSeen += node.engineThreats.groupCount + node.opponentThreats.groupCount;
    for (int w = 0; w < WindowCount; ++w)
      if (position.windowCodes[w] != codesBefore[w] &&
          codeIn(position.windowCodes[w], EngineKilledThrees | OpponentKilledThrees))
        ++tally.killedThrees;
  }

  // Unwind as the search does: each node lifts its stone.
  while (!path.empty()) {
    const auto [cell, stonePlayer] = path.back();
    path.pop_back();
    liftStone(position, cell, stonePlayer);
    position.board[cell] = Empty;
    nodes.pop_back();
    ASSERT_EQ(position.windowCodes, freshCodes(position));
  }
  EXPECT_EQ(position.windowCodes, rootCodes);
  EXPECT_EQ(root.moves.neighbourhood, rootNeighbourhood);
  ++tally.games;
  tally.overfullGames += overfull;
}

TEST(RandomSearchPaths, IncrementalStateEqualsRecomputed) {
  Tally tally;
  const auto copies = std::make_unique<PlyCopies>();
  for (std::uint64_t seed = 1; seed <= 400; ++seed) {
    ASSERT_NO_FATAL_FAILURE(playGame(seed, tally, *copies));
  }
  RecordProperty("steps", tally.steps);
  std::printf(
      "games %d, steps %d, overfull games %d, groups seen %d, killed threes %d, horizon link changes %d\n",
      tally.games,
      tally.steps,
      tally.overfullGames,
      tally.groupsSeen,
      tally.killedThrees,
      tally.horizonLinks);
  // The games reach the cases that matter: double-four groups, horizon links and, under the
  // standard rule, threes killed by an own stone on their flank.
  EXPECT_GT(tally.groupsSeen, 0);
  EXPECT_GT(tally.horizonLinks, 0);
  if constexpr (StandardRule) {
    EXPECT_GT(tally.killedThrees, 0);
  }
}

}  // namespace
}  // namespace vireo::test
