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
#pragma GCC unroll 2
  for (int k = 0; k < flanks.count(); ++k) addTo(gains, flanks.cells[k], delta);
}

// Standard rule: which flank cells of a window lie on the board (bit 0 the one before its
// first cell, bit 1 the one after its last).
constexpr std::array<std::uint8_t, FlankTableWindows> FlankSides = [] {
  std::array<std::uint8_t, FlankTableWindows> sides{};
  if constexpr (StandardRule) {
    for (int w = 0; w < WindowCount; ++w) {
      const WindowFlankRow& flanks = WindowFlanks[w];
      const int before = WindowTable[w].start - WindowTable[w].step;
      for (int k = 0; k < flanks.count(); ++k) sides[w] |= flanks.cells[k] == before ? 1 : 2;
    }
  }
  return sides;
}();

// The changes of a run of Length windows containing the stone, added along their line.
// Cell k of the stretch (k = 0 .. Length+3) lies in windows first+k-4 .. first+k: one sliding
// sum takes window k in while k < Length and lets window k-5 go from k = 5 on. Under the
// standard rule cell k is also the flank cell before window k+1 and after window k-5; the
// flank cells before the first window and after the last lie outside the stretch and are
// changed only when they are on the board. No other cell is touched.
template <int Length, int InnerOffset>
inline void slide(std::int16_t* gains, const WindowCode* codes, const WindowRun& run, int step,
                  const GainDeltaTables& delta) {
  int change[Length], flank[Length];
  int any = 0;
#pragma GCC unroll 5
  for (int i = 0; i < Length; ++i) {
    const int w = run.first + i;
    const int code = codes[w] + InnerOffset;
    change[i] = weighted(w, delta.inner[code]);
    flank[i] = StandardRule ? weighted(w, delta.flank[code]) : 0;
    any |= change[i] | flank[i];
  }
  if (any == 0) return;
  int sum = 0, c = run.start;
  if constexpr (StandardRule) {
    if (flank[0] != 0 && (FlankSides[run.first] & 1)) addTo(gains, c - step, flank[0]);
  }
#pragma GCC unroll 9
  for (int k = 0; k < Length + 4; ++k, c += step) {
    if (k < Length) sum += change[k];
    if (k >= 5) sum -= change[k - 5];
    int total = sum;
    if constexpr (StandardRule) {
      if (k + 1 < Length) total += flank[k + 1];
      if (k >= 5) total += flank[k - 5];
    }
    addTo(gains, c, total);
  }
  if constexpr (StandardRule) {
    if (flank[Length - 1] != 0 && (FlankSides[run.first + Length - 1] & 2)) addTo(gains, c, flank[Length - 1]);
  }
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
    switch (run.end - run.first) {
      case 0: break;
      case 1: slide<1, InnerOffset>(gains, codes, run, DirectionStep[d], delta); break;
      case 2: slide<2, InnerOffset>(gains, codes, run, DirectionStep[d], delta); break;
      case 3: slide<3, InnerOffset>(gains, codes, run, DirectionStep[d], delta); break;
      case 4: slide<4, InnerOffset>(gains, codes, run, DirectionStep[d], delta); break;
      default: slide<5, InnerOffset>(gains, codes, run, DirectionStep[d], delta); break;
    }
  }

  if constexpr (StandardRule) {
    const FlankWindowRow& row = FlankWindows[cell];
    for (int k = 0; k < row.count(); ++k) {
      const int w = row.windows[k];
      const WindowCode code = WindowCode(codes[w] + FlankOffset);
      if (const int inner = delta.flankedInner[code]; inner != 0) {
        const WindowEntry window = WindowTable[w];
#pragma GCC unroll 5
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
