#pragma once
// Every four and live three of both players with the cells that complete and answer them,
// as the engine sees them (window codes and threat links), for a learner's view of a position.
#include <array>
#include <vector>

#include "position/position.h"

namespace vireo {

/// The stones of one or more windows of the same shape, in line order.
struct ThreatShape {
  std::vector<CellIndex> stones;
  /// Fours: the cells that make five. Threes: the cells that make a four.
  std::vector<CellIndex> complete;
  /// Fours: the cells the other side must take (all of them: two mean the four cannot be
  /// stopped). Threes: the cells that leave it no double-four cell, or, when it has none,
  /// the cells that leave it no four.
  std::vector<CellIndex> answer;
  /// Threes: a stone on one of its cells makes two fours at once (it must be answered).
  bool open = false;
};

struct PlayerThreats {
  std::vector<ThreatShape> fours;
  std::vector<ThreatShape> threes;  ///< those whose stones are not all stones of one four
  /// The cells where one stone makes two fours (the owners of the threat map's groups).
  std::vector<CellIndex> doubleFours;
};

/// Index Engine - 1 for the Engine's threats, Opponent - 1 for the Opponent's.
std::array<PlayerThreats, 2> threatView(const Position& position);

}  // namespace vireo
