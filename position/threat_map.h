#pragma once
// Per player, the links between the two empty cells of every live three: a stone on either
// cell makes a four completed on the other.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "position/position.h"
#include "position/simd.h"

namespace vireo {

inline constexpr int MaxGroups = 20;
inline constexpr int MaxPartners = 8;

/// A cell's partner entry: NoPartner (no partner), a cell (exactly one partner), or a group
/// entry GroupBase + g (two or more: group g). NoPartner, 32767, lies above the group
/// entries, so an entry is read only through the helpers below, where that order is
/// accounted for once.
using PartnerEntry = std::int16_t;
inline constexpr PartnerEntry NoPartner = PartnerEntry(NoMove);
inline constexpr PartnerEntry GroupBase = 32000;
static_assert(CellCount <= GroupBase && GroupBase + MaxGroups <= NoPartner);

constexpr PartnerEntry cellEntry(CellIndex cell) { return PartnerEntry(cell); }
constexpr PartnerEntry groupEntry(int g) { return PartnerEntry(GroupBase + g); }
/// Whether the entry names any partner.
constexpr bool isLinked(PartnerEntry p) { return p != NoPartner; }
/// Whether the entry names a group: the cell has two or more partners.
constexpr bool isGroupRef(PartnerEntry p) { return unsigned(p - GroupBase) < unsigned(MaxGroups); }
/// Whether the entry names exactly one partner, a cell (NoPartner lies above GroupBase).
constexpr bool isSinglePartner(PartnerEntry p) { return p < GroupBase; }
/// Whether the entry names `cell` as the one partner.
constexpr bool isPartnerCell(PartnerEntry p, CellIndex cell) { return p == cellEntry(cell); }
/// The one partner of a single-partner entry, and the group of a group entry.
constexpr CellIndex partnerCell(PartnerEntry p) { return CellIndex(p); }
constexpr int groupIndex(PartnerEntry p) { return p - GroupBase; }
/// Whether a cell keeps a partner once the links of `gone` go (a stone took it): partnership
/// is symmetric, so only a cell whose one partner was `gone` loses its last; a group keeps at
/// least one member. The cell keeps a four there, in other words.
constexpr bool keepsPartnerWithout(PartnerEntry p, CellIndex gone) {
  return isLinked(p) && !isPartnerCell(p, gone);
}
/// !isLinked for eight entries at once: set where the entry names no partner.
inline Lanes unlinkedLanes(Lanes entries) { return equalLanes(entries, everyLane(NoPartner)); }
/// keepsPartnerWithout for eight entries at once, each with its own `gone` lane: set where
/// the partner is lost (or there was none).
inline Lanes partnerLostLanes(Lanes entries, Lanes gone) {
  return orLanes(unlinkedLanes(entries), equalLanes(entries, gone));
}

/// What the side to move loses by, added to its ply number (lossValue): a double four just
/// made against it is completed two plies on; a double-four cell that its move leaves
/// standing, four plies on.
inline constexpr unsigned DoubleFourPlies = 2;
inline constexpr unsigned SurvivingGroupPlies = 4;

/// A cell with two or more partners (a double-four cell).
struct PartnerGroup {
  std::array<CellIndex, MaxPartners> members;
  std::uint16_t count;  ///< at least 2 while in use
  CellIndex owner;      ///< the cell whose partner entry names this group
};

/// partner[c]: c's partner entry. Bit c of `linked` is set exactly when c has a partner, so
/// that the linked cells of a region are found with a few word operations. Copied by the
/// search nodes: fixed size, no heap.
struct ThreatMap {
  CellBits linked;
  std::array<PartnerEntry, CellCount> partner;
  std::array<PartnerGroup, MaxGroups> groups;
  std::uint16_t groupCount;
};
static_assert(sizeof(PartnerGroup) == 2 * (MaxPartners + 2));
static_assert(offsetof(ThreatMap, groupCount) ==
              8 * CellWords + 2 * CellCount + MaxGroups * sizeof(PartnerGroup));
static_assert(std::is_trivially_copyable_v<ThreatMap>);

inline bool hasPartner(const ThreatMap& map, CellIndex c) { return isLinked(map.partner[c]); }

/// The codes of each single class of CodeSet (by bit number): every class holds at most three
/// codes; unused slots hold a code no window can have.
inline constexpr int ClassCodeSlots = 3;
inline constexpr std::array<std::array<WindowCode, ClassCodeSlots>, 8> ClassCodeValues = [] {
  std::array<std::array<WindowCode, ClassCodeSlots>, 8> values{};
  for (int bit = 0; bit < 8; ++bit) {
    int count = 0;
    for (auto& v : values[bit]) v = 0xffff;
    for (int c = 0; c < CodeLimit; ++c)
      if (CodeClasses[c] & (1 << bit)) {
        if (count == ClassCodeSlots) throw "a code class holds more than three codes";
        values[bit][count++] = WindowCode(c);
      }
  }
  return values;
}();

/// ClassCodeValues spread over eight lanes each, to be loaded as they are.
struct alignas(16) CodeLanes {
  std::array<WindowCode, 8> lanes;
};
inline constexpr std::array<std::array<CodeLanes, ClassCodeSlots>, 8> ClassCodeLanes = [] {
  std::array<std::array<CodeLanes, ClassCodeSlots>, 8> spread{};
  for (int bit = 0; bit < 8; ++bit)
    for (int i = 0; i < ClassCodeSlots; ++i) spread[bit][i].lanes.fill(ClassCodeValues[bit][i]);
  return spread;
}();

/// The most codes any single class holds: one in the freestyle build, where a class fixes
/// both players' stones in the window; the slots beyond are never compared.
inline constexpr int ClassCodesUsed = [] {
  int most = 0;
  for (const auto& values : ClassCodeValues) {
    int used = 0;
    for (const WindowCode v : values) used += v != 0xffff;
    most = used > most ? used : most;
  }
  return most;
}();

/// Per cell: bit 8d + i for window i of its run in direction d, when the runs of all four
/// directions can be read as blocks of eight codes; 0 when one block would read past the codes.
inline constexpr std::array<std::uint32_t, CellCount> RunLaneMasks = [] {
  std::array<std::uint32_t, CellCount> masks{};
  for (int c = 0; c < CellCount; ++c) {
    bool fits = true;
    for (int d = 0; d < DirectionCount; ++d) {
      const WindowRun& run = CellWindowRanges[c][d];
      fits = fits && run.first + 8 <= WindowCount;
      masks[c] |= ((1u << (run.end - run.first)) - 1) << (8 * d);
    }
    if (!fits) masks[c] = 0;
  }
  return masks;
}();

/// Finds the windows of a run through a cell whose code plus `shift` belongs to `codes`.
class RunMatcher {
 public:
  explicit RunMatcher(CodeSet codes, WindowCode shift = 0) : codes_(codes), shift_(shift) {
    // One class: eight codes are compared at once with its (at most three) codes less the shift.
    single_ = codes != NoCodes && (unsigned(codes) & (unsigned(codes) - 1)) == 0;
    const int bit = single_ ? std::countr_zero(unsigned(codes)) : 0;
    for (int i = 0; i < ClassCodeSlots; ++i)
      lanes_[i] = shift == 0 ? loadAlignedLanes(ClassCodeLanes[bit][i].lanes.data())
                             : everyLane(std::int16_t(ClassCodeValues[bit][i] - shift));
  }
  /// `codes` a single class only: bit i set for each lane i of `codes` whose code matches.
  unsigned matchLanes(Lanes codes) const {
    if constexpr (ClassCodesUsed == 1) return laneBits(equalLanes(codes, lanes_[0]));
    return laneBits(equalToAny(codes, lanes_[0], lanes_[1], lanes_[2]));
  }
  /// Bit i set for window run.first + i when it matches.
  unsigned hits(const Position& position, const WindowRun& run) const {
    const int length = run.end - run.first;
    if (single_ && run.first + 8 <= WindowCount)
      return matchLanes(loadLanes(position.windowCodes.data() + run.first)) & ((1u << length) - 1);
    // Several classes, or a run whose block of eight would read past the codes.
    unsigned hits = 0;
    for (int i = 0; i < length; ++i)
      if (codeIn(WindowCode(position.windowCodes[run.first + i] + shift_), codes_)) hits |= 1u << i;
    return hits;
  }
  /// Bit 8d + i set for window i of the cell's run in direction d when it matches. Inlined
  /// by force, as forEachHitThrough and withOwnStone: without the three, 1.0% more search
  /// instructions on 15x15 when measured (20x20 unchanged).
  [[gnu::always_inline]] std::uint32_t hitsThrough(const Position& position, CellIndex cell) const {
    const std::array<WindowRun, DirectionCount>& runs = CellWindowRanges[cell];
    if (const std::uint32_t valid = RunLaneMasks[cell]; single_ && valid != 0) {
      const WindowCode* codes = position.windowCodes.data();
      const auto match = [&](int d) {
        const Lanes block = loadLanes(codes + runs[d].first);
        if constexpr (ClassCodesUsed == 1) return equalLanes(block, lanes_[0]);
        return equalToAny(block, lanes_[0], lanes_[1], lanes_[2]);
      };
      return (laneBits(match(0), match(1)) | laneBits(match(2), match(3)) << 16) & valid;
    }
    std::uint32_t hits = 0;
    for (int d = 0; d < DirectionCount; ++d) hits |= this->hits(position, runs[d]) << (8 * d);
    return hits;
  }

