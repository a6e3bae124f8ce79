#pragma once
// Checks on threat maps shared by the unit and the property tests: the partner relation a
// map records, the one a position implies, and the record's own consistency.
#include <gtest/gtest.h>

#include <algorithm>

#include "position/from_scratch.h"
#include "position/threat_map.h"

namespace vireo::test {

// The relations come from the position model's references; named here too for the tests
// that qualify them.
using vireo::fitsCapacity;
using vireo::impliedPartners;
using vireo::partnerSets;
using vireo::PartnerSets;

/// The record is well formed (mapFault finds nothing).
inline void expectConsistent(const ThreatMap& map) { ASSERT_EQ(mapFault(map), ""); }

/// Every recorded pair is implied by the position (after a capacity overflow some implied
/// pairs may be missing, never a wrong one present).
inline void expectSubsetOf(const PartnerSets& recorded, const PartnerSets& implied) {
  for (const auto& pair : recorded)
    ASSERT_TRUE(std::binary_search(implied.begin(), implied.end(), pair))
        << pair.first << " - " << pair.second;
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
    ASSERT_TRUE(std::equal(a.members.begin(), a.members.begin() + a.count, b.members.begin()))
        << "group " << g;
  }
}

}  // namespace vireo::test
