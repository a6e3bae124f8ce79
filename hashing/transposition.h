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
// One slot per index, no buckets and no second probe. Entry 0 doubles as the scratch slot: a
// node that may not write its own slot (a deeper foreign position lives there, or its window
// was narrowed by stored bounds) writes its results there instead.
//
// Slot protocol of a search node, at entry:
//   1. save the 16 bytes of the node's own slot;
//   2. on a match (check and eval equal) keep the stored move as the hash move; with enough
//      stored depth and the node's own kind the stored bounds may end the node at once;
//   3. on no match leave a deeper foreign slot alone (work in the scratch slot), else claim it;
//   4. reset the slot in use to this node's depth and kind, open bounds, no move.
// A node stopped after a child search writes the saved bytes back into the slot in use.
#include <array>
#include <cstdint>
#include <cstdlib>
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

/// key[c] for a stone of the first player on c, key[CellCount + c] for the other player's.
using ZobristKeys = std::array<std::uint64_t, 2 * CellCount>;

/// Frees a table: unmaps it when it was mapped (Linux, `mappedBytes` long), else gives it
/// back to the heap (calloc).
struct TableRelease {
  std::uint64_t mappedBytes = 0;
  void operator()(TableEntry* table) const;
};
using TableStorage = std::unique_ptr<TableEntry[], TableRelease>;

/// Program-wide hashing object: the keys (drawn once, at static initialisation, from
/// MT19937-64 seeded with 0) and the table (absent until the first resizeTable).
struct Hashing {
  ZobristKeys keys{};
  TableStorage table;
  std::uint64_t mask = 0;   ///< count - 1
  std::uint64_t count = 0;  ///< entries, a power of two
};
extern Hashing hashing;

/// The first 2 x CellCount outputs of MT19937-64 seeded with 0, in order.
ZobristKeys initZobristKeys();

/// A position and its hash, passed by value down the search.
struct HashedPosition {
  Position* position;
  std::uint64_t hash;
};

/// The position with its hash computed from scratch (the empty board hashes to 0).
HashedPosition positionHash(Position& position);
/// Key of a stone of `player` on `cell`, given the position's firstPlayer.
inline std::uint64_t stoneKey(std::uint8_t firstPlayer, Player player, CellIndex cell) {
  return hashing.keys[(player != firstPlayer) * CellCount + cell];
}
/// Incremental update of a node's own copy for a stone of `player` on `cell`; applying it
/// twice restores the hash.
inline void addStoneKey(HashedPosition& hashed, Player player, CellIndex cell) {
  hashed.hash ^= stoneKey(hashed.position->firstPlayer, player, cell);
}

/// Entries for a byte budget: the largest power of two not above it, divided by the entry
/// size, and at least one entry.
std::uint64_t tableEntriesFor(std::uint64_t budget);
/// Allocate a zeroed table sized from the budget, then drop the old one. Returns false when
/// the allocation fails; the old table (if any) then stays in place, entries untouched.
bool resizeTable(std::uint64_t budget);
/// Zero every entry of the current table.
void clearTable();
inline TableEntry& slotFor(std::uint64_t hash) { return hashing.table[hash & hashing.mask]; }
/// Start loading the slot of a position that is about to be searched.
inline void prefetchSlot(std::uint64_t hash) {
#if defined(__wasm__)
  // WebAssembly has no prefetch. A read of the slot's first word, kept by an empty asm
  // statement that takes it, starts the same memory access: the processor runs on past it
  // while the line arrives (as far as its reorder window reaches), and the slots that a
  // batch asks for arrive side by side. A store of zero into the high byte of the slot's
  // kind (always zero), which the processor need not wait for, measured no faster.
  asm volatile("" : : "r"(hashing.table[hash & hashing.mask].check));
#else
  __builtin_prefetch(&hashing.table[hash & hashing.mask]);
#endif
}
/// Entry 0: where a node works when it may not use its own slot.
inline TableEntry& scratchSlot() { return hashing.table[0]; }

// Slot rules, one operation each.

/// The check bits of a hash.
constexpr std::uint32_t hashCheck(std::uint64_t hash) { return std::uint32_t(hash >> 32); }
/// The entry describes this position: check and evaluation both equal.
inline bool entryMatches(const TableEntry& entry, std::uint64_t hash, Value eval) {
  return entry.check == hashCheck(hash) && entry.eval == eval;
}
/// Stored bounds may end a node only when searched at least as deep by a node of its kind.
inline bool boundsUsable(const TableEntry& entry, std::int16_t depth, NodeKind kind) {
  return entry.depth >= depth && entry.kind == kind;
}
/// Null-window cutoff with bound beta: beta when lower >= beta, beta - 1 when upper < beta.
bool scoutCutoff(const TableEntry& entry, Value beta, Value& result);
/// Full-window cutoff: an exact entry always ends the node (alpha when upper <= alpha, else
/// min(upper, beta)); otherwise lower >= beta gives beta, alpha >= upper gives alpha, and
/// without a cutoff alpha and beta are narrowed to the stored bounds.
bool fullCutoff(const TableEntry& entry, Value& alpha, Value& beta, Value& result);
/// A foreign position searched deeper lives in the slot: leave it alone.
inline bool keepsForeignEntry(const TableEntry& entry, std::int16_t depth) {
  return entry.check != 0 && entry.depth > depth;
}
/// Take the slot for this position.
inline void claimEntry(TableEntry& entry, std::uint64_t hash, Value eval) {
  entry.check = hashCheck(hash);
  entry.eval = eval;
}
/// Open bounds, no move, this node's depth and kind (check and eval untouched).
inline void resetEntry(TableEntry& entry, std::int16_t depth, NodeKind kind) {
  entry.depth = depth;
  entry.lower = -Infinite;
  entry.upper = Infinite;
  entry.move = NoMove;
  entry.kind = kind;
}

/// What a node takes from the table at its entry (steps: save, match, cutoff, claim or
/// scratch, reset).
struct SlotClaim {
  TableEntry* slot;     ///< the slot the node writes (its own or the scratch slot)
  TableEntry saved;     ///< the node's own slot as found at entry, for the restore on stop
  CellIndex tableMove;  ///< move of a matching entry, else NoMove
  bool cutoff;          ///< the stored bounds end the node; the result is `value`
  Value value;
};
/// Null-window node with bound beta. On a cutoff nothing is written.
SlotClaim claimScoutSlot(std::uint64_t hash, Value eval, std::int16_t depth, Value beta);
/// Full-window node. Stored bounds that end nothing narrow alpha and beta, and the node then
/// works in the scratch slot. On a cutoff nothing is written.
SlotClaim claimFullSlot(std::uint64_t hash, Value eval, std::int16_t depth, Value& alpha,
                        Value& beta);
/// A stopped node writes the 16 bytes saved from its own slot into the slot in use (also
/// when that is the scratch slot).
inline void restoreSlot(const SlotClaim& claim) { *claim.slot = claim.saved; }

}  // namespace vireo
