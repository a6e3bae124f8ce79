#pragma once
// Checks on threat maps shared by the unit and the property tests: the partner relation a
// map records, the one a position implies, and the record's own consistency.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "position/threat_map.h"

namespace vireo::test {

/// A partner relation as the sorted list of ordered pairs (a, b): b is a partner of a.
using PartnerSets = std::vector<std::pair<int, int>>;

inline PartnerSets sorted(PartnerSets pairs) {
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  return pairs;
}

/// The partners of every cell as the map records them.
inline PartnerSets partnerSets(const ThreatMap& map) {
  PartnerSets pairs;
  for (int c = 0; c < CellCount; ++c) {
    const std::int16_t p = map.partner[c];
    if (isSinglePartner(p)) {
      pairs.emplace_back(c, p);
    } else if (isGroupRef(p)) {
      const PartnerGroup& group = map.groups[p - GroupBase];
      for (int i = 0; i < group.count; ++i) pairs.emplace_back(c, group.members[i]);
    }
  }
  return sorted(std::move(pairs));
}

/// The partners a position implies: the two empty cells of every live three of the player.
inline PartnerSets impliedPartners(const Position& position, Player player) {
  PartnerSets pairs;
  for (int w = 0; w < WindowCount; ++w) {
    if (!codeIn(position.windowCodes[w], threeCodes(player))) continue;
    EmptyCells empty;
    emptyCellsOfWindow(empty, position, WindowIndex(w));
    pairs.emplace_back(empty.cells[0], empty.cells[1]);
    pairs.emplace_back(empty.cells[1], empty.cells[0]);
  }
  return sorted(std::move(pairs));
}

/// Whether a relation fits the map's capacity (20 cells with two or more partners, eight
/// partners per cell).
inline bool fitsCapacity(const PartnerSets& pairs) {
  std::vector<int> partners(CellCount);
  for (const auto& [a, b] : pairs) ++partners[a];
  return std::count_if(partners.begin(), partners.end(), [](int n) { return n >= 2; }) <= MaxGroups &&
         *std::max_element(partners.begin(), partners.end()) <= MaxPartners;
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
    ASSERT_EQ(holdsCell(map.linked, c), hasPartner(map, CellIndex(c))) << "linked bit of cell " << c;
    if (isGroupRef(p)) { ASSERT_LT(p - GroupBase, map.groupCount) << "cell " << c; }
    if (isSinglePartner(p)) { ASSERT_LT(p, CellCount) << "cell " << c; }
  }
  const PartnerSets pairs = partnerSets(map);
  for (const auto& [a, b] : pairs)
    ASSERT_TRUE(std::binary_search(pairs.begin(), pairs.end(), std::pair(b, a)))
        << a << " has partner " << b << " but not the reverse";
}

/// Every recorded pair is implied by the position (after a capacity overflow some implied
/// pairs may be missing, never a wrong one present).
inline void expectSubsetOf(const PartnerSets& recorded, const PartnerSets& implied) {
  for (const auto& pair : recorded)
    ASSERT_TRUE(std::binary_search(implied.begin(), implied.end(), pair)) << pair.first << " - " << pair.second;
}

/// The two records hold the same map entry for entry: linked cells, partner entries, and the
/// groups in use in the same slots.
inline void expectSameRecord(const ThreatMap& kept, const ThreatMap& expected) {
  ASSERT_EQ(kept.linked, expected.linked);
  ASSERT_EQ(kept.partner, expected.partner);
  ASSERT_EQ(kept.groupCount, expected.groupCount);
  for (int g = 0; g < expected.groupCount; ++g) {
    const PartnerGroup &a = kept.groups[g], &b = expected.groups[g];
    ASSERT_EQ(a.owner, b.owner) << "group " << g;
    ASSERT_EQ(a.count, b.count) << "group " << g;
    ASSERT_TRUE(std::equal(a.members.begin(), a.members.begin() + a.count, b.members.begin())) << "group " << g;
  }
}

}  // namespace vireo::test
