#pragma once
// Move orderings: root (stable, by root scores), null-window and full-window nodes (by gain
// plus a four bonus, higher cell first on ties).
#include <array>
#include <cstdint>

#include "position/evaluation.h"
#include "position/move_list.h"
#include "position/threat_map.h"

namespace vireo {

/// Key bonus of a cell that makes a four for the mover, in null-window and full-window nodes.
inline constexpr std::int16_t ScoutFourBonus = 16;
inline constexpr std::int16_t FullFourBonus = 12;

using RootScores = std::array<std::int16_t, CellCount>;

/// Node key of a cell: the mover's gain, plus the bonus when the cell makes a four for the
/// mover; 16-bit, wrapping.
inline std::int16_t moveKey(const GainTable& gains, const ThreatMap& threats, CellIndex cell, std::int16_t bonus) {
  return std::int16_t(gains.gains[cell] + (hasPartner(threats, cell) ? bonus : 0));
}

/// The node key and the cell packed into one unsigned number that orders like the node
/// order: the key, offset to unsigned, in the high half and the cell in the low half, so
/// that a greater number is a larger key or, on equal keys, the higher cell.
inline std::uint32_t packedMoveKey(const GainTable& gains, const ThreatMap& threats, CellIndex cell,
                                   std::int16_t bonus) {
  const std::uint32_t key = std::uint16_t(moveKey(gains, threats, cell, bonus)) ^ 0x8000u;
  return key << 16 | cell;
}

/// The node order of cells[cursor .. searchEnd-1] taken one move at a time, for nodes that
/// try only a few of their moves: the keys are packed once, and each pick scans them for the
/// greatest and swaps it to the cursor, in the keys and in the list alike. The moves come in
/// the order orderScoutMoves / orderFullMoves give them; the cells not yet picked lie in
/// another order than after those sorts. 1.6 KB: keep it off frames that recurse deeply.
class SelectionOrder {
 public:
  SelectionOrder(const MoveList& list, const GainTable& gains, const ThreatMap& threats, std::int16_t bonus);
  /// The greatest cell of cells[cursor .. searchEnd-1], moved to the cursor and picked. The
  /// caller checks remainingMoves first and changes no cell of the list in between.
  CellIndex pick(MoveList& list);

 private:
  /// Copies of cells[base_ ..], permuted alike, with their keys; padded for reads of eight.
  std::array<std::int16_t, CellCount + 8> keys_;
  std::array<CellIndex, CellCount + 8> cells_;
  int base_;
  int size_;
};

/// Stable sort of cells[0 .. searchEnd-1] by score, descending; equal scores keep their
/// order. Allocates nothing.
void orderRootMoves(MoveList& list, const RootScores& scores);
/// Sort cells[cursor .. searchEnd-1] in place by node key descending (bonus 16 or 12), higher
/// cell first on equal keys. With fewer than two remaining moves nothing is sorted.
void orderScoutMoves(MoveList& list, const GainTable& gains, const ThreatMap& threats);
void orderFullMoves(MoveList& list, const GainTable& gains, const ThreatMap& threats);
/// One scan over cells[cursor .. searchEnd-1] (beyond pickEnd too) for the greatest cell
/// under the node order with this bonus; swap it to the cursor and pick it. An empty range
/// picks nothing and gives NoMove.
CellIndex pickBestKeyed(MoveList& list, const GainTable& gains, const ThreatMap& threats, std::int16_t bonus);

}  // namespace vireo
