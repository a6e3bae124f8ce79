// Links between the two empty cells of every live three, with groups for cells of two or
// more partners, built at the root and kept current after each stone.
#include "position/threat_map.h"

#include <array>
#include <bit>
#include <utility>

namespace vireo {
namespace {

// How two empty cells become partners, written once over any store of partner entries and
// groups: the map itself, or a few cells of one followed apart from it (groupsOfMadeLinks
// works out the groups a stone opens without copying the map).
//
// A Store has:
//   PartnerEntry partner(CellIndex x)          x's entry
//   void setFirstPartner(CellIndex x, p)       x had no partner and now has p
//   void setPartner(CellIndex x, p)            any other write of x's entry
//   PartnerGroup& group(int g), std::uint16_t& groupCount()
namespace link_rules {

/// Index of `cell` among the valid members of a group, or -1.
inline int memberIndex(const PartnerGroup& group, CellIndex cell) {
  for (int i = 0; i < group.count; ++i)
    if (group.members[i] == cell) return i;
  return -1;
}

/// What "add y to x" needs: -1 when x has no room for another partner, else the number of
/// groups it opens (0 or 1).
template <typename Store>
inline int roomToAdd(Store& store, CellIndex x, CellIndex y) {
  const PartnerEntry p = store.partner(x);
  if (!isLinked(p)) return 0;
  if (isGroupRef(p)) {
    const PartnerGroup& group = store.group(groupIndex(p));
    return memberIndex(group, y) >= 0 || group.count < MaxPartners ? 0 : -1;
  }
  return isPartnerCell(p, y) ? 0 : 1;
}

/// A new group for x, whose one partner was p, with y as its newest partner.
template <typename Store>
inline void openGroup(Store& store, CellIndex x, PartnerEntry p, CellIndex y) {
  const int g = store.groupCount()++;
  PartnerGroup& group = store.group(g);
  group.owner = x;
  group.count = 2;
  group.members[0] = y;
  group.members[1] = partnerCell(p);
  store.setPartner(x, groupEntry(g));
}

/// Add y to x's partners; the caller has checked the room.
template <typename Store>
inline void addPartner(Store& store, CellIndex x, CellIndex y) {
  const PartnerEntry p = store.partner(x);
  if (!isLinked(p)) {
    store.setFirstPartner(x, cellEntry(y));
  } else if (isGroupRef(p)) {
    PartnerGroup& group = store.group(groupIndex(p));
    if (memberIndex(group, y) < 0) group.members[group.count++] = y;
  } else if (!isPartnerCell(p, y)) {
    openGroup(store, x, p, y);  // a second partner: x owns a new group, newest partner first
  }
}

/// linkPartnered where a or b is in a group already.
template <typename Store>
inline void linkGrouped(Store& store, CellIndex a, CellIndex b) {
  const int roomA = roomToAdd(store, a, b), roomB = roomToAdd(store, b, a);
  if (roomA < 0 || roomB < 0 || store.groupCount() + roomA + roomB > MaxGroups) return;
  addPartner(store, a, b);
  addPartner(store, b, a);
}

/// Make a and b partners where a or b has a partner already; `grouped` links them when a or
/// b is in a group. Mostly neither is: then each that has a partner (another cell) opens one.
template <typename Store, typename Grouped>
inline void linkPartnered(Store& store, CellIndex a, CellIndex b, Grouped&& grouped) {
  const PartnerEntry pa = store.partner(a), pb = store.partner(b);
  if (isPartnerCell(pa, b)) return;  // partners already
  if (isGroupRef(pa) || isGroupRef(pb)) return grouped();
  // Neither names the other: a single partner of b would be a, and then a's would be b.
  if (store.groupCount() + isLinked(pa) + isLinked(pb) > MaxGroups) return;
  if (!isLinked(pa))
    store.setFirstPartner(a, cellEntry(b));
  else
    openGroup(store, a, pa, b);
  if (!isLinked(pb))
    store.setFirstPartner(b, cellEntry(a));
  else
    openGroup(store, b, pb, a);
}

}  // namespace link_rules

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

// The map's calls of the rules. The rare paths below are out of line, so that linkCells and
// the unlinking stay short where they are inlined, and linkHitWindows is inlined: without
// these five attributes, 0.8% / 0.6% more search instructions (20x20 / 15x15) when measured.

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
[[maybe_unused]] void unlinkFlankedWindows(ThreatMap& map, const Position& position, CellIndex c,
                                           unsigned hits) {
  for (; hits != 0; hits &= hits - 1) {
    const WindowEntry window = WindowTable[FlankWindows[c].windows[std::countr_zero(hits)]];
    CellIndex a, b;
    twoEmptyCells(position, window.start, window.step, a, b);
    unlinkPair(map, a, b);
  }
}

// Link the two empty cells of each window through c whose bit is set in `hits`. Inlined into
// both callers, so that a stone that makes no three costs no call.
[[gnu::always_inline]] inline void linkHitWindows(ThreatMap& map, const Position& position,
                                                  CellIndex c, std::uint32_t hits) {
  forEachHitThrough(position, c, hits, [&](CellIndex a, CellIndex b) {
    linkCells(map, a, b);
    return true;
  });
}

}  // namespace

void buildThreatMap(ThreatMap& map, const Position& position, Player player) {
  clearThreatMap(map);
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

void updateOwnThreatMap(ThreatMap& map, const Position& position, CellIndex c,
                        OwnStoneThrees threes) {
  unlinkCell(map, c);
  linkHitWindows(map, position, c, threes.made);
  if constexpr (StandardRule) unlinkFlankedWindows(map, position, c, threes.killed);
}

void updateThreatMap(ThreatMap& map, const Position& position, Player player, CellIndex c,
                     Player stone) {
  if (stone != player)
    unlinkCell(map, c);
  else
    updateOwnThreatMap(map, position, c, ownStoneThrees(position, c, countedStone(player)));
}

void updateEngineThreatMapHorizon(ThreatMap& map, const Position& position, CellIndex c) {
  updateOwnThreatMap(map, position, c, ownStoneThrees(position, c, pendingStone(Engine)));
}

// Without groups every link is one partner, and the stone's update removes the link of its
// cell, then links the two empty cells of each window of `hits` in window order: the links
// are followed here in that order on the cells they touch, by the linking rules above, so the
// groups are those of the update.
void groupsOfMadeLinks(ThreatMap& links, const ThreatMap& map, const Position& position,
                       CellIndex cell, std::uint32_t hits) {
  // The partner entries of the touched cells as the update leaves them so far, over the
  // map's entries (the partner of the stone's cell is left with none), and the groups in
  // `links`. Only the touched entries in use are ever read, so the rest is left unwritten:
  // clearing it took 0.18% / 0.13% of the search instructions (20x20 / 15x15).
  struct TouchedCells {
    TouchedCells(const ThreatMap& map, PartnerEntry freed, ThreatMap& links)
        : map(map), freed(freed), links(links) {}
    struct Touched {
      CellIndex cell;
      PartnerEntry partner;
    };
    const ThreatMap& map;
    PartnerEntry freed;  ///< the stone cell's entry: its one partner, if any, loses it
    ThreatMap& links;
    std::array<Touched, 2 * DirectionCount * 5> touched;
    int count = 0;

    // Searched from the newest: a link reads and writes its own two cells in turn.
    PartnerEntry& entry(CellIndex x) {
      for (int i = count - 1; i >= 0; --i)
        if (touched[i].cell == x) return touched[i].partner;
      touched[count] = {x, isPartnerCell(freed, x) ? NoPartner : map.partner[x]};
      return touched[count++].partner;
    }
    PartnerEntry partner(CellIndex x) { return entry(x); }
    void setFirstPartner(CellIndex x, PartnerEntry p) { entry(x) = p; }
    void setPartner(CellIndex x, PartnerEntry p) { entry(x) = p; }
    PartnerGroup& group(int g) { return links.groups[g]; }
    std::uint16_t& groupCount() { return links.groupCount; }
  };
  TouchedCells store(map, map.partner[cell], links);
  links.groupCount = 0;
  forEachHitThrough(position, cell, hits, [&](CellIndex a, CellIndex b) {
    link_rules::linkPartnered(store, a, b, [&] { link_rules::linkGrouped(store, a, b); });
    return true;
  });
}

}  // namespace vireo
