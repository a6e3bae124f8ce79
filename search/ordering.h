#pragma once
// Move orderings: root (stable, by root scores), null-window and full-window nodes (by gain
// plus a four bonus, higher cell first on ties).
#include <array>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "position/evaluation.h"
#include "position/move_list.h"
#include "position/record_copy.h"
#include "position/threat_map.h"

#if defined(__x86_64__) && (defined(__AVX2__) || defined(VIREO_LOADER_PICKS_COPIES))
#define VIREO_WIDE_RANK_SORT 1
#endif

namespace vireo {

/// Key bonus of a cell that makes a four for the mover, in null-window and full-window nodes.
inline constexpr std::int16_t ScoutFourBonus = 16;
inline constexpr std::int16_t FullFourBonus = 12;

using RootScores = std::array<std::int16_t, CellCount>;

/// The node order of cells[cursor .. searchEnd-1] from one scan of their keys: the node's
/// first scan computes the keys, and they serve every pick after it and the sort of the
/// rest. Each cell also gets a rank, one 16-bit number that orders the cells as the node
/// order does (the key's distance below an anchor, at or a little above the range's greatest
/// key, above the cell number).
/// Picks scan the ranks for the greatest and swap it to the cursor, in the keys, the ranks
/// and the list alike; the moves come in the order orderScoutMoves / orderFullMoves give them,
/// and the cells not yet picked lie in another order than after those sorts. Between the
/// scan, the picks and the sort the caller changes no cell of the list. 1.6 KB: keep it off
/// frames that recurse deeply (each search stack entry holds one, set by its node's first
/// scan).
class SelectionOrder {
 public:
  /// An order that serves nothing until reset. Writes nothing: the search stack's entries
  /// are allocated unwritten, and each node's first scan resets its own.
  SelectionOrder() = default;
  /// The keys of cells[cursor .. searchEnd-1], the range the order serves from now on.
  SelectionOrder(const MoveList& list, const GainTable& gains, const ThreatMap& threats,
                 std::int16_t bonus);
  /// The order of cells[cursor .. searchEnd-1] from now on: a new one built in its place
  /// (trivially destructible, the old one needs no ending). Through the constructor, because
  /// the same steps as a member function of their own compile to 0.1% more search
  /// instructions (callgrind, depth 70).
  void reset(const MoveList& list, const GainTable& gains, const ThreatMap& threats,
             std::int16_t bonus) {
    std::construct_at(this, list, gains, threats, bonus);
  }
  /// The greatest cell of cells[cursor .. searchEnd-1], moved to the cursor and picked. The
  /// caller checks that the range is not empty.
  CellIndex pick(MoveList& list);
  /// Sort cells[cursor .. searchEnd-1] in node order, as orderScoutMoves / orderFullMoves
  /// do, with the ranks (or, when a key lies in the lowest band, the keys) already found;
  /// with fewer than two remaining moves nothing is sorted.
  /// No pick may follow.
  void sort(MoveList& list);

 private:
  /// The keys and ranks of cells[base_ ..], permuted alike; padded for reads of eight.
  alignas(16) std::array<std::int16_t, CellCount + 8> keys_;
  alignas(16) std::array<std::int16_t, CellCount + 8> ranks_;
  int base_;
  int size_;
  std::int16_t firstRank_;  ///< the greatest rank of the range, for the pick at base_
};
static_assert(std::is_trivially_default_constructible_v<SelectionOrder> &&
              std::is_trivially_destructible_v<SelectionOrder>);

/// Stable sort of cells[0 .. searchEnd-1] by score, descending; equal scores keep their
/// order. Allocates nothing.
void orderRootMoves(MoveList& list, const RootScores& scores);
/// Sort cells[cursor .. searchEnd-1] in place by node key descending (bonus 16 or 12), higher
/// cell first on equal keys. With fewer than two remaining moves nothing is sorted.
/// The tests' plain reference for SelectionOrder; the search does not call these three.
void orderScoutMoves(MoveList& list, const GainTable& gains, const ThreatMap& threats);
void orderFullMoves(MoveList& list, const GainTable& gains, const ThreatMap& threats);
/// One scan over cells[cursor .. searchEnd-1] (beyond pickEnd too) for the greatest cell
/// under the node order with this bonus; swap it to the cursor and pick it. An empty range
/// picks nothing and gives NoMove. (The search nodes keep the scan's SelectionOrder.)
CellIndex pickBestKeyed(MoveList& list, const GainTable& gains, const ThreatMap& threats,
                        std::int16_t bonus);

/// The sorts of up to 128 cells by their ranks that SelectionOrder::sort takes for 65 to 128
/// cells: cells[0 .. size-1] in node order when every rank is exact, otherwise false and
/// nothing changed. ranks[size .. size+7] holds SelectionOrder's padding (below every exact
/// rank) and ranks[size-8 ..] is readable. The plain form sorts eight lanes at a time; the
/// wide one sixteen, on AVX2's 32-byte registers (position/simd_avx2.h), built where the
/// loader picks the record copies' form or the build is for AVX2, and run only where the
/// processor has AVX2. The tests compare them.
namespace rankSorts {
bool plain(CellIndex* cells, const std::int16_t* ranks, int size);
#if defined(VIREO_WIDE_RANK_SORT)
bool wide(CellIndex* cells, const std::int16_t* ranks, int size);
#endif
}  // namespace rankSorts

}  // namespace vireo
