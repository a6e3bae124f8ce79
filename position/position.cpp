// Loading the engine position, window codes, and placing and lifting stones.
#include "position/position.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace vireo {
namespace {

// Adds `amount` (wrapping) to the codes of every window containing the cell and, in the
// standard build, `flankAmount` to the codes of the windows the cell flanks.
inline void addStone(WindowCode* codes, CellIndex cell, WindowCode amount, WindowCode flankAmount) {
  for (const WindowRun& run : CellWindowRanges[cell]) {
    // A run holds 0 to 5 consecutive windows.
    WindowCode* run0 = codes + run.first;
    switch (run.end - run.first) {
      case 5: run0[4] = WindowCode(run0[4] + amount); [[fallthrough]];
      case 4: run0[3] = WindowCode(run0[3] + amount); [[fallthrough]];
      case 3: run0[2] = WindowCode(run0[2] + amount); [[fallthrough]];
      case 2: run0[1] = WindowCode(run0[1] + amount); [[fallthrough]];
      case 1: run0[0] = WindowCode(run0[0] + amount); [[fallthrough]];
      default: break;
    }
  }
  if constexpr (StandardRule) {
    const FlankWindowRow& row = FlankWindows[cell];
#pragma GCC unroll 8
    for (int k = 0; k < row.count(); ++k) codes[row.windows[k]] = WindowCode(codes[row.windows[k]] + flankAmount);
  }
}

}  // namespace

// board, firstPlayer and sideToMove lie together in both records and are copied as one block.
static_assert(std::is_standard_layout_v<Position> && std::is_standard_layout_v<GameRecord>);
static_assert(offsetof(Position, firstPlayer) == offsetof(Position, board) + CellCount &&
              offsetof(Position, sideToMove) == offsetof(Position, board) + CellCount + 1);
static_assert(offsetof(GameRecord, firstPlayer) == offsetof(GameRecord, board) + CellCount &&
              offsetof(GameRecord, sideToMove) == offsetof(GameRecord, board) + CellCount + 1);
constexpr std::size_t BoardBlockBytes = CellCount + 2;

void loadPosition(Position& target, const GameRecord& source) {
  std::memcpy(reinterpret_cast<unsigned char*>(&target) + offsetof(Position, board),
              reinterpret_cast<const unsigned char*>(&source) + offsetof(GameRecord, board), BoardBlockBytes);
  if (static_cast<const void*>(&target.history) != static_cast<const void*>(&source.history))
    target.history.assign(source.history.begin(), source.history.end());
  recomputeWindowCodes(target);
}

void recomputeWindowCodes(std::array<WindowCode, WindowCount>& codes, const std::array<std::uint8_t, CellCount>& board) {
  codes.fill(0);
  for (int c = 0; c < CellCount; ++c) {
    if (board[c] == Empty) continue;
    const auto player = Player(board[c]);
    addStone(codes.data(), CellIndex(c), innerStep(player), flankStep(player));
  }
}

void recomputeWindowCodes(Position& position) { recomputeWindowCodes(position.windowCodes, position.board); }

void placeStone(Position& position, CellIndex cell, Player player) {
  addStone(position.windowCodes.data(), cell, innerStep(player), flankStep(player));
}

void liftStone(Position& position, CellIndex cell, Player player) {
  // Unsigned wrap-around: adding the negated steps subtracts them exactly.
  addStone(position.windowCodes.data(), cell, WindowCode(-innerStep(player)), WindowCode(-flankStep(player)));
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
