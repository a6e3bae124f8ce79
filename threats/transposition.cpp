// Sizing and allocation of the transposition table.
#include <cstring>

#include "threats/transposition.h"

namespace vireo {

std::uint64_t tableEntriesFor(std::uint64_t budget) {
  // Largest power of two not above the budget: smear the top bit down, then keep it alone.
  std::uint64_t bytes = budget;
  bytes |= bytes >> 1;
  bytes |= bytes >> 2;
  bytes |= bytes >> 4;
  bytes |= bytes >> 8;
  bytes |= bytes >> 16;
  bytes |= bytes >> 32;
  bytes = (bytes >> 1) + 1;
  const std::uint64_t entries = bytes / sizeof(TableEntry);
  return entries > 0 ? entries : 1;
}

bool resizeTable(std::uint64_t budget) {
  const std::uint64_t count = tableEntriesFor(budget);
  // calloc hands out zeroed pages that are only backed as slots get written, so a fresh
  // table costs neither time nor resident memory up front. The old table goes only once the
  // new one exists.
  auto* table = static_cast<TableEntry*>(std::calloc(count, sizeof(TableEntry)));
  if (table == nullptr) return false;
  hashing.table.reset(table);
  hashing.count = count;
  hashing.mask = count - 1;
  return true;
}

void clearTable() {
  if (hashing.table) std::memset(hashing.table.get(), 0, hashing.count * sizeof(TableEntry));
}

}  // namespace vireo
