#pragma once
// The order in which a search node tries its moves, stage by stage:
//   forced block  the other side has a four: its completion cell is the only move;
//   single move   the only candidate;
//   table move    the move the table entry names, without any ordering;
//   first scan    the best-keyed move, found by one scan past any move-count limit;
//   last move     one candidate left after these: no ordering;
//   the rest      in node order, as far as the move-count limit allows: selected one at a
//                 time when every child is a horizon node (which reads only which cells the
//                 list holds), else the whole range sorted, as deeper children copy the list.
// The node runs one loop over the picked moves; each pick says how deep its child is
// searched, what the table records when the move ends the node or raises alpha, and which
// child slots start loading as the move is made.
#include <algorithm>
#include <cstdint>
#include <span>

#include "hashing/transposition.h"
#include "position/move_list.h"
#include "search/depths.h"
#include "search/stack.h"
#include "search/ordering.h"

namespace vireo {

/// Whether a move of a node of this kind, whose child gets `moveDepth`, is answered by the
/// horizon node: an Engine move below HorizonDepth. Null-window nodes give every child
/// depth - PlyDepth, whatever moveDepth says.
template <Player Mover, NodeKind Kind>
constexpr bool answeredAtHorizon(std::int16_t depth, std::int16_t moveDepth) {
  return Mover == Engine &&
         (Kind == FullNode ? moveDepth : std::int16_t(depth - PlyDepth)) < HorizonDepth;
}

struct PickedMove {
  CellIndex cell = NoMove;      ///< NoMove: no move left
  std::int16_t depth = 0;       ///< the child's depth
  CellIndex recorded = NoMove;  ///< the move the slot records for a cutoff or a new alpha
  bool recordedAlways = false;  ///< the slot records it whatever the move's value (the table move)
  bool limited = false;         ///< a failed move lowers the move-count limit
  /// The cells whose child slots start loading as the move is made: the move itself; for a
  /// sorted move, the move and the next few not yet asked for, or nothing when an earlier
  /// move asked for its slot; nothing for a horizon child, which reads no slot.
  std::span<const CellIndex> slots = {};
};

template <Player Mover, NodeKind Kind>
class MovePicker {
 public:
  static constexpr bool FullWindow = Kind == FullNode;
  /// Ordering bonus of a four-making cell.
  static constexpr std::int16_t KeyBonus = FullWindow ? FullFourBonus : ScoutFourBonus;
  /// Sorted moves after the one made whose slots are asked for with its own. Page lookups
  /// overlap only when their loads are asked for together, and the slots of the next moves
  /// load while this one is searched: 0.5% / 1.1% less time on 20x20 / 15x15 than asking for
  /// each move's slot alone (depth 110, medians of 35 / 31 alternated runs), for 0.7% more
  /// search instructions. WebAssembly has no prefetch and its touch is a plain load, which
  /// the processor retires only when the line has arrived: the module does a little better
  /// with twice the batch, so that more of the waits overlap: 0.4-1.3% more nodes/s on
  /// 20x20 and 15x15 under node (depth 110, medians of 7 alternated pairs, two runs on a
  /// quiet machine; 2-4% while the machine was busy). Batches of 0 and 2 lost (6-9%, up to
  /// 4%); 12, 16, 32 or every move gained no more.
#if defined(__wasm__)
  static constexpr int SlotBatch = 8;
#else
  static constexpr int SlotBatch = 4;
#endif

  /// `node` holds the list and the mover's gains and links; `childDepth` is depth - PlyDepth
  /// with any defence extension. forcedBlock is NoMove unless the other side has a four.
  MovePicker(SearchPly& node, CellIndex forcedBlock, CellIndex tableMove, std::int16_t depth,
             std::int16_t childDepth)
      : node_(node),
        list_(node.moves),
        forcedBlock_(forcedBlock),
        tableMove_(tableMove),
        depth_(depth),
        childDepth_(childDepth) {}

