#include "tools/levels/bots.h"

#include <algorithm>
#include <vector>

namespace vireo::bots {

namespace {

constexpr int StepX[4] = {1, 0, 1, 1};
constexpr int StepY[4] = {0, 1, 1, -1};

bool onBoard(int x, int y) { return x >= 0 && y >= 0 && x < BoardSize && y < BoardSize; }

/// Stones of `colour` in a row from `cell` (not counted) in the direction (dx, dy).
int run(const Stones& stones, CellIndex cell, int dx, int dy, std::uint8_t colour) {
  int n = 0;
  for (int x = cell % BoardSize + dx, y = cell / BoardSize + dy;
       onBoard(x, y) && stones[y * BoardSize + x] == colour;
       x += dx, y += dy)
    ++n;
  return n;
}

/// The lines through `cell` of `colour`, one per direction, with the stone on the cell.
std::array<int, 4> linesThrough(const Stones& stones, CellIndex cell, std::uint8_t colour) {
  std::array<int, 4> lines{};
  for (int d = 0; d < 4; ++d)
    lines[d] = 1 + run(stones, cell, StepX[d], StepY[d], colour) +
               run(stones, cell, -StepX[d], -StepY[d], colour);
  return lines;
}

/// One of the cells, chosen uniformly; NoMove when there is none.
CellIndex pick(const std::vector<CellIndex>& cells, std::mt19937_64& random) {
  if (cells.empty()) return NoMove;
  return cells[std::uniform_int_distribution<std::size_t>(0, cells.size() - 1)(random)];
}

/// The empty cells at most two rows and columns from any of `centres`.
std::vector<CellIndex> emptyNear(const Stones& stones, std::span<const CellIndex> centres) {
  std::vector<bool> seen(CellCount, false);
  std::vector<CellIndex> cells;
  for (const CellIndex centre : centres) {
    const int cx = centre % BoardSize, cy = centre / BoardSize;
    for (int y = cy - 2; y <= cy + 2; ++y)
      for (int x = cx - 2; x <= cx + 2; ++x) {
        if (!onBoard(x, y)) continue;
        const auto cell = CellIndex(y * BoardSize + x);
        if (stones[cell] != 0 || seen[cell]) continue;
        seen[cell] = true;
        cells.push_back(cell);
      }
  }
  std::sort(cells.begin(), cells.end());
  return cells;
}

CellIndex centre() { return CellIndex((BoardSize / 2) * BoardSize + BoardSize / 2); }

}  // namespace

int lineThrough(const Stones& stones, CellIndex cell, std::uint8_t colour) {
  const std::array<int, 4> lines = linesThrough(stones, cell, colour);
  return *std::max_element(lines.begin(), lines.end());
}

bool makesFive(const Stones& stones, CellIndex cell, std::uint8_t colour) {
  if (stones[cell] != 0) return false;
  for (const int line : linesThrough(stones, cell, colour))
    if (StandardRule ? line == 5 : line >= 5) return true;
  return false;
}

CellIndex randomMove(const Stones& stones, std::span<const CellIndex> history,
                     std::mt19937_64& random) {
  if (history.empty()) return stones[centre()] == 0 ? centre() : NoMove;
  const std::size_t recent = std::min<std::size_t>(history.size(), 2);
  if (const CellIndex move = pick(emptyNear(stones, history.last(recent)), random); move != NoMove)
    return move;
  if (const CellIndex move = pick(emptyNear(stones, history), random); move != NoMove) return move;
  std::vector<CellIndex> empty;
  for (int c = 0; c < CellCount; ++c)
    if (stones[c] == 0) empty.push_back(CellIndex(c));
  return pick(empty, random);
}

CellIndex greedyMove(const Stones& stones, std::span<const CellIndex> history, std::uint8_t colour,
                     std::mt19937_64& random) {
  if (history.empty()) return stones[centre()] == 0 ? centre() : NoMove;
  const std::uint8_t other = colour == 1 ? 2 : 1;
  std::vector<CellIndex> candidates = emptyNear(stones, history);
  if (candidates.empty()) return randomMove(stones, history, random);
  std::vector<CellIndex> chosen;
  // Its own five, then the other side's.
  for (const std::uint8_t side : {colour, other}) {
    for (const CellIndex cell : candidates)
      if (makesFive(stones, cell, side)) chosen.push_back(cell);
    if (!chosen.empty()) return pick(chosen, random);
  }
  // The longest line of its own; under the standard rule a line longer than five is no line.
  int best = -1;
  for (const CellIndex cell : candidates) {
    int longest = 0;
    for (const int line : linesThrough(stones, cell, colour))
      if (!StandardRule || line <= 5) longest = std::max(longest, line);
    if (longest > best) {
      best = longest;
      chosen.clear();
    }
    if (longest == best) chosen.push_back(cell);
  }
  return pick(chosen, random);
}

}  // namespace vireo::bots
