// Bringing a gain table up to date after one stone: per-code gain changes added to the cells
// of the windows the stone touched, as one sliding sum along each line.
#include <array>
#include <cstddef>
#include <type_traits>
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

// The targets' changes for one window code packed in one word, so that one addition sums
// them all: target I's change in bits 32 I .. 32 I + 15 (one target: a 32-bit word). A field
// below another holds its change plus FieldBias, a multiple of 2^16 large enough that a sum of
// up to seven such fields (a cell lies in at most five windows and flanks at most two) never
// borrows from or carries into the field above; the low 16 bits of each field of a sum are
// then the targets' wrapped 16-bit sums, as the gains keep them.
template <std::size_t Targets>
using DeltaWord = std::conditional_t<(Targets > 1), std::uint64_t, std::uint32_t>;
inline constexpr std::uint64_t FieldBias = std::uint64_t(1) << 18;
static_assert(FieldBias % 65536 == 0 && 7 * (FieldBias + 32768) < (std::uint64_t(1) << 32) &&
              FieldBias >= 7 * 32768);

/// Target I's change in a sum of packed words.
template <std::size_t I, typename Word>
constexpr std::int16_t fieldOf(Word sum) {
  return std::int16_t(std::uint16_t(sum >> (32 * I)));
}

// The changes a code makes, packed, as GainDeltaTables has them: to the cells of a window
// containing the stone (inner) and to its flank cells (innerFlank); to the cells of a window
// the stone flanks (flanked) and to its flank cells (flankedFlank). Code 0 (no stone in or
// beside the window) changes nothing when flanked: a side of a line without a flanked window
// reads it.
template <typename Word>
struct PackedDeltaTables {
  std::array<Word, CodeLimit> inner, innerFlank, flanked, flankedFlank;
};
template <Player Mover, Player... Targets>
constexpr auto makePackedDeltas() {
  using Word = DeltaWord<sizeof...(Targets)>;
  constexpr std::size_t Count = sizeof...(Targets);
  PackedDeltaTables<Word> tables{};
  using Column = std::array<std::int16_t, CodeLimit> GainDeltaTables::*;
  const auto pack = [](Column column, int code) {
    Word word = 0;
    const auto packOne = [&]<std::size_t I, Player Target>() {
      const std::uint64_t bias = I + 1 < Count ? FieldBias : 0;
      const std::int16_t change = (GainDelta<Mover, Target>.*column)[code];
      word = Word(word + ((std::uint64_t(std::int64_t(change)) + bias) << (32 * I)));
    };
    const auto packAll = [&]<std::size_t... I>(std::index_sequence<I...>) {
      (packOne.template operator()<I, Targets>(), ...);
    };
    packAll(std::make_index_sequence<Count>{});
    return word;
  };
  for (int code = 0; code < CodeLimit; ++code) {
    tables.inner[code] = pack(&GainDeltaTables::inner, code);
    tables.innerFlank[code] = pack(&GainDeltaTables::flank, code);
    tables.flanked[code] = pack(&GainDeltaTables::flankedInner, code);
    tables.flankedFlank[code] = pack(&GainDeltaTables::flankedFlank, code);
  }
  if (fieldOf<0>(tables.flanked[0]) != 0 || fieldOf<0>(tables.flankedFlank[0]) != 0)
    throw "a flanked empty window changes gains";
  return tables;
}
template <Player Mover, Player... Targets>
[[maybe_unused]] inline constexpr auto PackedDeltas = makePackedDeltas<Mover, Targets...>();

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

