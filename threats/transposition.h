#pragma once
// Zobrist keys and the direct-mapped transposition table.
//
// TableEntry, 16 bytes:
//   check  u32  high 32 bits of the hash; 0 means a free slot
//   lower  i16  lower bound (reset -31000)      upper  i16  upper bound (reset +31000)
//   eval   i16  static evaluation of the position (16 more check bits)
//   move   u16  best or refuting move, NoMove if none
//   depth  i16  remaining depth (tenths of a ply) of the owning node
//   kind   i16  0 full-window node, 1 null-window node
// Entry 0 doubles as the scratch slot.
#include <array>
#include <cstdint>
#include <memory>

#include "position/position.h"

namespace vireo {

struct TableEntry {
  std::uint32_t check;
  std::int16_t lower;
  std::int16_t upper;
  std::int16_t eval;
  std::uint16_t move;
  std::int16_t depth;
  std::int16_t kind;
};
static_assert(sizeof(TableEntry) == 16);

enum NodeKind : std::int16_t { FullNode = 0, ScoutNode = 1 };

/// The fixed table budget of START and the benchmark: 2^28 bytes after sizing.
inline constexpr std::uint64_t TableBudget = 350000000;

/// Program-wide hashing object: the keys (drawn once, at static initialisation, from
/// MT19937-64 seeded with 0) and the table.
struct Hashing {
  std::array<std::uint64_t, 2 * CellCount> keys{};
  std::unique_ptr<TableEntry[]> table;
  std::uint64_t mask = 0;
  std::uint64_t count = 0;
};
extern Hashing hashing;

/// A position and its hash, passed by value down the search.
struct HashedPosition {
  Position* position;
  std::uint64_t hash;
};

HashedPosition positionHash(Position& position);
/// Key of a stone of `player` on `cell`, given the position's firstPlayer.
inline std::uint64_t stoneKey(std::uint8_t firstPlayer, Player player, CellIndex cell) {
  return hashing.keys[(player != firstPlayer) * CellCount + cell];
}
/// Drop the old table and allocate a zeroed one sized from the budget. Returns false (and
/// leaves the old table in place) when the allocation fails.
bool resizeTable(std::uint64_t budget);
/// Zero every entry of the current table.
void clearTable();
inline TableEntry& slotFor(std::uint64_t hash) { return hashing.table[hash & hashing.mask]; }

/// What a node takes from the table at its entry (steps: save, match, cutoff, claim or
/// scratch, reset).
struct SlotClaim {
  TableEntry* slot;     ///< the slot the node writes (its own or the scratch slot)
  TableEntry saved;     ///< the node's own slot as found at entry, for the restore on stop
  CellIndex tableMove;  ///< move of a matching entry, else NoMove
  bool cutoff;          ///< the stored bounds end the node; the result is `value`
  Value value;
};
/// Null-window node with bound beta.
SlotClaim claimScoutSlot(std::uint64_t hash, Value eval, std::int16_t depth, Value beta);
/// Full-window node; may narrow alpha and beta (and then works in the scratch slot).
SlotClaim claimFullSlot(std::uint64_t hash, Value eval, std::int16_t depth, Value& alpha, Value& beta);
/// A stopped node writes back the 16 bytes saved at entry into the slot in use.
inline void restoreSlot(const SlotClaim& claim) { *claim.slot = claim.saved; }

}  // namespace vireo
