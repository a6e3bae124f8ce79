// Bringing a gain table up to date after one stone: per-code gain changes added to the cells
// of the windows the stone touched, as one sliding sum along each line.
#include <array>
#include <cstddef>
#include <utility>

#include "position/evaluation.h"
#include "position/simd.h"

namespace vireo {
namespace {

inline void addTo(std::int16_t* gains, int cell, int delta) {
  gains[cell] = std::int16_t(gains[cell] + delta);
}

// Per cell and direction, the line through the cell: the run of windows containing it (its
// first window, the first cell of that window, the number of windows) and, under the
// standard rule, the windows the cell flanks there. Cell p of a line (0 the line's first
// cell) flanks the window ending just before it (cells p-5 .. p-1: window first-1) when
// p >= 5, and the window starting just after it (cells p+1 .. p+5: window first+length) when
// that window fits in the line. These are also exactly the cases in which the run's own
// outer flank cells, p-5 before its first window and p+5 after its last, lie on the board.
// BeforeOuter and AfterOuter: the far flank cells of the two flanked windows, p-6 and p+6,
// lie on the board. Beside a flanked window the cell's place in its run is known: the run
// ends on the cell when one is flanked before it (cell 4 of the run), and its last window
// starts on the cell when one is flanked after it (cell L-1 of a run of L windows). `place`:
// the cell's own place in its run, in steps from the run's first cell (4 unless the line
// begins fewer than four steps before the cell). `before` and `after`: the flanked windows,
// or the run's first window where there is none. The masks, all bits (-1) when their side
// bit is set and none (0) when not, let the updates pass over a missing side without a
// test: a code read in a missing window's stead is masked to 0, a change for a cell off the
// board to 0 and its place to the run's first cell.
enum LineSides : std::uint8_t { Before = 1, After = 2, BeforeOuter = 4, AfterOuter = 8 };

struct LineRun {
  std::uint16_t first;
  std::int16_t start;
  std::uint8_t length;
  std::uint8_t sides;
  std::uint8_t place;
  std::uint8_t unused;
  std::uint16_t before, after;
  std::int8_t beforeMask, afterMask, beforeOuterMask, afterOuterMask;
};

constexpr std::array<std::array<LineRun, DirectionCount>, CellCount> makeLineRuns() {
  std::array<std::array<LineRun, DirectionCount>, CellCount> runs{};
  for (int cell = 0; cell < CellCount; ++cell) {
    int flanked = 0;
    for (int d = 0; d < DirectionCount; ++d) {
      const WindowRun& run = CellWindowRanges[cell][d];
      LineRun& line = runs[cell][d];
      line = {run.first,
              std::int16_t(run.end == run.first ? 0 : run.start),
              std::uint8_t(run.end - run.first),
              0,
              0,
              0,
              run.first,
              run.first,
              0,
              0,
              0,
              0};
      if (run.end != run.first) {
        line.place = std::uint8_t((cell - run.start) / DirectionStep[d]);
        if (line.place > 4 || run.start + line.place * DirectionStep[d] != cell)
          throw "the cell is not in its run";
      }
      if (!StandardRule || run.end == run.first) continue;
      const FlankWindowRow& row = FlankWindows[cell];
      for (int k = 0; k < row.count(); ++k) {
        const int w = row.windows[k];
        if (windowDirection(WindowIndex(w)) != d) continue;
        const WindowFlankRow& flanks = WindowFlanks[w];
        if (w == run.first - 1 && WindowTable[w].start + 5 * DirectionStep[d] == cell) {
          line.sides |= Before;
          if (flanks.count() == 2) line.sides |= BeforeOuter;
        } else if (w == run.end && WindowTable[w].start - DirectionStep[d] == cell) {
          line.sides |= After;
          if (flanks.count() == 2) line.sides |= AfterOuter;
        } else {
          throw "a flanked window is not next to the run";
        }
        ++flanked;
      }
      const WindowFlankRow& firstFlanks = WindowFlanks[run.first];
      const WindowFlankRow& lastFlanks = WindowFlanks[run.end - 1];
      const bool firstHasBefore =
          firstFlanks.count() > 0 && firstFlanks.cells[0] == run.start - DirectionStep[d];
      const bool lastHasAfter =
          lastFlanks.count() > 0 && lastFlanks.cells[lastFlanks.count() - 1] ==
                                        WindowTable[run.end - 1].start + 5 * DirectionStep[d];
      if (firstHasBefore != bool(line.sides & Before) || lastHasAfter != bool(line.sides & After))
        throw "outer flank cells and flanked windows disagree";
      if (line.sides & Before) line.before = std::uint16_t(run.first - 1), line.beforeMask = -1;
      if (line.sides & After) line.after = run.end, line.afterMask = -1;
      if (line.sides & BeforeOuter) line.beforeOuterMask = -1;
      if (line.sides & AfterOuter) line.afterOuterMask = -1;
      if ((line.sides & Before) && run.start + 4 * DirectionStep[d] != cell)
        throw "a flanked window before the cell, yet the run does not end on it";
      if ((line.sides & After) && run.start + (run.end - run.first - 1) * DirectionStep[d] != cell)
        throw "a flanked window after the cell, yet the run's last window does not start on it";
    }
    if (StandardRule && flanked != FlankWindows[cell].count())
      throw "a flanked window lies in no line";
  }
  return runs;
}

constexpr std::array<std::array<LineRun, DirectionCount>, CellCount> LineRuns = makeLineRuns();

// The two changes a code makes, side by side: to the cells of a window and to its flank
// cells; for the windows containing the stone (inner, flank) and for those it flanks
// (flankedInner, flankedFlank). Code 0 (no stone in or beside the window) changes nothing
// when flanked: a side of a line without a flanked window reads it.
struct DeltaPair {
  std::int16_t cells, flanks;
};
struct PairedDeltaTables {
  std::array<DeltaPair, CodeLimit> inner, flanked;
};
template <Player Mover, Player Target>
constexpr PairedDeltaTables makePairedDeltas() {
  const GainDeltaTables& delta = GainDelta<Mover, Target>;
  PairedDeltaTables tables{};
  for (int code = 0; code < CodeLimit; ++code) {
    tables.inner[code] = {delta.inner[code], delta.flank[code]};
    tables.flanked[code] = {delta.flankedInner[code], delta.flankedFlank[code]};
  }
  if (tables.flanked[0].cells != 0 || tables.flanked[0].flanks != 0)
    throw "a flanked empty window changes gains";
  return tables;
}
template <Player Mover, Player Target>
[[maybe_unused]] inline constexpr PairedDeltaTables PairedDelta = makePairedDeltas<Mover, Target>();

// The pairs of two targets side by side: one eight-byte read per window for both.
struct alignas(8) DeltaQuad {
  DeltaPair first, second;
};
struct QuadDeltaTables {
  std::array<DeltaQuad, CodeLimit> inner, flanked;
};
template <Player Mover, Player First, Player Second>
constexpr QuadDeltaTables makeQuadDeltas() {
  QuadDeltaTables tables{};
  for (int code = 0; code < CodeLimit; ++code) {
    tables.inner[code] = {PairedDelta<Mover, First>.inner[code],
                          PairedDelta<Mover, Second>.inner[code]};
    tables.flanked[code] = {PairedDelta<Mover, First>.flanked[code],
                            PairedDelta<Mover, Second>.flanked[code]};
  }
  return tables;
}
template <Player Mover, Player First, Player Second>
[[maybe_unused]] inline constexpr QuadDeltaTables QuadDelta =
    makeQuadDeltas<Mover, First, Second>();

// Whether any code changes the flank cells of the windows a stone flanks (never for a stone
// of one player and the gains of the other).
template <Player Mover, Player Target>
constexpr bool changesFlankedFlanks() {
  for (const std::int16_t d : GainDelta<Mover, Target>.flankedFlank)
    if (d != 0) return true;
  return false;
}

// The gain tables one pass brings up to date: one per target player, in the targets' order,
// each a different table.
template <Player... Targets>
using TargetGains = std::array<std::int16_t*, sizeof...(Targets)>;

// body.template operator()<I, Target>() for each target in turn, I its place in the list.
template <Player... Targets, typename Body>
inline void forEachTarget(Body&& body) {
  const auto eachTarget = [&]<std::size_t... I>(std::index_sequence<I...>) {
    (body.template operator()<I, Targets>(), ...);
  };
  eachTarget(std::make_index_sequence<sizeof...(Targets)>{});
}

// The changes along one line, for a run of L windows containing the stone, as sums over
// 16-bit lanes (the gains wrap in 16 bits, so lane sums are exact). Lanes of x hold the
// changes to the cells of consecutive windows of the line: lane 0 the window the stone
// flanks before it, lanes 1 .. L the run, lane L+1 the window the stone flanks after it (0
// for a window that does not exist, and the lanes above). The same lanes of f hold the
// changes to the flank cells of those windows. Cell m of the line (m = 0 the run's first cell)
// lies in the windows of lanes m-3 .. m+1, flanks the windows of lanes m+2 and m-4, and so
// gets the sum of x over lanes m-3 .. m+1 plus f in lanes m+2 and m-4: lane m+1 of v below
// for m = -1 .. 6; for m = 7, 8 and 9 (past the last lane of v) the partial sums z, y and x:
// lane 7 of z (x over lanes 4 .. 7), lane 6 of y (x over lanes 5 .. 6) and lane 6 of x (the
// lanes of x above L+1 hold 0), plus f in lanes 3, 4 and 5.
// The cells written are the run's cells, m = 0 .. L+3, and the cells m = -1 and m = L+4
// when the flanked windows exist (then they lie on the board). The flank changes of the
// flanked windows go to the stone's own cell (m = 4, or L-1 when only a window after it is
// flanked) and to the far cells m = -2 and m = L+5 when on the board. No other cell is
// touched. Step is the line's step.
// The codes and the run's sides are read once, whatever the number of targets; each
// target's lanes are formed from them with its own delta tables and added to its own table.
// Inlined by force, as applyLine: with two targets the compiler would leave the five-window
// runs as calls. These two, slideShortRun out of line and the four-threat search's and the
// horizon node's forced inlining were measured together: without them, 2.3% / 0.5% more
// search instructions (15x15 / 20x20).
template <int L, int Step, StoneCodes Stone, Player... Targets>
[[gnu::always_inline]] inline void slideRun(TargetGains<Targets...> tables, const WindowCode* codes,
                                            const LineRun& run) {
  constexpr Player Mover = Stone.player;
  constexpr int InnerOffset = Stone.throughShift(), FlankOffset = Stone.flankedShift();
  constexpr int s = Step;
  const WindowCode* w = codes + run.first;
  std::array<int, L> code;
  for (int t = 0; t < L; ++t) code[t] = w[t];
  // g: a target's gains from the run's first cell on.
  const auto add = [=](std::int16_t* g, int m, int delta) { addTo(g, m * s, delta); };
  if constexpr (!StandardRule && L == 5 && Step != 1) {
    // Freestyle, cells one step apart: plain sums take fewer steps than lanes.
    forEachTarget<Targets...>([&]<std::size_t I, Player Target>() {
      const std::int16_t* inner = GainDelta<Mover, Target>.inner.data() + InnerOffset;
      std::int16_t* g = tables[I] + run.start;
      const int a0 = inner[code[0]], a1 = inner[code[1]], a2 = inner[code[2]], a3 = inner[code[3]],
                a4 = inner[code[4]];
      const int p1 = a0 + a1, p2 = p1 + a2, p3 = p2 + a3;
      const int s3 = a3 + a4, s2 = s3 + a2, s1 = s2 + a1;
      add(g, 0, a0);
      add(g, 1, p1);
      add(g, 2, p2);
      add(g, 3, p3);
      add(g, 4, p3 + a4);
      add(g, 5, s1);
      add(g, 6, s2);
      add(g, 7, s3);
      add(g, 8, a4);
    });
    return;
  }
  // Per target: lanes x (window cells) and f (flank cells).
  struct LineLanes {
    Lanes x, f;
  };
  std::array<LineLanes, sizeof...(Targets)> lanes;
  if constexpr (!StandardRule) {
    forEachTarget<Targets...>([&]<std::size_t I, Player Target>() {
      const std::int16_t* inner = GainDelta<Mover, Target>.inner.data() + InnerOffset;
      lanes[I] = {insertLanes<L, 1>(zeroLanes(), [&](int t) { return inner[code[t]]; }),
                  zeroLanes()};
    });
  } else {
    // The flanked windows' flank changes in lanes 0 and L+1 of f reach the stone through the
    // sums below like any flank change; only the far cells m = -2 and m = L+5 are written
    // apart. On a side without a flanked window the code is masked to 0, which changes
    // nothing: no test, no lost prediction on the sides of a run.
    const unsigned before = unsigned((codes[run.before] + FlankOffset) & run.beforeMask);
    const unsigned after = unsigned((codes[run.after] + FlankOffset) & run.afterMask);
    if constexpr (sizeof...(Targets) == 2) {
      const QuadDeltaTables& delta = QuadDelta<Mover, Targets...>;
      Lanes rows[8];
      rows[0] = loadLowLanes(&delta.flanked[before]);
      for (int t = 0; t < L; ++t) rows[t + 1] = loadLowLanes(&delta.inner[code[t] + InnerOffset]);
      rows[L + 1] = loadLowLanes(&delta.flanked[after]);
      for (int t = L + 2; t < 8; ++t) rows[t] = zeroLanes();
      Lanes columns[4];
      transposeFours(rows, columns);
      lanes[0] = {columns[0], columns[1]};
      lanes[1] = {columns[2], columns[3]};
    } else {
      forEachTarget<Targets...>([&]<std::size_t I, Player Target>() {
        const PairedDeltaTables& delta = PairedDelta<Mover, Target>;
        const DeltaPair* inner = delta.inner.data() + InnerOffset;
        Lanes x = insertLane<L + 1>(insertLane<0>(zeroLanes(), delta.flanked[before].cells),
                                    delta.flanked[after].cells);
        Lanes f = zeroLanes();
        if constexpr (changesFlankedFlanks<Mover, Target>())
          f = insertLane<L + 1>(insertLane<0>(f, delta.flanked[before].flanks),
                                delta.flanked[after].flanks);
        const auto insertInner = [&]<int... T>(std::integer_sequence<int, T...>) {
          ((x = insertLane<T + 1>(x, inner[code[T]].cells),
            f = insertLane<T + 1>(f, inner[code[T]].flanks)),
           ...);
        };
        insertInner(std::make_integer_sequence<int, L>{});
        lanes[I] = {x, f};
      });
    }
  }
  forEachTarget<Targets...>([&]<std::size_t I, Player Target>() {
    std::int16_t* g = tables[I] + run.start;
    const Lanes x = lanes[I].x, f = lanes[I].f;
    // Sums over lanes j-1 .. j, j-3 .. j and j-4 .. j.
    const Lanes y = addLanes(x, lanesUp<1>(x));
    const Lanes z = addLanes(y, lanesUp<2>(y));
    Lanes v = addLanes(z, lanesUp<4>(x));
    if constexpr (StandardRule) v = addLanes(v, addLanes(lanesDown<1>(f), lanesUp<5>(f)));
    // Cells 7, 8 and 9.
    const auto tail = [&](int m) {
      const int flank = StandardRule ? m == 7   ? laneAt<3>(f)
                                       : m == 8 ? laneAt<4>(f)
                                                : laneAt<5>(f)
                                     : 0;
      return (m == 7 ? laneAt<7>(z) : m == 8 ? laneAt<6>(y) : laneAt<6>(x)) + flank;
    };
    if constexpr (Step == 1 && L >= 4) {
      // Cells 0 .. 7 are consecutive and the run's: one vector addition.
      storeLanes(g, addLanes(loadLanes(g), lanesDown<1>(v)));
      add(g, 7, tail(7));
    } else {
      const auto addEach = [&]<int... M>(std::integer_sequence<int, M...>) {
        (add(g, M, laneAt<M + 1>(v)), ...);
      };
      addEach(std::make_integer_sequence<int, (L + 4 < 7 ? L + 4 : 7)>{});
      if constexpr (L + 3 >= 7) add(g, 7, tail(7));
    }
    if constexpr (L + 3 >= 8) add(g, 8, tail(8));
    if constexpr (StandardRule) {
      // The cells beside the run, each on the board or not by its mask (written after the
      // run's cells: a narrow write before the wide read of the same cells would stall it).
      const auto addBeside = [&](int m, int delta, int mask) {
        addTo(g, (m * s) & mask, delta & mask);
      };
      addBeside(-1, laneAt<0>(v), run.beforeMask);
      addBeside(L + 4, L + 4 <= 6 ? laneAt<(L + 5) % 8>(v) : tail(L + 4), run.afterMask);
      if constexpr (changesFlankedFlanks<Mover, Target>()) {
        addBeside(-2, laneAt<0>(f), run.beforeOuterMask);
        addBeside(L + 5, laneAt<L + 1>(f), run.afterOuterMask);
      }
    }
  });
}

// Runs shorter than five windows: lines near the edges. Out of line, so that applyLine
// inlines the five-window runs alone (see slideRun for the figure).
template <int D, StoneCodes Stone, Player... Targets>
[[gnu::noinline]] void slideShortRun(TargetGains<Targets...> tables, const WindowCode* codes,
                                     const LineRun& run) {
  constexpr int Step = DirectionStep[D];
  switch (run.length) {
    case 1:
      slideRun<1, Step, Stone, Targets...>(tables, codes, run);
      break;
    case 2:
      slideRun<2, Step, Stone, Targets...>(tables, codes, run);
      break;
    case 3:
      slideRun<3, Step, Stone, Targets...>(tables, codes, run);
      break;
    case 4:
      slideRun<4, Step, Stone, Targets...>(tables, codes, run);
      break;
    default:
      break;
  }
}

template <int D, StoneCodes Stone, Player... Targets>
[[gnu::always_inline]] inline void applyLine(TargetGains<Targets...> tables,
                                             const WindowCode* codes, const LineRun& run) {
  if (run.length == 5)
    slideRun<5, DirectionStep[D], Stone, Targets...>(tables, codes, run);
  else
    slideShortRun<D, Stone, Targets...>(tables, codes, run);
}

// The changes of a stone on `cell`, its windows read as `Stone` says (the codes they have, or
// will have once a pending stone counts). The sliding sums add one change per window to
// every cell it reaches: they hold for windows of weight 1 only.
template <StoneCodes Stone, Player... Targets>
void applyDeltas(TargetGains<Targets...> tables, const Position& position, CellIndex cell) {
  static_assert(UnitWindowWeights,
                "the sliding sums of the gain changes give every window weight 1");
  const WindowCode* codes = position.windowCodes.data();
  const std::array<LineRun, DirectionCount>& runs = LineRuns[cell];
  applyLine<0, Stone, Targets...>(tables, codes, runs[0]);
  applyLine<1, Stone, Targets...>(tables, codes, runs[1]);
  applyLine<2, Stone, Targets...>(tables, codes, runs[2]);
  applyLine<3, Stone, Targets...>(tables, codes, runs[3]);
}

// What the full pass adds to one cell's gain: only the line of the stone that holds the cell
// reaches it (every line, for the stone's own cell). The horizon node's forced block reads its
// one gain so. The line's changes come from the same sliding sums as the full pass's, slid
// into a short array instead of the table, with the line's cells one step apart: entry 2 + m
// for the cell m steps from the run's first cell, m = -2 .. L+5 (see slideRun). Instead of a
// copy of the table and the whole pass: 1.3% / 2.2% fewer search instructions (20x20 / 15x15)
// when measured. A second encoding, a sum over the windows written apart for the one cell,
// took 0.08% / 0.21% fewer; one encoding of a stone's change is worth that.
template <StoneCodes Stone, Player Target>
int deltaAt(const Position& position, CellIndex cell, CellIndex target) {
  const WindowCode* codes = position.windowCodes.data();
  const std::array<LineRun, DirectionCount>& runs = LineRuns[cell];
  constexpr int LineEntries = 16;
  // The changes along line d to the cell k steps from the stone (0 past their reach).
  const auto along = [&](int d, int k) {
    const LineRun& run = runs[d];
    const int at = 2 + run.place + k;
    if (run.length == 0 || at < 0 || at >= LineEntries) return 0;
    alignas(16) std::array<std::int16_t, LineEntries> line{};
    LineRun onLine = run;
    onLine.start = 2;
    const TargetGains<Target> into{line.data()};
    switch (run.length) {
      case 1:
        slideRun<1, 1, Stone, Target>(into, codes, onLine);
        break;
      case 2:
        slideRun<2, 1, Stone, Target>(into, codes, onLine);
        break;
      case 3:
        slideRun<3, 1, Stone, Target>(into, codes, onLine);
        break;
      case 4:
        slideRun<4, 1, Stone, Target>(into, codes, onLine);
        break;
      default:
        slideRun<5, 1, Stone, Target>(into, codes, onLine);
        break;
    }
    return int(line[at]);
  };
  if (target == cell) return along(0, 0) + along(1, 0) + along(2, 0) + along(3, 0);
  // The line, and the distance along it in steps: one step is x + 1 on the row, y + 1 on
  // the other three lines (x - 1 on the anti-diagonal, x + 1 on the diagonal).
  const int dx = target % BoardSize - cell % BoardSize, dy = target / BoardSize - cell / BoardSize;
  if (dy == 0) return along(0, dx);
  if (dx == 0) return along(1, dy);
  if (dx == -dy) return along(2, dy);
  if (dx == dy) return along(3, dy);
  return 0;
}

}  // namespace

void applyGainDeltas(GainTable& table, const Position& position, CellIndex cell, Player mover,
                     Player target) {
  std::int16_t* gains = table.gains.data();
  if (mover == Engine) {
    if (target == Engine)
      applyDeltas<countedStone(Engine), Engine>({gains}, position, cell);
    else
      applyDeltas<countedStone(Engine), Opponent>({gains}, position, cell);
  } else {
    if (target == Engine)
      applyDeltas<countedStone(Opponent), Engine>({gains}, position, cell);
    else
      applyDeltas<countedStone(Opponent), Opponent>({gains}, position, cell);
  }
}

void applyGainDeltasToBoth(GainTable& engineGains, GainTable& opponentGains,
                           const Position& position, CellIndex cell, Player mover) {
  const TargetGains<Engine, Opponent> tables{engineGains.gains.data(), opponentGains.gains.data()};
  if (mover == Engine)
    applyDeltas<countedStone(Engine), Engine, Opponent>(tables, position, cell);
  else
    applyDeltas<countedStone(Opponent), Engine, Opponent>(tables, position, cell);
}

void applyOpponentGainDeltasHorizon(GainTable& table, const Position& position, CellIndex cell) {
  applyDeltas<pendingStone(Engine), Opponent>({table.gains.data()}, position, cell);
}

std::int16_t opponentGainAfterHorizon(const GainTable& table, const Position& position,
                                      CellIndex cell, CellIndex target) {
  const int delta = deltaAt<pendingStone(Engine), Opponent>(position, cell, target);
  return std::int16_t(table.gains[target] + delta);
}

}  // namespace vireo
