// Loading the engine position, window codes, and placing and lifting stones.
#include "position/position.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "position/simd.h"

namespace vireo {
namespace {

// A stone changes, along each of its four lines, the codes of at most seven consecutive
// windows: the window after which it stands (flank), the five windows containing it, and the
// window before which it stands (flank). Windows of one line are numbered consecutively, so
// per direction one unaligned block of eight codes, starting at `base`, covers them all; the
// block is added lane by lane with the player's amounts: innerStep for a window containing
// the cell, flankStep for a window it flanks (standard rule), 0 for any other lane. A block
// never reaches past the last window, so lanes of other windows only ever receive 0.
constexpr int BlockLanes = 8;
static_assert(WindowCount >= BlockLanes);

// What a lane of a cell's block holds.
enum LaneKind : std::uint8_t { OtherWindow = 0, InnerWindow = 1, FlankedWindow = 2 };
using LanePattern = std::array<std::uint8_t, BlockLanes>;

// Per cell and direction: the block's first window and the byte offset of its lane pattern
// in a table of patterns.
struct StoneBlock {
  std::uint16_t base;
  std::uint16_t pattern;
};

// The distinct lane patterns, at most this many (tested when the tables are built).
constexpr int MaxPatterns = 128;

struct StoneBlockTables {
  std::array<std::array<StoneBlock, DirectionCount>, CellCount> blocks{};
  std::array<LanePattern, MaxPatterns> patterns{};
  int patternCount = 0;
};

constexpr bool windowHoldsCell(int w, int cell) {
  for (int k = 0; k < 5; ++k)
    if (WindowTable[w].start + k * WindowTable[w].step == cell) return true;
  return false;
}

constexpr bool cellFlanksWindow(int w, int cell) {
  if constexpr (StandardRule) {
    for (int k = 0; k < WindowFlanks[w].count(); ++k)
      if (WindowFlanks[w].cells[k] == cell) return true;
  }
  return false;
}

constexpr StoneBlockTables makeStoneBlocks() {
  StoneBlockTables tables{};
  tables.patternCount = 1;  // pattern 0: nothing (an empty run)
  for (int cell = 0; cell < CellCount; ++cell) {
    int inner = 0, flanked = 0;
    for (int d = 0; d < DirectionCount; ++d) {
      const WindowRun& run = CellWindowRanges[cell][d];
      StoneBlock& block = tables.blocks[cell][d];
      if (run.end == run.first) continue;  // no window in this line, hence none flanked
      int base = StandardRule ? run.first - 1 : run.first;
      if (base < 0) base = 0;
      if (base > WindowCount - BlockLanes) base = WindowCount - BlockLanes;
      LanePattern pattern{};
      for (int lane = 0; lane < BlockLanes; ++lane) {
        const int w = base + lane;
        if (windowDirection(WindowIndex(w)) != d) continue;
        if (windowHoldsCell(w, cell)) {
          if (w < run.first || w >= run.end) throw "a window holding the cell lies outside its run";
          pattern[lane] = InnerWindow;
          ++inner;
        } else if (cellFlanksWindow(w, cell)) {
          pattern[lane] = FlankedWindow;
          ++flanked;
        }
      }
      int p = 0;
      while (p < tables.patternCount && tables.patterns[p] != pattern) ++p;
      if (p == tables.patternCount) {
        if (p == MaxPatterns) throw "too many lane patterns";
        tables.patterns[tables.patternCount++] = pattern;
      }
      block = {std::uint16_t(base), std::uint16_t(p * 16)};
    }
    // Every window of the cell lies in one of its blocks.
    int runs = 0;
    for (const WindowRun& run : CellWindowRanges[cell]) runs += run.end - run.first;
    if (inner != runs) throw "a block misses a window containing the cell";
    if (StandardRule && flanked != FlankWindows[cell].count())
      throw "a block misses a window the cell flanks";
  }
  return tables;
}

constexpr StoneBlockTables StoneBlocks = makeStoneBlocks();

// The amounts added by a player's stone, per lane pattern.
struct alignas(16) LaneAmounts {
  std::array<WindowCode, BlockLanes> lanes;
};
static_assert(sizeof(LaneAmounts) == 16);
template <Player P>
constexpr std::array<LaneAmounts, MaxPatterns> makeLaneAmounts() {
  std::array<LaneAmounts, MaxPatterns> amounts{};
  for (int p = 0; p < StoneBlocks.patternCount; ++p)
    for (int lane = 0; lane < BlockLanes; ++lane)
      amounts[p].lanes[lane] = StoneBlocks.patterns[p][lane] == InnerWindow     ? innerStep(P)
                               : StoneBlocks.patterns[p][lane] == FlankedWindow ? flankStep(P)
                                                                                : WindowCode(0);
  return amounts;
}
template <Player P>
alignas(16) constexpr std::array<LaneAmounts, MaxPatterns> LaneAmountTable = makeLaneAmounts<P>();

// Adds (or, for Lift, subtracts) a stone of P's amounts to the codes of every window
// containing the cell and, in the standard build, of the windows the cell flanks. A lifted
// stone was added before, so no lane goes below 0. About 33 instructions a stone, five per
// block; measured and not kept (callgrind, depth 70, 20x20 / 15x15): amounts per cell instead
// of per lane pattern, one table read fewer per block but a longer address, 0.1% fewer
// search instructions; PlacedStone adding them inline, 0.36% / 0.16% fewer, no faster.
template <Player P, bool Lift>
inline void addStone(WindowCode* codes, CellIndex cell) {
  const std::array<StoneBlock, DirectionCount>& blocks = StoneBlocks.blocks[cell];
#pragma GCC unroll 4
  for (int d = 0; d < DirectionCount; ++d) {
    WindowCode* at = codes + blocks[d].base;
    const Lanes amounts = loadAlignedLanes(
        reinterpret_cast<const char*>(LaneAmountTable<P>.data()) + blocks[d].pattern);
    const Lanes block = loadLanes(at);
    storeLanes(at, Lift ? subtractLanes(block, amounts) : addLanes(block, amounts));
  }
}

template <bool Lift>
inline void addStone(WindowCode* codes, CellIndex cell, Player player) {
  if (player == Engine)
    addStone<Engine, Lift>(codes, cell);
  else
    addStone<Opponent, Lift>(codes, cell);
}

}  // namespace

void loadPosition(Position& target, const PositionSource& source) {
  target.board = source.board;
  target.firstPlayer = source.firstPlayer;
  target.sideToMove = source.sideToMove;
  if (source.history.data() != target.history.data())
    target.history.assign(source.history.begin(), source.history.end());
  recomputeWindowCodes(target);
}

void recomputeWindowCodes(std::array<WindowCode, WindowCount>& codes,
                          const std::array<std::uint8_t, CellCount>& board) {
  codes.fill(0);
  for (int c = 0; c < CellCount; ++c) {
    if (board[c] == Empty) continue;
    addStone<false>(codes.data(), CellIndex(c), Player(board[c]));
  }
}

void recomputeWindowCodes(Position& position) {
  recomputeWindowCodes(position.windowCodes, position.board);
}

void placeStone(Position& position, CellIndex cell, Player player) {
  addStone<false>(position.windowCodes.data(), cell, player);
}

void liftStone(Position& position, CellIndex cell, Player player) {
  addStone<true>(position.windowCodes.data(), cell, player);
}

void emptyCellsOfWindow(EmptyCells& result, const Position& position, WindowIndex w) {
  result = EmptyCells{};
  const WindowEntry window = WindowTable[w];
  for (int k = 0; k < 5; ++k) {
    const auto cell = CellIndex(window.start + k * window.step);
    if (position.board[cell] == Empty) result.cells[result.count++] = cell;
  }
}

}  // namespace vireo
