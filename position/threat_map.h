#pragma once
// Per player, the links between the two empty cells of every live three: a stone on either
// cell makes a four completed on the other.
#include <array>
#include <cstdint>
#include <type_traits>

#include "position/position.h"

namespace vireo {

inline constexpr std::int16_t GroupBase = 32000;  ///< partner >= GroupBase: group number + GroupBase
inline constexpr int MaxGroups = 20;
inline constexpr int MaxPartners = 8;

/// A cell with two or more partners (a double-four cell).
struct PartnerGroup {
  std::array<CellIndex, MaxPartners> members;
  std::uint16_t count;  ///< at least 2 while in use
  CellIndex owner;      ///< the cell whose partner entry names this group
};

/// partner[c]: NoMove (no partner), a cell (exactly one partner), or GroupBase + g.
/// Copied whole by every search node: fixed size, no heap.
struct ThreatMap {
  std::array<std::int16_t, CellCount> partner;
  std::array<PartnerGroup, MaxGroups> groups;
  std::uint16_t groupCount;
};
static_assert(sizeof(PartnerGroup) == 2 * (MaxPartners + 2));
static_assert(sizeof(ThreatMap) == 2 * CellCount + MaxGroups * sizeof(PartnerGroup) + 2);
static_assert(std::is_trivially_copyable_v<ThreatMap>);

inline bool hasPartner(const ThreatMap& map, CellIndex c) { return map.partner[c] != std::int16_t(NoMove); }
inline bool isGroupRef(std::int16_t p) { return p != std::int16_t(NoMove) && p >= GroupBase; }
inline bool isSinglePartner(std::int16_t p) { return p != std::int16_t(NoMove) && p < GroupBase; }

/// The player's map built from scratch: live threes in ascending window order.
void buildThreatMap(ThreatMap& map, const Position& position, Player player);
/// Make a and b partners (add b to a, then a to b). A link that would need a ninth partner
/// of a or b, or a twenty-first group, is ignored as a whole, so partnership stays symmetric.
void linkCells(ThreatMap& map, CellIndex a, CellIndex b);
/// Remove every partnership of c (c received a stone).
void unlinkCell(ThreatMap& map, CellIndex c);
/// Standard rule: remove the one partnership a-b.
void unlinkPair(ThreatMap& map, CellIndex a, CellIndex b);
/// Link the two empty cells (earlier, later in line order) of every window through c, in
/// ascending window order, whose code belongs to `codes`.
void linkThreesThrough(ThreatMap& map, const Position& position, CellIndex c, CodeSet codes);
/// Bring player's map up to date after a stone of `stone` on c (codes include the stone).
void updateThreatMap(ThreatMap& map, const Position& position, Player player, CellIndex c, Player stone);
/// Horizon variant for the engine map: an engine stone on c is on the board but not yet in
/// the codes.
void updateEngineThreatMapHorizon(ThreatMap& map, const Position& position, CellIndex c);

}  // namespace vireo
