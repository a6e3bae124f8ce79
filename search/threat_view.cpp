#include "search/threat_view.h"

#include <algorithm>
#include <utility>

#include "position/threat_map.h"
#include "search/defence.h"

namespace vireo {

namespace {

/// The window's shape of `player`: its stones and its empty cells, in line order.
struct WindowShape {
  std::vector<CellIndex> stones, empty;
};

WindowShape shapeOf(const Position& position, int w, Player player) {
  WindowShape shape;
  const WindowEntry window = WindowTable[w];
  for (int k = 0; k < 5; ++k) {
    const auto cell = CellIndex(window.start + k * window.step);
    if (position.board[cell] == player)
      shape.stones.push_back(cell);
    else if (position.board[cell] == Empty)
      shape.empty.push_back(cell);
  }
  return shape;
}

/// The entry of `shapes` with these stones, added when there is none.
ThreatShape& shapeWith(std::vector<ThreatShape>& shapes, const std::vector<CellIndex>& stones) {
  for (ThreatShape& shape : shapes)
    if (shape.stones == stones) return shape;
  shapes.push_back(ThreatShape{stones, {}, {}, false});
  return shapes.back();
}

void addCell(std::vector<CellIndex>& cells, CellIndex cell) {
  if (std::find(cells.begin(), cells.end(), cell) == cells.end()) cells.push_back(cell);
}

PlayerThreats threatsOf(const Position& position, Player player) {
  PlayerThreats threats;
  // The windows of each three, grouped by its stones, linked as the threat map links them.
  std::vector<std::vector<std::array<CellIndex, 2>>> threeWindows;
  for (int w = 0; w < WindowCount; ++w) {
    const WindowCode code = position.windowCodes[w];
    if (isLiveFour(player, code)) {
      const WindowShape shape = shapeOf(position, w, player);
      ThreatShape& four = shapeWith(threats.fours, shape.stones);
      addCell(four.complete, shape.empty[0]);
      addCell(four.answer, shape.empty[0]);
    } else if (isLiveThree(player, code)) {
      const WindowShape shape = shapeOf(position, w, player);
      const std::size_t before = threats.threes.size();
      ThreatShape& three = shapeWith(threats.threes, shape.stones);
      if (threats.threes.size() > before) threeWindows.emplace_back();
      threeWindows[std::size_t(&three - threats.threes.data())].push_back(
          {shape.empty[0], shape.empty[1]});
      addCell(three.complete, shape.empty[0]);
      addCell(three.complete, shape.empty[1]);
    }
  }
  // A three inside a four of the same player adds nothing to it.
  const auto insideFour = [&](const ThreatShape& three) {
    return std::any_of(threats.fours.begin(), threats.fours.end(), [&](const ThreatShape& four) {
      return std::includes(
          four.stones.begin(), four.stones.end(), three.stones.begin(), three.stones.end());
    });
  };
  ThreatMap local;
  std::vector<ThreatShape> threes;
  for (std::size_t t = 0; t < threats.threes.size(); ++t) {
    ThreatShape& three = threats.threes[t];
    if (insideFour(three)) continue;
    clearThreatMap(local);
    for (const auto& [a, b] : threeWindows[t]) linkCells(local, a, b);
    three.open = local.groupCount > 0;
    for (const CellIndex cell : three.complete) {
      // Without a double-four cell only a stone on every window's cells kills the three.
      const bool answers =
          three.open
              ? defusesEveryGroup(local, cell)
              : std::all_of(threeWindows[t].begin(), threeWindows[t].end(), [&](const auto& pair) {
                  return pair[0] == cell || pair[1] == cell;
                });
      if (answers) three.answer.push_back(cell);
    }
    threes.push_back(three);
  }
  threats.threes = std::move(threes);
  ThreatMap map;
  buildThreatMap(map, position, player);
  for (int g = 0; g < map.groupCount; ++g) threats.doubleFours.push_back(map.groups[g].owner);
  std::sort(threats.doubleFours.begin(), threats.doubleFours.end());
  return threats;
}

}  // namespace

std::array<PlayerThreats, 2> threatView(const Position& position) {
  return {threatsOf(position, Engine), threatsOf(position, Opponent)};
}

}  // namespace vireo