// The changes along one line, for a run of L windows containing the stone. Windows are
// numbered t = 0 .. L+1 along the line: 0 the window the stone flanks before it, 1 .. L the
// run, L+1 the window the stone flanks after it (under the standard rule; their changes are 0
// for a window that does not exist, and in freestyle). x[t] and f[t] hold window t's packed
// changes to its cells and to its flank cells. Cell m of the line (m = 0 the run's first
// cell) lies in windows m-3 .. m+1 and flanks windows m+2 and m-4, so that its change is a
// sum of consecutive x, read from the sums from either end of the line, plus two f.
// The cells written are the run's cells, m = 0 .. L+3, and under the standard rule the cells
// m = -1 and m = L+4 when the flanked windows exist (then they lie on the board) and the far
// flank cells of the flanked windows, m = -2 and m = L+5, when on the board. The stone's own
// cell, m = 4 of a run of five, is not written: its entry means nothing once the stone is on
// it. No other cell is touched. Step is the line's step.
// The codes are read and summed once, whatever the number of targets; each target's field of
// the sums is added to its own table. Plain sums of packed words, one per cell, instead of
// eight-lane sums of each target's changes (their loads transposed, then every lane taken out
// for a line other than a row): 2.5% / 1.7% fewer search instructions (15x15 / 20x20), in
// time 1.00 / 1.01 of the lanes on an AMD EPYC (to be checked on another processor; with
// the codes and masks kept in registers from the start, 0.98 / 1.00). Without the row's vector
// addition, 16-bit additions to neighbouring cells one after another ran at 0.93 / 0.96,
// and with the cells beside the run written first, a write to the run's first cell in a
// missing neighbour's stead slowed the reads after it (5% of a loop of gain updates alone on
// 15x15).
// Inlined by force, as applyLine: with two targets the compiler would leave the five-window
// runs as calls. These two, slideShortRun out of line and the four-threat search's and the
// horizon node's forced inlining were measured together: without them, 2.3% / 0.5% more
// search instructions (15x15 / 20x20).
template <int L, int Step, StoneCodes Stone, Player... Targets>
[[gnu::always_inline]] inline void slideRun(TargetGains<Targets...> tables, const WindowCode* codes,
                                            const LineRun& run) {
  using Word = DeltaWord<sizeof...(Targets)>;
  constexpr Player Mover = Stone.player;
  constexpr int InnerOffset = Stone.throughShift(), FlankOffset = Stone.flankedShift();
  const PackedDeltaTables<Word>& delta = PackedDeltas<Mover, Targets...>;
  // The run's windows read from their codes as they are, a pending stone's shift in the
  // tables' pointers. The codes and the run's fields are read where they are used: kept from
  // the start, too many of them would wait on the stack.
  const Word* inner = delta.inner.data() + InnerOffset;
  const Word* innerFlank = delta.innerFlank.data() + InnerOffset;
  const WindowCode* w = codes + run.first;
  // On a side without a flanked window the code is masked to 0, which changes nothing: no
  // test, no lost prediction on the sides of a run.
  [[maybe_unused]] int before = 0, after = 0;
  if constexpr (StandardRule) {
    before = (codes[run.before] + FlankOffset) & run.beforeMask;
    after = (codes[run.after] + FlankOffset) & run.afterMask;
  }
  std::array<std::int16_t*, sizeof...(Targets)> g;
  forEachTarget<Targets...>([&]<std::size_t I, Player>() { g[I] = tables[I] + run.start; });
  // Window t's packed changes to its cells (x) and to its flank cells (f).
  const auto x = [&](int t) -> Word {
    if (t == 0 || t == L + 1) return StandardRule ? delta.flanked[t == 0 ? before : after] : 0;
    return inner[w[t - 1]];
  };
  const auto f = [&](int t) -> Word {
    if (!StandardRule) return 0;
    if (t == 0 || t == L + 1) return delta.flankedFlank[t == 0 ? before : after];
    return innerFlank[w[t - 1]];
  };
  // Cell m = c - 2 gets its fields added to the targets' tables, the cells beside the run
  // each on the board or not by its mask (a missing one gets 0 at the run's first cell).
  const auto write = [&]<int C>(Word sum) {
    constexpr int m = C - 2;
    constexpr bool beside = m < 0 || m > L + 3, outer = m == -2 || m == L + 5;
    int at = m * Step;
    if constexpr (beside) {
      const int mask = m == -1      ? run.beforeMask
                       : m == -2    ? run.beforeOuterMask
                       : m == L + 4 ? run.afterMask
                                    : run.afterOuterMask;
      sum &= Word(std::int64_t(mask));
      at &= mask;
    }
    forEachTarget<Targets...>([&]<std::size_t I, Player Target>() {
      if constexpr (!outer || changesFlankedFlanks<Mover, Target>())
        addTo(g[I], at, fieldOf<I>(sum));
    });
  };
  // The packed change of cell m = C - 2 from the sum of the x over the windows holding it.
  const auto withFlanks = [&]<int C>(Word sum) {
    if constexpr (StandardRule && C <= L + 1) sum += f(C);
    if constexpr (StandardRule && C >= 6) sum += f(C - 6);
    return sum;
  };
  // On a row (Step 1) of four windows or more, cells 0 .. 7 are consecutive and the run's:
  // their fields go into lanes, added to each table in one vector addition before the other
  // cells are written (a narrow write before the wide read of nearby cells would stall it).
  constexpr bool RowLanes = Step == 1 && L >= 4;
  Lanes row[sizeof...(Targets)];
  std::array<Word, L + 8> later{};
  if constexpr (RowLanes)
    for (Lanes& lanes : row) lanes = zeroLanes();
  const auto cell = [&]<int C>(Word sum) {
    constexpr int m = C - 2;
    if constexpr (!StandardRule && (m < 0 || m > L + 3)) return;
    sum = withFlanks.template operator()<C>(sum);
    if constexpr (RowLanes && m >= 0 && m <= 7) {
      forEachTarget<Targets...>(
          [&]<std::size_t I, Player>() { row[I] = insertLane<m>(row[I], fieldOf<I>(sum)); });
    } else if constexpr (RowLanes || m < 0) {
      later[C] = sum;
    } else {
      write.template operator()<C>(sum);
    }
  };
  // Cells C = 0 .. 5 in that order, from the sums of x from the line's first window on; then
  // C = L+7 down to 6, from the sums from its last window back (the windows holding cell C
  // are C-5 .. C-1, within 0 .. L+1). The stone's own cell (C = 6 of a run of five) is left
  // out.
  Word up = 0;
  const auto fromFirst = [&]<int... C>(std::integer_sequence<int, C...>) {
    const auto one = [&]<int Cell>() {
      if constexpr (Cell >= 1 && Cell - 1 <= L + 1) up += x(Cell - 1);
      cell.template operator()<Cell>(up);
    };
    (one.template operator()<C>(), ...);
  };
  fromFirst(std::make_integer_sequence<int, 6>{});
  Word down = 0;
  const auto fromLast = [&]<int... K>(std::integer_sequence<int, K...>) {
    const auto one = [&]<int Cell>() {
      if constexpr (Cell - 5 <= L + 1) down += x(Cell - 5);
      if constexpr (L != 5 || Cell != 6) cell.template operator()<Cell>(down);
    };
    (one.template operator()<L + 7 - K>(), ...);
  };
  fromLast(std::make_integer_sequence<int, L + 2>{});
  if constexpr (RowLanes)
    forEachTarget<Targets...>(
        [&]<std::size_t I, Player>() { storeLanes(g[I], addLanes(loadLanes(g[I]), row[I])); });
  // Then the cells kept for last: a row's cells past its lanes, and the cells before the run
  // (a missing one's 0 goes to the run's first cell, which is written by then).
  const auto writeLater = [&]<int... C>(std::integer_sequence<int, C...>) {
    const auto one = [&]<int Cell>() {
      constexpr int m = Cell - 2;
      if constexpr ((StandardRule || (m >= 0 && m <= L + 3)) && (RowLanes ? m < 0 || m > 7 : m < 0))
        write.template operator()<Cell>(later[Cell]);
    };
    (one.template operator()<C>(), ...);
  };
  writeLater(std::make_integer_sequence<int, L + 8>{});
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
