#include "threats/transposition.h"

#include <new>
#include <random>

namespace vireo {

namespace {

Hashing makeHashing() {
  Hashing h;
  std::mt19937_64 generator(0);
  for (auto& key : h.keys) key = generator();
  return h;
}

}  // namespace

Hashing hashing = makeHashing();

bool resizeTable(std::uint64_t budget) {
  // Largest power of two not above the budget, in entries of 16 bytes (at least one).
  std::uint64_t p = budget;
  p |= p >> 1; p |= p >> 2; p |= p >> 4; p |= p >> 8; p |= p >> 16; p |= p >> 32;
  p = (p >> 1) + 1;
  const std::uint64_t count = p / sizeof(TableEntry) > 0 ? p / sizeof(TableEntry) : 1;
  hashing.table.reset();
  hashing.mask = hashing.count = 0;
  TableEntry* table = new (std::nothrow) TableEntry[count]();
  if (table == nullptr) return false;
  hashing.table.reset(table);
  hashing.count = count;
  hashing.mask = count - 1;
  return true;
}

}  // namespace vireo
