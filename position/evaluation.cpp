// The static evaluation and the gain tables computed from scratch.
#include "position/evaluation.h"

namespace vireo {
namespace {

// Weighted value or gain, in 16-bit arithmetic.
inline int weighted(int w, int value) {
  if constexpr (UnitWindowWeights) return value;
  return WindowWeight[w] * value;
}

template <Player P>
void computeGain(GainTable& table, const Position& position) {
  const WindowCode* codes = position.windowCodes.data();
  const WindowGainTables& gain = WindowGains<P>;
  for (int c = 0; c < CellCount; ++c) {
    int sum = 0;
    for (const WindowRun& run : CellWindowRanges[c])
      for (int w = run.first; w < run.end; ++w) sum += weighted(w, gain.inner[codes[w]]);
    table.gains[c] = std::int16_t(sum);
  }
  if constexpr (StandardRule) {
    for (int c = 0; c < CellCount; ++c) {
      const FlankWindowRow& row = FlankWindows[c];
      int sum = table.gains[c];
      for (int k = 0; k < row.count(); ++k)
        sum += weighted(row.windows[k], gain.flank[codes[row.windows[k]]]);
      table.gains[c] = std::int16_t(sum);
    }
  }
}

// Window values by code.
constexpr std::array<Value, CodeLimit> WindowValues = [] {
  std::array<Value, CodeLimit> values{};
  for (int code = 0; code < CodeLimit; ++code) values[code] = windowValue(WindowCode(code));
  return values;
}();

}  // namespace

Value staticEvaluation(const Position& position) {
  // The int sum equals the 16-bit wrapping sum modulo 2^16.
  int sum = 0;
  for (int w = 0; w < WindowCount; ++w) sum += weighted(w, WindowValues[position.windowCodes[w]]);
  return Value(sum);
}

void computeEngineGain(GainTable& table, const Position& position) {
  computeGain<Engine>(table, position);
}

void computeOpponentGain(GainTable& table, const Position& position) {
  computeGain<Opponent>(table, position);
}

}  // namespace vireo
