#pragma once
// The search stack: one entry per node of the line being searched, from the root (entry 0)
// down. An entry holds what its node derives from its parent for the move that led to it
// (the candidates, both players' gains and threat links) and what the parent hands down (the
// depth, the ply number, the evaluation and the hash before the move). A node reads its
// parent's entry and fills its own; nothing is undone, so a node's entry stays valid for its
// children while they run, and the C++ frames of the nodes stay small.
#include <array>
#include <cstdint>
#include <memory>

#include "position/evaluation.h"
#include "position/move_list.h"
#include "position/threat_map.h"
#include "search/ordering.h"

namespace vireo {

struct SearchPly {
  // Handed down by the parent before it calls the node.
  std::int16_t depth;  ///< depth left, in tenths of a ply
  std::uint16_t ply;   ///< ply number: stones on the board (the move leading here included) + 1
  Value eval;          ///< static evaluation after the move leading here, from the mover's view
  std::uint64_t hash;  ///< hash of the parent's position; the node adds the move leading here

  // The node's own records, after the move leading here.
  MoveList moves;                  ///< candidates; lastPicked names the move being searched
  std::array<GainTable, 2> gains;  ///< per player (gainsOf)
  /// Per player: the parent's map when the move left it as it was.
  std::array<const ThreatMap*, 2> threats;
  std::array<ThreatMap, 2> threatCopies;  ///< per player: the map the move changed
  /// The node order that the move picker's first scan resets: its keys serve the picks after
  /// that scan and the sort of the rest.
  SelectionOrder selection;

  GainTable& gainsOf(Player p) { return gains[p - Engine]; }
  const GainTable& gainsOf(Player p) const { return gains[p - Engine]; }
  const ThreatMap& threatsOf(Player p) const { return *threats[p - Engine]; }
  void setThreats(Player p, const ThreatMap& map) { threats[p - Engine] = &map; }
  ThreatMap& copyOf(Player p) { return threatCopies[p - Engine]; }
};

/// Fills the entry below ss[0] for the child that the stone of `mover` on `move` leads to:
/// its depth, its ply number, its evaluation (from the child's mover's view) and the hash
/// before the move. The child adds the move to its hash, so the entry is written again
/// before every search of the child.
inline void handDown(SearchPly* ss, Player mover, CellIndex move, std::int16_t depth) {
  const SearchPly& node = ss[0];
  SearchPly& child = ss[1];
  child.depth = depth;
  child.ply = std::uint16_t(node.ply + 1);
  child.eval = Value(-Value(node.eval + node.gainsOf(mover).gains[move]));
  child.hash = node.hash;
}

/// Entries for the deepest line: every node below the root puts one stone on the board, so a
/// line holds at most as many nodes as the board has cells; one more for the root and one
/// for the horizon node's parent's child.
inline constexpr int SearchStackSize = CellCount + 2;

/// The stack of one search, allocated once per root search (never per node).
struct SearchStack {
  std::array<SearchPly, SearchStackSize> plies;
};

/// A stack whose records are left unwritten (default-initialised): each node fills its entry
/// before it reads it.
inline std::unique_ptr<SearchStack> makeSearchStack() {
  return std::unique_ptr<SearchStack>(new SearchStack);
}

}  // namespace vireo