  /// The next move, picked in the node's list; cell NoMove when none is left.
  PickedMove next() {
    PickedMove pick = nextInOrder();
    if (pick.cell != NoMove && !answeredAtHorizon<Mover, Kind>(depth_, pick.depth))
      pick.slots = stage_ == Stage::Sorted ? sortedSlots()
                                           : std::span(list_.cells.data() + list_.lastPicked, 1);
    return pick;
  }

 private:
  enum class Stage : std::uint8_t { Start, FirstScan, AfterFirst, Selected, Sorted, Done };

  /// The next move in the order of the stages.
  PickedMove nextInOrder() {
    switch (stage_) {
      case Stage::Start:
        if (forcedBlock_ != NoMove) {
          stage_ = Stage::Done;
          pickMove(list_, forcedBlock_);
          return {forcedBlock_, extended(std::int16_t(depth_ - PlyDepth), ForcedBlockExtension)};
        }
        if (remainingMoves(list_) == 1) {
          stage_ = Stage::Done;
          return {nextMove(list_), extended(childDepth_, SingleMoveExtension)};
        }
        stage_ = Stage::FirstScan;
        if (tableMove_ < CellCount && tryPickMove(list_, tableMove_))
          return {tableMove_, childDepth_, tableMove_, true, true};
        [[fallthrough]];
      case Stage::FirstScan:
        // The scan over cells[cursor .. searchEnd-1], beyond pickEnd too, keeps its keys
        // for the picks or the sort after it.
        if (list_.cursor >= list_.searchEnd) break;
        stage_ = Stage::AfterFirst;
        order_ = &node_.selection;
        order_->reset(list_, gains(), threats(), KeyBonus);
        return {
            order_->pick(list_), extended(childDepth_, FirstMoveExtension), NoMove, false, true};
      case Stage::AfterFirst:
        if (remainingMoves(list_) == 1) {
          stage_ = Stage::Done;
          const CellIndex m = nextMove(list_);
          return {m, childDepth_, m};
        }
        if (remainingMoves(list_) == 0) break;
        if (answeredAtHorizon<Mover, Kind>(depth_, childDepth_)) {
          stage_ = Stage::Selected;
        } else {
          stage_ = Stage::Sorted;
          order_->sort(list_);
        }
        [[fallthrough]];
      case Stage::Selected:
      case Stage::Sorted:
        if (remainingMoves(list_) == 0) break;
        {
          const CellIndex m = stage_ == Stage::Selected ? order_->pick(list_) : nextMove(list_);
          return {m, childDepth_, m, false, true};
        }
      case Stage::Done:
        break;
    }
    stage_ = Stage::Done;
    return {};
  }

  /// The slots to load for the sorted move just picked: once the moves asked for so far do
  /// not reach past it, those of the moves from it (or from the first not yet asked for) up
  /// to SlotBatch after it, fewer near the end.
  std::span<const CellIndex> sortedSlots() {
    const int picked = list_.lastPicked;
    if (picked + 1 < asked_) return {};
    const int from = std::max(picked, asked_);
    const int end = std::min(int(list_.pickEnd), picked + 1 + SlotBatch);
    if (from >= end) return {};
    asked_ = end;
    return {list_.cells.data() + from, list_.cells.data() + end};
  }

  /// Only full-window nodes extend forced and narrowed lines.
  static constexpr std::int16_t extended(std::int16_t depth, std::int16_t extension) {
    return FullWindow ? std::int16_t(depth + extension) : depth;
  }
  const GainTable& gains() const { return node_.gainsOf(Mover); }
  const ThreatMap& threats() const { return node_.threatsOf(Mover); }

  SearchPly& node_;
  MoveList& list_;
  SelectionOrder* order_ = nullptr;  ///< the first scan's keys, in the node's stack entry
  CellIndex forcedBlock_;
  CellIndex tableMove_;
  std::int16_t depth_;
  std::int16_t childDepth_;
  Stage stage_ = Stage::Start;
  int asked_ = 0;  ///< end of the sorted moves whose slots have been asked for
};

}  // namespace vireo
