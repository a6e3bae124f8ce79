// The four-threat search: answerFour and nextFour for either attacker.
#include "threats/four_threat.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>

#include "position/line_neighbours.h"

namespace vireo {

namespace {

/// Most links one stone may add while no cell of the map has two partners, for a link that
/// holds the block to be left out: each link opens at most two groups, and no cell has more
/// than five partners then (one before, and at most four windows through the stone holding it).
constexpr int MaxLinksWithoutLimits = MaxGroups / 2;

/// Whether a step entered with this depth can still play a four that the next step answers:
/// below that, every four it tries comes back unproven.
constexpr bool playsFours(std::int16_t depth) { return depth - ThreatStep > ThreatDepthFloor; }

/// Where a cell lies from another on one of its lines within LineReach steps: the direction,
/// and the signed number of steps of DirectionStep. Indexed by the difference of the two
/// cells plus MaxLineDifference; on either board no difference belongs to two lines.
struct LineOffset {
  std::int8_t direction;
  std::int8_t steps;
};
constexpr int MaxLineDifference = LineReach * DirectionStep[DirectionCount - 1];
constexpr std::array<LineOffset, 2 * MaxLineDifference + 1> LineOffsets = [] {
  std::array<LineOffset, 2 * MaxLineDifference + 1> offsets{};
  for (int d = 0; d < DirectionCount; ++d)
    for (int k = -LineReach; k <= LineReach; ++k) {
      if (k == 0) continue;
      LineOffset& entry = offsets[k * DirectionStep[d] + MaxLineDifference];
      if (entry.steps != 0) throw "two lines share a cell difference";
      entry = {std::int8_t(d), std::int8_t(k)};
    }
  return offsets;
}();

/// Per cell and direction: 8 plus the steps from the cell to the first cell of its run's
/// first window (-4 .. 0), so 4 .. 8.
constexpr std::array<std::array<std::uint8_t, DirectionCount>, CellCount> RunFirstShifts = [] {
  std::array<std::array<std::uint8_t, DirectionCount>, CellCount> shifts{};
  for (int c = 0; c < CellCount; ++c)
    for (int d = 0; d < DirectionCount; ++d) {
      const WindowRun& run = CellWindowRanges[c][d];
      shifts[c][d] = std::uint8_t(run.start == NoMove ? 8 : 8 - (c - run.start) / DirectionStep[d]);
    }
  return shifts;
}();

/// The windows through `cell` (bits as hitsThrough gives them) that hold `other`, a cell k
/// steps away on one of its lines (0 < |k| <= LineReach). Window i of that line's run starts
/// i + shift - 8 steps from `cell` (shift from RunFirstShifts) and holds `other` when its
/// start is k - 4 .. k: the five windows from i = k + 4 - shift, less those below 0 (the mask
/// is built 8 bits up and shifted down) and above 4 (no run holds more than five windows).
std::uint32_t windowsHolding(CellIndex cell, CellIndex other) {
  const LineOffset line = LineOffsets[int(other) - int(cell) + MaxLineDifference];
  const int first = line.steps + 12 - RunFirstShifts[cell][line.direction];  // 0 .. 12
  return ((0x1fu << first >> 8) & 0x1fu) << (8 * line.direction);
}

/// The words of a cell's LineNeighbourSets entry that may hold a cell: its cells lie within
/// LineReach rows of it, so within NearWordCount consecutive words (four of the seven on
/// 20x20; on 15x15 all four, and the scans read them all as before).
inline constexpr int NearWordCount =
    std::min(CellWords, (2 * LineReach * (BoardSize + 1)) / 64 + 2);
/// Per cell: the first of the NearWordCount words read for its line neighbours, all of them
/// among those words.
constexpr std::array<std::uint8_t, CellCount> NearFirstWord =
    firstWordsHolding<NearWordCount>(LineNeighbourSets);
/// The first word of the scans near `cell` (followUpPossible, nextFour): 0.8% fewer search
/// instructions on 20x20 than reading all seven words when measured.
inline int nearFirstWord(CellIndex cell) {
  return NearWordCount < CellWords ? NearFirstWord[cell] : 0;
}

/// The set bits of a window mask (hitsThrough's bits), counted with shifts and adds: without
/// a popcnt target std::popcount calls a library routine. With followUpPossible, blockFour and
/// defendFour taking the four's cell once (it was handed down twice, also as the cell whose
/// neighbours are scanned): 1.0% / 0.5% fewer search instructions (20x20 / 15x15) when measured.
constexpr int windowsIn(std::uint32_t x) {
  x -= (x >> 1) & 0x55555555u;
  x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
  x = (x + (x >> 4)) & 0x0f0f0f0fu;
  return int((x * 0x01010101u) >> 24);
}
static_assert(windowsIn(0) == 0 && windowsIn(0x1f1f1f1fu) == 20 && windowsIn(0x80000001u) == 2);

/// Both players' links as a step enters.
struct StepThreats {
  const ThreatMap& attacker;
  const ThreatMap& defender;
};

/// The attacker's four that answerFour reads before its stone counts, and its block.
struct BlockedFour {
  CellIndex fourCell;        ///< the four's stone: its byte is set, its codes are not in yet
  CellIndex block;           ///< the four's completion cell, the defender's one answer
  bool blockIsFour;          ///< the block makes a four of the defender's own
  std::uint32_t madeThrees;  ///< the live threes the four's stone makes (threesThrough)
  /// The windows through fourCell that hold the block (windowsHolding).
  std::uint32_t holdingBlock;
};

/// Whether the attacker may still have a four to play after the block, when neither its four
/// nor the block leaves it a new link (every new three holds the block) and it holds no double-four
/// cell: a cell keeps a partner then only when it had one other than fourCell and the block.
/// The candidates are the cells near the previous four, or the completion of the defender's
/// counter-four when the block makes one (a counter-four read as a group could dissolve into
/// one partner: counted as possible). Inlined by force into answerFour's shortcut, where the
/// compiler left it a call once the maps came as a record: 0.4% / 0.3% more search
/// instructions (20x20 / 15x15) when measured.
[[gnu::always_inline]] inline bool followUpPossible(StepThreats threats, CellIndex fourCell,
                                                    CellIndex block, bool blockIsFour) {
  const auto keepsLink = [&](CellIndex x) {
    const PartnerEntry p = threats.attacker.partner[x];
    return keepsPartnerWithout(p, fourCell) && keepsPartnerWithout(p, block);
  };
  if (blockIsFour) {
    const PartnerEntry counter = threats.defender.partner[block];
    return isGroupRef(counter) || keepsLink(partnerCell(counter));
  }
  // The linked cells near the four, a word at a time.
  const CellBits& near = LineNeighbourSets[fourCell];
  const int first = nearFirstWord(fourCell);
  for (int w = first; w < first + NearWordCount; ++w)
    for (std::uint64_t bits = threats.attacker.linked[w] & near[w]; bits != 0; bits &= bits - 1)
      if (keepsLink(CellIndex(w * 64 + std::countr_zero(bits)))) return true;
  return false;
}

/// The attacker's links after its four and the block, as linksAfterBlock gives them (of
/// `four`, only fourCell, block, madeThrees and holdingBlock are read). Inlined by force
/// into blockFour (see blockFour for the figure).
template <Player Attacker>
[[gnu::always_inline]] inline void blockedLinks(ThreatMap& after, const ThreatMap& before,
                                                const Position& position, const BlockedFour& four) {
  const CellIndex fourCell = four.fourCell;
  copyThreatMap(after, before);
  // The threes that hold the block link it to another cell, and the block's stone takes those
  // links again. Without a cell of two partners, and with few links, no limit of the map can
  // drop a link, so the others come out the same when those are left out. (Under the standard
  // rule the four's own stones flank every three through the four and the block.)
  std::uint32_t linked = four.madeThrees;
  if constexpr (!StandardRule)
    if (const std::uint32_t holding = four.holdingBlock & four.madeThrees;
        holding != 0 && before.groupCount == 0 &&
        windowsIn(four.madeThrees) <= MaxLinksWithoutLimits)
      linked &= ~holding;
  updateOwnThreatMap(after,
                     position,
                     fourCell,
                     {linked, threesKilled(position, fourCell, pendingStone(Attacker))});
  unlinkCell(after, four.block);
}

/// The attacker's four on fourCell, completed on `block`, that the shortcut of answerFour
/// leaves open: the block, and the step after it. Out of line, so that the shortcut stays
/// short where nextFour inlines it (measured with blockedLinks, defendFour and the gain
/// update's inlining: see slideRun).
template <Player Attacker>
[[gnu::noinline]] Value blockFour(Position& position, std::int16_t nextDepth, std::uint16_t ply,
                                  StepThreats threats, const BlockedFour& four) {
  constexpr Player Defender = otherPlayer(Attacker);
  ThreatMap attacker;
  blockedLinks<Attacker>(attacker, threats.attacker, position, four);

  // A quiet block that leaves a double-four cell standing loses at once: a cell that keeps
  // two partners without the block, which is one of a group once the block's links are gone.
  if (!four.blockIsFour && attacker.groupCount != 0) return lossValue(ply + SurvivingGroupPlies);
  if (!playsFours(nextDepth)) return 0;

  const PlacedStone fourStone(position, four.fourCell, Attacker);
  ThreatMap defenderCopy;
  const ThreatMap& defender = withoutCell(defenderCopy, threats.defender, four.fourCell);
  position.board[four.block] = Defender;
  const Value result = nextFour<Attacker>(
      position, nextDepth, std::uint16_t(ply + 1), attacker, defender, four.block, four.fourCell);
  position.board[four.block] = Empty;
  return Value(-result);
}

/// The defender's answer to the attacker's four on fourCell, valued from the defender's view:
/// a double four loses at once, a four whose block leaves the attacker nothing new proves
/// nothing (the shortcut), any other is blocked and followed (blockFour). The body of
/// answerFour, inlined into nextFour's loop: most fours end at the shortcut (see blockFour for
/// the figure).
template <Player Attacker>
[[gnu::always_inline]] inline Value defendFour(Position& position, std::int16_t depth,
                                               std::uint16_t ply, StepThreats threats,
                                               CellIndex fourCell) {
  if (depth <= ThreatDepthFloor) return 0;

  // The four's completion cell, or a double four that wins outright.
  const PartnerEntry partner = threats.attacker.partner[fourCell];
  if (isGroupRef(partner)) return lossValue(ply + DoubleFourPlies);
  if (!isLinked(partner)) return 0;
  const CellIndex block = partnerCell(partner);

  // Whether the block makes a four of the defender's own, read before the four's stone takes
  // fourCell out of the defender's links. Without one, the shortcut below may end the proof;
  // with one, only a further step can, and a step too shallow to play a four proves nothing.
  const bool blockIsFour = keepsPartnerWithout(threats.defender.partner[block], fourCell);
  const std::int16_t nextDepth = std::int16_t(depth - ThreatStep);
  if (blockIsFour && !playsFours(nextDepth)) return 0;

  // The live threes the four's stone makes, read from the codes before the stone counts.
  // Those that hold the block pair it with another cell, and all their links go again when
  // the block's stone takes the block's links: only the others can leave a new link.
  // Under the standard rule no such three holds the block: the four's own stones beyond it
  // flank every window through the four and the block, so the windows need not be found
  // (0.7% fewer search instructions on 15x15 when measured).
  const std::uint32_t madeThrees = threesThrough(position, fourCell, pendingStone(Attacker));
  const std::uint32_t holdingBlock = StandardRule ? 0 : windowsHolding(fourCell, block);
  assert(!StandardRule || (madeThrees & windowsHolding(fourCell, block)) == 0);
  const bool madeApart = (madeThrees & ~holdingBlock) != 0;

  // Most fours leave the attacker nothing new once blocked: no double-four cell can stand
  // after the block, and when no four is left to follow, nothing is proven, without playing
  // the stones.
  if (threats.attacker.groupCount == 0 && !madeApart &&
      (!playsFours(nextDepth) || !followUpPossible(threats, fourCell, block, blockIsFour)))
    return 0;
  const BlockedFour four{fourCell, block, blockIsFour, madeThrees, holdingBlock};
  return blockFour<Attacker>(position, nextDepth, ply, threats, four);
}

}  // namespace

void linksAfterBlock(ThreatMap& after, const ThreatMap& before, const Position& position,
                     Player attacker, CellIndex fourCell, CellIndex block,
                     std::uint32_t madeThrees) {
  const BlockedFour four{fourCell, block, false, madeThrees, windowsHolding(fourCell, block)};
  if (attacker == Engine)
    blockedLinks<Engine>(after, before, position, four);
  else
    blockedLinks<Opponent>(after, before, position, four);
}

template <Player Attacker>
Value answerFour(Position& position, std::int16_t depth, std::uint16_t ply,
                 const ThreatMap& defenderThreats, const ThreatMap& attackerThreats,
                 CellIndex fourCell) {
  return defendFour<Attacker>(position, depth, ply, {attackerThreats, defenderThreats}, fourCell);
}

template <Player Attacker>
Value nextFour(Position& position, std::int16_t depth, std::uint16_t ply,
               const ThreatMap& attackerThreats, const ThreatMap& defenderThreats,
               CellIndex blockCell, CellIndex fourCell) {
  constexpr Player Defender = otherPlayer(Attacker);
  // Every four played from here would come back unproven.
  if (!playsFours(depth)) return 0;

  // A block that makes a double four for the defender ends the proof.
  const PartnerEntry counter = defenderThreats.partner[blockCell];
  if (isGroupRef(counter)) return 0;

  // The fours to try: the linked cells on the lines through the previous four, within reach,
  // or, when the block made a four, its completion, which the attacker must block with a four.
  // They lie within NearWordCount words from `first` (the completion's word among them).
  CellBits fours{};
  std::uint64_t any = 0;
  int first;
  if (!isLinked(counter)) {
    const CellBits& near = LineNeighbourSets[fourCell];
    first = nearFirstWord(fourCell);
    for (int w = first; w < first + NearWordCount; ++w)
      any |= fours[w] = attackerThreats.linked[w] & near[w];
  } else {
    const CellIndex completion = partnerCell(counter);
    first = std::min(completion / 64, CellWords - NearWordCount);
    if (hasPartner(attackerThreats, completion)) {
      addCell(fours, completion);
      any = 1;
    }
  }
  if (any == 0) return 0;

  // The block's stone, and the defender's links after it.
  const PlacedStone block(position, blockCell, Defender);
  ThreatMap defenderCopy;
  const ThreatMap& defender =
      withOwnStone(defenderCopy, defenderThreats, position, Defender, blockCell);
  const std::int16_t nextDepth = std::int16_t(depth - ThreatStep);
  const std::uint16_t nextPly = std::uint16_t(ply + 1);
  // In ascending order, a word at a time; the first four that wins ends the search (the
  // defender's answer is 0 or a loss).
  for (int w = first; w < first + NearWordCount; ++w)
    for (std::uint64_t bits = fours[w]; bits != 0; bits &= bits - 1) {
      const CellIndex x = CellIndex(w * 64 + std::countr_zero(bits));
      position.board[x] = Attacker;
      const Value v =
          defendFour<Attacker>(position, nextDepth, nextPly, {attackerThreats, defender}, x);
      position.board[x] = Empty;
      if (v != 0) return Value(-v);
    }
  return 0;
}

template Value answerFour<Engine>(Position&, std::int16_t, std::uint16_t, const ThreatMap&,
                                  const ThreatMap&, CellIndex);
template Value answerFour<Opponent>(Position&, std::int16_t, std::uint16_t, const ThreatMap&,
                                    const ThreatMap&, CellIndex);
template Value nextFour<Engine>(Position&, std::int16_t, std::uint16_t, const ThreatMap&,
                                const ThreatMap&, CellIndex, CellIndex);
template Value nextFour<Opponent>(Position&, std::int16_t, std::uint16_t, const ThreatMap&,
                                  const ThreatMap&, CellIndex, CellIndex);

}  // namespace vireo
