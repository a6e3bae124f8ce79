#pragma once
// How two empty cells become partners, written once over any store of partner entries and
// groups: a ThreatMap itself, or a few cells of one followed apart from it (the horizon node
// works out the groups a move opens without copying the map).
//
// A Store has:
//   PartnerEntry partner(CellIndex x)          x's entry
//   void setFirstPartner(CellIndex x, p)       x had no partner and now has p
//   void setPartner(CellIndex x, p)            any other write of x's entry
//   PartnerGroup& group(int g), std::uint16_t& groupCount()
#include <cstdint>

#include "position/threat_map.h"

namespace vireo::link_rules {

/// Index of `cell` among the valid members of a group, or -1.
inline int memberIndex(const PartnerGroup& group, CellIndex cell) {
  for (int i = 0; i < group.count; ++i)
    if (group.members[i] == cell) return i;
  return -1;
}

/// What "add y to x" needs: -1 when x has no room for another partner, else the number of
/// groups it opens (0 or 1).
template <typename Store>
[[gnu::always_inline]] inline int roomToAdd(Store& store, CellIndex x, CellIndex y) {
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
[[gnu::always_inline]] inline void addPartner(Store& store, CellIndex x, CellIndex y) {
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
[[gnu::always_inline]] inline void linkGrouped(Store& store, CellIndex a, CellIndex b) {
  const int roomA = roomToAdd(store, a, b), roomB = roomToAdd(store, b, a);
  if (roomA < 0 || roomB < 0 || store.groupCount() + roomA + roomB > MaxGroups) return;
  addPartner(store, a, b);
  addPartner(store, b, a);
}

/// Make a and b partners where a or b has a partner already; `grouped` links them when a or
/// b is in a group. Mostly neither is: then each that has a partner (another cell) opens one.
template <typename Store, typename Grouped>
[[gnu::always_inline]] inline void linkPartnered(Store& store, CellIndex a, CellIndex b, Grouped&& grouped) {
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

}  // namespace vireo::link_rules
