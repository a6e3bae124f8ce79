#include "position/from_scratch.h"

#include <algorithm>
#include <set>

namespace vireo {

namespace {

/// The pairs sorted, each once.
PartnerSets sorted(PartnerSets pairs) {
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  return pairs;
}

std::string describe(const PartnerSets& pairs) {
  std::string text;
  // Appended piece by piece: g++ 12 warns (-Wrestrict, wrongly) on " " + std::to_string(a).
  for (const auto& [a, b] : pairs) {
    text += ' ';
    text += std::to_string(a);
    text += '-';
    text += std::to_string(b);
  }
  return text.empty() ? " none" : text;
}

}  // namespace

PartnerSets partnerSets(const ThreatMap& map) {
  PartnerSets pairs;
  for (int c = 0; c < CellCount; ++c) {
    const PartnerEntry p = map.partner[c];
    if (isSinglePartner(p)) {
      pairs.emplace_back(c, partnerCell(p));
    } else if (isGroupRef(p)) {
      const PartnerGroup& group = map.groups[groupIndex(p)];
      for (int i = 0; i < group.count; ++i) pairs.emplace_back(c, group.members[i]);
    }
  }
  return sorted(std::move(pairs));
}

PartnerSets impliedPartners(const Position& position, Player player) {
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

bool fitsCapacity(const PartnerSets& pairs) {
  std::vector<int> partners(CellCount);
  for (const auto& [a, b] : pairs) ++partners[a];
  return std::count_if(partners.begin(), partners.end(), [](int n) { return n >= 2; }) <=
             MaxGroups &&
         *std::max_element(partners.begin(), partners.end()) <= MaxPartners;
}

std::string mapFault(const ThreatMap& map) {
  const auto at = [](const char* what, int i) {
    return std::string(what) + " " + std::to_string(i);
  };
  if (map.groupCount > MaxGroups)
    return "group count " + std::to_string(map.groupCount) + " above the capacity";
  for (int g = 0; g < map.groupCount; ++g) {
    const PartnerGroup& group = map.groups[g];
    if (group.count < 2 || group.count > MaxPartners) return at("size out of range in group", g);
    if (group.owner >= CellCount || map.partner[group.owner] != groupEntry(g))
      return at("owner not naming group", g);
    if (std::set<int>(group.members.begin(), group.members.begin() + group.count).size() !=
        size_t(group.count))
      return at("members repeated in group", g);
  }
  for (int c = 0; c < CellCount; ++c) {
    const PartnerEntry p = map.partner[c];
    if (holdsCell(map.linked, c) != hasPartner(map, CellIndex(c)))
      return at("linked bit wrong at cell", c);
    if (isGroupRef(p) && groupIndex(p) >= map.groupCount)
      return at("unused group named by cell", c);
    if (isSinglePartner(p) && partnerCell(p) >= CellCount)
      return at("partner off the board at cell", c);
  }
  const PartnerSets pairs = partnerSets(map);
  for (const auto& [a, b] : pairs)
    if (!std::binary_search(pairs.begin(), pairs.end(), std::pair(b, a)))
      return std::to_string(a) + " has partner " + std::to_string(b) + " but not the reverse";
  return {};
}

std::string mapDifference(const ThreatMap& kept, const Position& position, Player player,
                          bool overfull) {
  if (std::string fault = mapFault(kept); !fault.empty()) return fault;
  const PartnerSets pairs = partnerSets(kept);
  const PartnerSets implied = impliedPartners(position, player);
  if (overfull) {
    for (const auto& pair : pairs)
      if (!std::binary_search(implied.begin(), implied.end(), pair))
        return "pair " + std::to_string(pair.first) + "-" + std::to_string(pair.second) +
               " not implied";
    return {};
  }
  ThreatMap fresh;
  buildThreatMap(fresh, position, player);
  if (pairs != implied) return "pairs" + describe(pairs) + ", implied" + describe(implied);
  if (pairs != partnerSets(fresh))
    return "pairs" + describe(pairs) + ", built" + describe(partnerSets(fresh));
  if (kept.groupCount != fresh.groupCount)
    return std::to_string(kept.groupCount) + " groups, built " + std::to_string(fresh.groupCount);
  return {};
}

CellBits neighbourhoodOf(const Position& position) {
  CellBits near{};
  for (int s = 0; s < CellCount; ++s)
    if (position.board[s] != Empty) {
      addCell(near, s);
      for (int k = 0; k < NeighbourTable[s].count(); ++k) addCell(near, NeighbourTable[s].cells[k]);
    }
  return near;
}

std::string candidateDifference(const Position& position, const MoveList& list) {
  const CellBits near = neighbourhoodOf(position);
  if (list.neighbourhood != near) return "neighbourhood differs";
  std::vector<int> listed(list.cells.begin(), list.cells.begin() + list.count), expected;
  for (int c = 0; c < CellCount; ++c)
    if (position.board[c] == Empty && holdsCell(near, c)) expected.push_back(c);
  std::sort(listed.begin(), listed.end());
  if (listed == expected) return {};
  std::vector<int> extra, missing;
  std::set_difference(
      listed.begin(), listed.end(), expected.begin(), expected.end(), std::back_inserter(extra));
  std::set_difference(
      expected.begin(), expected.end(), listed.begin(), listed.end(), std::back_inserter(missing));
  std::string text = std::to_string(listed.size()) + " cells listed, " +
                     std::to_string(expected.size()) + " expected;";
  for (const int c : extra) text += " extra " + std::to_string(c);
  for (const int c : missing) text += " missing " + std::to_string(c);
  return text.back() == ';' ? text + " a cell listed twice" : text;
}

std::string gainDifference(const Position& position, const GainTable& kept, Player player) {
  GainTable fresh;
  if (player == Engine)
    computeEngineGain(fresh, position);
  else
    computeOpponentGain(fresh, position);
  for (int c = 0; c < CellCount; ++c)
    if (position.board[c] == Empty && kept.gains[c] != fresh.gains[c])
      return "cell " + std::to_string(c) + ": kept " + std::to_string(kept.gains[c]) +
             ", from scratch " + std::to_string(fresh.gains[c]);
  return {};
}

}  // namespace vireo
