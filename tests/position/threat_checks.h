#pragma once
// Checks on threat maps shared by the unit and the property tests: partner sets, the
// record's own consistency, and the partner relation a position implies.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "position/threat_map.h"

namespace vireo::test {

using PartnerSets = std::vector<std::set<int>>;

/// The partners of every cell as the map records them.
inline PartnerSets partnerSets(const ThreatMap& map) {
  PartnerSets sets(CellCount);
  for (int c = 0; c < CellCount; ++c) {
    const std::int16_t p = map.partner[c];
    if (isSinglePartner(p)) {
      sets[c].insert(p);
    } else if (isGroupRef(p)) {
      const PartnerGroup& group = map.groups[p - GroupBase];
      for (int i = 0; i < group.count; ++i) sets[c].insert(group.members[i]);
    }
  }
  return sets;
}

/// The partners a position implies: the two empty cells of every live three of the player.
inline PartnerSets impliedPartners(const Position& position, Player player) {
  PartnerSets sets(CellCount);
  for (int w = 0; w < WindowCount; ++w) {
    if (!codeIn(position.windowCodes[w], threeCodes(player))) continue;
    EmptyCells empty;
    emptyCellsOfWindow(empty, position, WindowIndex(w));
    sets[empty.cells[0]].insert(empty.cells[1]);
    sets[empty.cells[1]].insert(empty.cells[0]);
  }
  return sets;
}

/// Whether a relation fits the map's capacity (20 cells with two or more partners, eight
/// partners per cell).
inline bool fitsCapacity(const PartnerSets& sets) {
  int multiple = 0;
  for (const auto& set : sets) {
    if (set.size() > size_t(MaxPartners)) return false;
    multiple += set.size() >= 2;
  }
  return multiple <= MaxGroups;
}

/// The record is well formed: groups in use are owned by the cells that name them, sizes
/// within the capacity, members distinct, and partnership symmetric.
inline void expectConsistent(const ThreatMap& map) {
  ASSERT_LE(map.groupCount, MaxGroups);
  for (int g = 0; g < map.groupCount; ++g) {
    const PartnerGroup& group = map.groups[g];
    ASSERT_GE(group.count, 2) << "group " << g;
    ASSERT_LE(group.count, MaxPartners) << "group " << g;
    ASSERT_LT(group.owner, CellCount) << "group " << g;
    ASSERT_EQ(map.partner[group.owner], GroupBase + g) << "group " << g;
    ASSERT_EQ(std::set<int>(group.members.begin(), group.members.begin() + group.count).size(), size_t(group.count));
  }
  for (int c = 0; c < CellCount; ++c) {
    const std::int16_t p = map.partner[c];
    if (isGroupRef(p)) { ASSERT_LT(p - GroupBase, map.groupCount) << "cell " << c; }
    if (isSinglePartner(p)) { ASSERT_LT(p, CellCount) << "cell " << c; }
  }
  const PartnerSets sets = partnerSets(map);
  for (int a = 0; a < CellCount; ++a)
    for (int b : sets[a]) ASSERT_TRUE(sets[b].count(a)) << a << " has partner " << b << " but not the reverse";
}

/// Every recorded pair is implied by the position (after a capacity overflow some implied
/// pairs may be missing, never a wrong one present).
inline void expectSubsetOf(const PartnerSets& recorded, const PartnerSets& implied) {
  for (int c = 0; c < CellCount; ++c)
    for (int p : recorded[c]) ASSERT_TRUE(implied[c].count(p)) << c << " - " << p;
}

}  // namespace vireo::test
