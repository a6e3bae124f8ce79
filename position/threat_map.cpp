// Links between the two empty cells of every live three, with groups for cells of two or
// more partners, built at the root and kept current after each stone.
#include "position/threat_map.h"

#include <bit>
#include <utility>

#include "position/link_rules.h"

namespace vireo {
namespace {

// The first partner of a cell that had none, and the removal of a cell's last partner: the
// partner entry and the cell's bit in `linked` change together.
inline void setFirstPartner(ThreatMap& map, CellIndex x, PartnerEntry p) {
  map.partner[x] = p;
  addCell(map.linked, x);
}
inline void clearPartner(ThreatMap& map, CellIndex x) {
  map.partner[x] = NoPartner;
  removeCell(map.linked, x);
}

// The map as a store of the linking rules.
struct MapStore {
  ThreatMap& map;
  PartnerEntry partner(CellIndex x) const { return map.partner[x]; }
  void setFirstPartner(CellIndex x, PartnerEntry p) { vireo::setFirstPartner(map, x, p); }
  void setPartner(CellIndex x, PartnerEntry p) { map.partner[x] = p; }
  PartnerGroup& group(int g) { return map.groups[g]; }
  std::uint16_t& groupCount() { return map.groupCount; }
};

// linkPartnered where a or b is in a group already.
[[gnu::noinline]] void linkGrouped(ThreatMap& map, CellIndex a, CellIndex b) {
  MapStore store{map};
  link_rules::linkGrouped(store, a, b);
}

// linkCells where a or b has a partner already.
[[gnu::noinline]] void linkPartnered(ThreatMap& map, CellIndex a, CellIndex b) {
  MapStore store{map};
  link_rules::linkPartnered(store, a, b, [&] { linkGrouped(map, a, b); });
}

// Remove partner r from group h of cell m. A group left with one partner is dissolved: the
// last group in use moves into its slot.
[[gnu::noinline]] void removeFromGroup(ThreatMap& map, CellIndex m, int h, CellIndex r) {
  PartnerGroup& group = map.groups[h];
  const int index = link_rules::memberIndex(group, r);
  if (index < 0) return;
  if (group.count >= 3) {
    group.members[index] = group.members[--group.count];
    return;
  }
  const CellIndex remaining = group.members[index == 0 ? 1 : 0];
  const int last = --map.groupCount;
  map.partner[map.groups[last].owner] = groupEntry(h);
  map.partner[m] = cellEntry(remaining);
  std::swap(map.groups[h], map.groups[last]);
}

// Remove partner r from whatever x holds (a single cell or a group).
void removePartner(ThreatMap& map, CellIndex x, CellIndex r) {
  const PartnerEntry p = map.partner[x];
  if (!isLinked(p)) return;
  if (isGroupRef(p))
    removeFromGroup(map, x, groupIndex(p), r);
  else if (isPartnerCell(p, r))
    clearPartner(map, x);
}

// Unlink the pair of each window flanked by c whose bit k (for FlankWindows[c].windows[k]) is
// set in `hits`: threes that c's stone turns into overlines.
[[maybe_unused]] void unlinkFlankedWindows(ThreatMap& map, const Position& position, CellIndex c, unsigned hits) {
  for (; hits != 0; hits &= hits - 1) {
    const WindowEntry window = WindowTable[FlankWindows[c].windows[std::countr_zero(hits)]];
    CellIndex a, b;
    twoEmptyCells(position, window.start, window.step, a, b);
    unlinkPair(map, a, b);
  }
}

// Link the two empty cells of each window through c whose bit is set in `hits`. Inlined into
// both callers, so that a stone that makes no three costs no call.
[[gnu::always_inline]] inline void linkHitWindows(ThreatMap& map, const Position& position, CellIndex c,
                                                  std::uint32_t hits) {
  forEachHitThrough(position, c, hits, [&](CellIndex a, CellIndex b) {
    linkCells(map, a, b);
    return true;
  });
}

}  // namespace

void buildThreatMap(ThreatMap& map, const Position& position, Player player) {
  map.linked = {};
  map.partner.fill(NoPartner);
  map.groups = {};
  map.groupCount = 0;
  const CodeSet threes = threeCodes(player);
  for (int w = 0; w < WindowCount; ++w) {
    if (!codeIn(position.windowCodes[w], threes)) continue;
    EmptyCells empty;
    emptyCellsOfWindow(empty, position, WindowIndex(w));
    linkCells(map, empty.cells[0], empty.cells[1]);
  }
}

void linkCells(ThreatMap& map, CellIndex a, CellIndex b) {
  // Most links join two cells that have no partner yet.
  if (!isLinked(map.partner[a]) && !isLinked(map.partner[b])) {
    setFirstPartner(map, a, cellEntry(b));
    setFirstPartner(map, b, cellEntry(a));
    return;
  }
  linkPartnered(map, a, b);
}

// unlinkCell of an owner: free its group's slot (the last group moves in), then drop c from
// each former partner. Out of line, so that the single-partner path stays short.
[[gnu::noinline]] void unlinkOwner(ThreatMap& map, CellIndex c, int g) {
  const int last = --map.groupCount;
  map.partner[map.groups[last].owner] = groupEntry(g);
  clearPartner(map, c);
  std::swap(map.groups[g], map.groups[last]);
  const PartnerGroup former = map.groups[last];
  for (int i = 0; i < former.count; ++i) removePartner(map, former.members[i], c);
}

void unlinkLinkedCell(ThreatMap& map, CellIndex c) {
  const PartnerEntry p = map.partner[c];
  if (isGroupRef(p)) return unlinkOwner(map, c, groupIndex(p));
  // Mostly c was its partner's only one.
  const CellIndex partner = partnerCell(p);
  if (isPartnerCell(map.partner[partner], c))
    clearPartner(map, partner);
  else
    removePartner(map, partner, c);
  clearPartner(map, c);
}

void unlinkPair(ThreatMap& map, CellIndex a, CellIndex b) {
  removePartner(map, a, b);
  removePartner(map, b, a);
}

void updateOwnThreatMap(ThreatMap& map, const Position& position, CellIndex c, OwnStoneThrees threes) {
  unlinkCell(map, c);
  linkHitWindows(map, position, c, threes.made);
  if constexpr (StandardRule) unlinkFlankedWindows(map, position, c, threes.killed);
}

void updateThreatMap(ThreatMap& map, const Position& position, Player player, CellIndex c, Player stone) {
  if (stone != player)
    unlinkCell(map, c);
  else
    updateOwnThreatMap(map, position, c, ownStoneThrees(position, c, countedStone(player)));
}

void updateEngineThreatMapHorizon(ThreatMap& map, const Position& position, CellIndex c) {
  updateOwnThreatMap(map, position, c, ownStoneThrees(position, c, pendingStone(Engine)));
}

}  // namespace vireo
