// Bringing a gain table up to date after one stone: per-code gain changes added to the cells
// of the windows the stone touched, as one sliding sum along each line.
#include "position/evaluation.h"

namespace vireo {
namespace {

inline int weighted(int w, int delta) {
  if constexpr (UnitWindowWeights) return delta;
  return WindowWeight[w] * delta;
}

inline void addTo(std::int16_t* gains, int cell, int delta) { gains[cell] = std::int16_t(gains[cell] + delta); }

// Adds `delta` to the flank cells of window w.
inline void addToFlanks(std::int16_t* gains, int w, int delta) {
  const WindowFlankRow& flanks = WindowFlanks[w];
  for (int k = 0; k < flanks.count(); ++k) addTo(gains, flanks.cells[k], delta);
}

// The codes are read with an offset: 0 normally; in the horizon variant +innerStep for the
// windows containing the stone and +flankStep for those it flanks, the codes they will have.
template <Player Mover, Player Target, int InnerOffset = 0, int FlankOffset = 0>
void applyDeltas(GainTable& table, const Position& position, CellIndex cell) {
  const GainDeltaTables& delta = GainDelta<Mover, Target>;
  const WindowCode* codes = position.windowCodes.data();
  std::int16_t* gains = table.gains.data();

  for (int d = 0; d < DirectionCount; ++d) {
    const WindowRun& run = CellWindowRanges[cell][d];
    const int length = run.end - run.first;
    if (length == 0) continue;
    int change[5];
    for (int i = 0; i < length; ++i) change[i] = weighted(run.first + i, delta.inner[codes[run.first + i] + InnerOffset]);
    // Cell k of the stretch lies in windows first+k-4 .. first+k: the sum takes window k in
    // and lets window k-5 go.
    const int step = DirectionStep[d];
    int sum = 0;
    for (int k = 0, c = run.start; k < length + 4; ++k, c += step) {
      if (k < length) sum += change[k];
      if (k >= 5) sum -= change[k - 5];
      addTo(gains, c, sum);
    }
    if constexpr (StandardRule) {
      for (int w = run.first; w < run.end; ++w)
        if (const int flank = delta.flank[codes[w] + InnerOffset]; flank != 0) addToFlanks(gains, w, weighted(w, flank));
    }
  }

  if constexpr (StandardRule) {
    const FlankWindowRow& row = FlankWindows[cell];
    for (int k = 0; k < row.count(); ++k) {
      const int w = row.windows[k];
      const WindowCode code = WindowCode(codes[w] + FlankOffset);
      if (const int inner = delta.flankedInner[code]; inner != 0) {
        const WindowEntry window = WindowTable[w];
        for (int i = 0, c = window.start; i < 5; ++i, c += window.step) addTo(gains, c, weighted(w, inner));
      }
      if (const int flank = delta.flankedFlank[code]; flank != 0) addToFlanks(gains, w, weighted(w, flank));
    }
  }
}

}  // namespace

void applyGainDeltas(GainTable& table, const Position& position, CellIndex cell, Player mover, Player target) {
  if (mover == Engine) {
    if (target == Engine)
      applyDeltas<Engine, Engine>(table, position, cell);
    else
      applyDeltas<Engine, Opponent>(table, position, cell);
  } else {
    if (target == Engine)
      applyDeltas<Opponent, Engine>(table, position, cell);
    else
      applyDeltas<Opponent, Opponent>(table, position, cell);
  }
}

void applyOpponentGainDeltasHorizon(GainTable& table, const Position& position, CellIndex cell) {
  applyDeltas<Engine, Opponent, innerStep(Engine), flankStep(Engine)>(table, position, cell);
}

}  // namespace vireo
