#pragma once
// The records a search keeps stone by stone, computed again from the board alone, and the
// comparisons of kept records with them: the references of the property tests and of the
// checked search build. Slow and allocating: the plain search never calls them.
#include <string>
#include <utility>
#include <vector>

#include "position/evaluation.h"
#include "position/move_list.h"
#include "position/threat_map.h"

namespace vireo {

/// A partner relation as the sorted list of ordered pairs (a, b): b is a partner of a.
using PartnerSets = std::vector<std::pair<int, int>>;

/// The partners of every cell as the map records them.
PartnerSets partnerSets(const ThreatMap& map);
/// The partners a position implies: the two empty cells of every live three of the player.
PartnerSets impliedPartners(const Position& position, Player player);
/// Whether a relation fits the map's capacity (MaxGroups cells with two or more partners,
/// MaxPartners partners per cell).
bool fitsCapacity(const PartnerSets& pairs);

/// What is wrong with the record, empty when it is well formed: groups in use owned by the
/// cells that name them, sizes within the capacity, members distinct, the linked bits those
/// of the cells with a partner, and partnership symmetric.
std::string mapFault(const ThreatMap& map);
/// How the map kept for `player` differs from the position's, empty when it does not: a
/// well-formed record that holds the relation the position implies, as buildThreatMap
/// builds it with the same number of groups; after a capacity overflow on the way here
/// (`overfull`) some implied pairs may be missing, never a wrong one present.
std::string mapDifference(const ThreatMap& kept, const Position& position, Player player,
                          bool overfull);

/// The stones' cells and every cell of their 5 x 5 squares.
CellBits neighbourhoodOf(const Position& position);
/// How the list's candidates differ from the position's (the empty cells near a stone, each
/// listed once in any order, and the neighbourhood they come from), empty when they do not.
std::string candidateDifference(const Position& position, const MoveList& list);
/// The first empty cell whose kept gain for `player` differs from computeEngineGain's or
/// computeOpponentGain's, described; empty when none does (a stone's cell may hold any gain).
std::string gainDifference(const Position& position, const GainTable& kept, Player player);

}  // namespace vireo
