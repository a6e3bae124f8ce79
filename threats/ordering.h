#pragma once
// Move orderings: root (stable, by root scores), null-window and full-window nodes (by gain
// plus a four bonus, higher cell first on ties).
#include <array>
#include <cstdint>

#include "position/evaluation.h"
#include "position/move_list.h"
#include "position/threat_map.h"

namespace vireo {

inline constexpr std::int16_t ScoutFourBonus = 16;
inline constexpr std::int16_t FullFourBonus = 12;

using RootScores = std::array<std::int16_t, CellCount>;

/// Stable sort of cells[0 .. searchEnd-1] by score, descending.
void orderRootMoves(MoveList& list, const RootScores& scores);
/// Sort cells[cursor .. searchEnd-1] by key descending, higher cell first on ties.
void orderScoutMoves(MoveList& list, const GainTable& gains, const ThreatMap& threats);
void orderFullMoves(MoveList& list, const GainTable& gains, const ThreatMap& threats);
/// One scan over cells[cursor .. searchEnd-1] for the greatest cell under the node order
/// (bonus 16 or 12); swap it to the cursor and pick it. Needs a non-empty range.
CellIndex pickBestKeyed(MoveList& list, const GainTable& gains, const ThreatMap& threats, std::int16_t bonus);

}  // namespace vireo