 private:
  CodeSet codes_;
  WindowCode shift_;
  bool single_;
  Lanes lanes_[ClassCodeSlots];
};

/// The first two empty cells, in line order, of the window that starts on `start` and steps
/// by `step`; the window has at least two.
inline void twoEmptyCells(const Position& position, int start, int step, CellIndex& a,
                          CellIndex& b) {
  // The five cells as bytes, then bit k set for an empty k-th cell.
  const std::uint8_t* cell = position.board.data() + start;
  const std::ptrdiff_t stride = step;
  std::uint64_t cells = 0;
#pragma GCC unroll 5
  for (int k = 0; k < 5; ++k) cells |= std::uint64_t(cell[k * stride]) << (8 * k);
  const unsigned empty = zeroBytes(cells) & 0x1fu;
  a = CellIndex(start + std::countr_zero(empty) * step);
  b = CellIndex(start + std::countr_zero(empty & (empty - 1)) * step);
}

/// Calls visit(a, b) with the two empty cells, in line order, of every window through `cell`
/// whose bit (as hitsThrough gives them) is set in `hits`, direction by direction in window
/// order, until visit returns false; false when it was stopped. Inlined by force: see
/// hitsThrough.
template <typename Visit>
[[gnu::always_inline]] inline bool forEachHitThrough(const Position& position, CellIndex cell,
                                                     std::uint32_t hits, Visit&& visit) {
  for (; hits != 0; hits &= hits - 1) {
    const int bit = std::countr_zero(hits), d = bit / 8;
    CellIndex a, b;
    twoEmptyCells(position,
                  CellWindowRanges[cell][d].start + bit % 8 * DirectionStep[d],
                  DirectionStep[d],
                  a,
                  b);
    if (!visit(a, b)) return false;
  }
  return true;
}

/// Bit k set for each window FlankWindows[cell].windows[k] whose code plus `shift` belongs to
/// the single class `codes` (standard rule; 0 under the freestyle rule, where no window has
/// flanks). This and the three below are inlined by force: without them, 1.8% / 0.1% more
/// search instructions (15x15 / 20x20) when measured.
[[gnu::always_inline]] inline unsigned flankedHits(const Position& position, CellIndex cell,
                                                   CodeSet codes, WindowCode shift = 0) {
  if constexpr (!StandardRule) return 0;
  const FlankWindowRow& row = FlankWindows[cell];
  const WindowCode* code = position.windowCodes.data();
  const Lanes flanked = gatherLanes([&](int k) { return code[row.windows[k]]; });
  return RunMatcher(codes, shift).matchLanes(flanked) & ((1u << row.count()) - 1);
}

/// The live threes of the stone's player through `cell` with the stone (bits as hitsThrough
/// gives them).
[[gnu::always_inline]] inline std::uint32_t threesThrough(const Position& position, CellIndex cell,
                                                          StoneCodes stone) {
  return RunMatcher(threeCodes(stone.player), stone.throughShift()).hitsThrough(position, cell);
}
/// Standard rule: the threes of the stone's player that the stone on `cell` kills from a
/// flank cell (bits as flankedHits gives them): live threes without it.
[[gnu::always_inline]] inline unsigned threesKilled(const Position& position, CellIndex cell,
                                                    StoneCodes stone) {
  return flankedHits(position, cell, killedThreeCodes(stone.player), stone.flankedShift());
}

/// What a stone of a player on a cell does to the player's map besides taking the cell's own
/// links: the live threes it makes through the cell (threesThrough) and, under the standard
/// rule, the threes it kills from a flank cell (threesKilled).
struct OwnStoneThrees {
  std::uint32_t made;
  unsigned killed;
};
[[gnu::always_inline]] inline OwnStoneThrees ownStoneThrees(const Position& position,
                                                            CellIndex cell, StoneCodes stone) {
  return {threesThrough(position, cell, stone), threesKilled(position, cell, stone)};
}

/// No links: every cell without a partner, no groups.
inline void clearThreatMap(ThreatMap& map) {
  map.linked = {};
  map.partner.fill(NoPartner);
  map.groups = {};
  map.groupCount = 0;
}
/// The player's map built from scratch: live threes in ascending window order.
void buildThreatMap(ThreatMap& map, const Position& position, Player player);
/// Make a and b partners (add b to a, then a to b). A link that would need a ninth partner
/// of a or b, or a twenty-first group, is ignored as a whole, so partnership stays symmetric.
void linkCells(ThreatMap& map, CellIndex a, CellIndex b);
/// unlinkCell of a cell that has a partner.
void unlinkLinkedCell(ThreatMap& map, CellIndex c);
/// Remove every partnership of c (c received a stone).
inline void unlinkCell(ThreatMap& map, CellIndex c) {
  if (hasPartner(map, c)) unlinkLinkedCell(map, c);
}
/// Standard rule: remove the one partnership a-b.
void unlinkPair(ThreatMap& map, CellIndex a, CellIndex b);
/// Bring player's map up to date after a stone of `stone` on c (codes include the stone).
/// The tests' plain reference for updateOwnThreatMap, withOwnStone and withoutCell.
void updateThreatMap(ThreatMap& map, const Position& position, Player player, CellIndex c,
                     Player stone);
/// As updateThreatMap for the player's own stone on c, with the threes it makes and kills
/// already found.
void updateOwnThreatMap(ThreatMap& map, const Position& position, CellIndex c,
                        OwnStoneThrees threes);
/// The double-four groups that a stone's links open in `map`, which holds none: `hits` the
/// windows through `cell` whose two empty cells the stone links (as hitsThrough gives them),
/// the groups written into `links.groups` and `links.groupCount` as updateOwnThreatMap would
/// leave them before it unlinks any three the stone kills (the rest of `links` is left
/// unwritten), without a copy of the map.
void groupsOfMadeLinks(ThreatMap& links, const ThreatMap& map, const Position& position,
                       CellIndex cell, std::uint32_t hits);
/// Horizon variant for the engine map: updateOwnThreatMap for a pending engine stone on c (on
/// the board, not yet in the codes).
void updateEngineThreatMapHorizon(ThreatMap& map, const Position& position, CellIndex c);

}  // namespace vireo
