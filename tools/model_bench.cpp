// Times the position model's share of one search step: derive the child move list, place the
// stone, copy and update both players' threat maps and gain tables, then undo what a node
// undoes (lift the stone, release the list). Also the horizon node's share of an engine move.
#include <benchmark/benchmark.h>

#include <random>

#include "position/evaluation.h"
#include "protocol/game_record.h"
#include "position/move_list.h"
#include "position/threat_map.h"

namespace vireo {
namespace {

// A middle-game position: stones played near each other from the centre, fixed seed.
Position middleGame(int stones) {
  GameRecord record;
  std::mt19937_64 rng(20240613);
  CellIndex last = centreCell;
  for (int i = 0; i < stones; ++i) {
    CellIndex cell = last;
    while (record.board[cell] != Empty) {
      const int x = last % BoardSize + int(rng() % 5) - 2, y = last / BoardSize + int(rng() % 5) - 2;
      if (x >= 0 && x < BoardSize && y >= 0 && y < BoardSize) cell = CellIndex(y * BoardSize + x);
    }
    record.board[cell] = i % 2 ? Opponent : Engine;
    record.history.push_back(cell);
    last = cell;
  }
  Position position;
  loadPosition(position, record);
  return position;
}

// The records a root holds.
struct Root {
  explicit Root(int stones) : position(middleGame(stones)) {
    buildMoveList(moves, position);
    buildThreatMap(engineThreats, position, Engine);
    buildThreatMap(opponentThreats, position, Opponent);
    computeEngineGain(engineGains, position);
    computeOpponentGain(opponentGains, position);
  }
  // The next candidate, round and round the list.
  CellIndex next() {
    if (remainingMoves(moves) == 0) restartPicking(moves);
    return nextMove(moves);
  }
  Position position;
  MoveList moves;
  ThreatMap engineThreats, opponentThreats;
  GainTable engineGains, opponentGains;
};

void searchStep(benchmark::State& state) {
  Root root(int(state.range(0)));
  const Player mover = state.range(1) ? Opponent : Engine;
  for (auto _ : state) {
    const CellIndex cell = root.next();
    root.position.board[cell] = mover;
    {
      MoveList child;
      childMoveList(root.moves, child);
      const PlacedStone placed(root.position, cell, mover);
      ThreatMap engineThreats = root.engineThreats, opponentThreats = root.opponentThreats;
      updateThreatMap(engineThreats, root.position, Engine, cell, mover);
      updateThreatMap(opponentThreats, root.position, Opponent, cell, mover);
      GainTable engineGains = root.engineGains, opponentGains = root.opponentGains;
      applyGainDeltas(engineGains, root.position, cell, mover, Engine);
      applyGainDeltas(opponentGains, root.position, cell, mover, Opponent);
      benchmark::DoNotOptimize(child);
      benchmark::DoNotOptimize(engineThreats);
      benchmark::DoNotOptimize(opponentThreats);
      benchmark::DoNotOptimize(engineGains);
      benchmark::DoNotOptimize(opponentGains);
    }
    root.position.board[cell] = Empty;
  }
  state.counters["candidates"] = root.moves.count;
}
BENCHMARK(searchStep)->ArgNames({"stones", "opponent"})->ArgsProduct({{10, 40}, {0, 1}});

// The horizon node after an engine move: child list, both maps and the opponent's gains,
// with the stone on the board but not in the codes.
void horizonStep(benchmark::State& state) {
  Root root(int(state.range(0)));
  for (auto _ : state) {
    const CellIndex cell = root.next();
    root.position.board[cell] = Engine;
    MoveList child;
    childMoveList(root.moves, child);
    ThreatMap engineThreats = root.engineThreats, opponentThreats = root.opponentThreats;
    updateEngineThreatMapHorizon(engineThreats, root.position, cell);
    unlinkCell(opponentThreats, cell);
    GainTable opponentGains = root.opponentGains;
    applyOpponentGainDeltasHorizon(opponentGains, root.position, cell);
    benchmark::DoNotOptimize(child);
    benchmark::DoNotOptimize(engineThreats);
    benchmark::DoNotOptimize(opponentThreats);
    benchmark::DoNotOptimize(opponentGains);
    root.position.board[cell] = Empty;
  }
}
BENCHMARK(horizonStep)->ArgName("stones")->Arg(40);

}  // namespace
}  // namespace vireo

BENCHMARK_MAIN();
