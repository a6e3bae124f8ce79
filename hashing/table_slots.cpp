// The slot protocol of the search nodes: probe, cutoff, claim or scratch, reset.
#include <algorithm>

#include "hashing/transposition.h"

namespace vireo {

bool scoutCutoff(const TableEntry& entry, Value beta, Value& result) {
  if (entry.lower >= beta) {
    result = beta;
    return true;
  }
  if (entry.upper < beta) {
    result = Value(beta - 1);
    return true;
  }
  return false;
}

bool fullCutoff(const TableEntry& entry, Value& alpha, Value& beta, Value& result) {
  if (entry.lower == entry.upper) {
    result = entry.upper <= alpha ? alpha : std::min(entry.upper, beta);
    return true;
  }
  if (entry.lower >= beta) {
    result = beta;
    return true;
  }
  if (alpha >= entry.upper) {
    result = alpha;
    return true;
  }
  if (entry.lower > alpha) alpha = entry.lower;
  if (entry.upper < beta) beta = entry.upper;
  return false;
}

namespace {

/// The slot a node without a match works in: its own, claimed for this position, or the
/// scratch slot when a foreign position searched deeper lives in its own.
TableEntry* claimOrScratch(TableEntry& own, std::uint64_t hash, Value eval, std::int16_t depth) {
  if (keepsForeignEntry(own, depth)) return &scratchSlot();
  claimEntry(own, hash, eval);
  return &own;
}

}  // namespace

SlotClaim claimScoutSlot(std::uint64_t hash, Value eval, std::int16_t depth, Value beta) {
  TableEntry& own = slotFor(hash);
  SlotClaim claim{&own, own, NoMove, false, 0};
  if (entryMatches(own, hash, eval)) {
    claim.tableMove = own.move;
    if (boundsUsable(own, depth, ScoutNode) && scoutCutoff(own, beta, claim.value)) {
      claim.cutoff = true;
      return claim;
    }
  } else {
    claim.slot = claimOrScratch(own, hash, eval, depth);
  }
  resetEntry(*claim.slot, depth, ScoutNode);
  return claim;
}

SlotClaim claimFullSlot(std::uint64_t hash, Value eval, std::int16_t depth, Value& alpha,
                        Value& beta) {
  TableEntry& own = slotFor(hash);
  SlotClaim claim{&own, own, NoMove, false, 0};
  if (entryMatches(own, hash, eval)) {
    claim.tableMove = own.move;
    if (boundsUsable(own, depth, FullNode)) {
      if (fullCutoff(own, alpha, beta, claim.value)) {
        claim.cutoff = true;
        return claim;
      }
      // Results inside the narrowed window are not the bounds of this position's window.
      claim.slot = &scratchSlot();
    }
  } else {
    claim.slot = claimOrScratch(own, hash, eval, depth);
  }
  resetEntry(*claim.slot, depth, FullNode);
  return claim;
}

}  // namespace vireo
