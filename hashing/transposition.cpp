// Sizing and allocation of the transposition table.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "hashing/transposition.h"

#ifdef __linux__
#include <sys/mman.h>
#endif
#ifdef __EMSCRIPTEN__
#include <unistd.h>
#endif

namespace vireo {

namespace {

#ifdef __linux__
/// Size of a transparent huge page. The search reads slots at random all over the table;
/// with huge pages a few hundred translations cover it, where small pages miss the
/// translation cache on almost every probe.
constexpr std::uint64_t HugePageBytes = std::uint64_t(1) << 21;

/// A zero-filled mapping of `bytes`, aligned to a huge page when it spans one or more, with
/// huge pages asked for (a hint: the kernel may still back it with small pages). Pages are
/// backed only as slots get written. Null when the mapping fails.
TableEntry* mapTable(std::uint64_t bytes) {
  if (bytes < HugePageBytes) {
    void* table = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return table == MAP_FAILED ? nullptr : static_cast<TableEntry*>(table);
  }
  // Map one huge page more than needed and give back the unaligned ends.
  const std::uint64_t span = bytes + HugePageBytes;
  if (span < bytes) return nullptr;
  void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + HugePageBytes - 1) & ~std::uintptr_t(HugePageBytes - 1);
  if (aligned > start) munmap(mapped, aligned - start);
  const std::uintptr_t end = start + span, alignedEnd = aligned + bytes;
  if (end > alignedEnd) munmap(reinterpret_cast<void*>(alignedEnd), end - alignedEnd);
  madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
  return reinterpret_cast<TableEntry*>(aligned);
}
#endif

}  // namespace

void TableRelease::operator()(TableEntry* table) const {
#ifdef __linux__
  if (mappedBytes > 0) {
    munmap(table, mappedBytes);
    return;
  }
#endif
  std::free(table);
}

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
  // The new table comes zero-filled. Its pages are written through once here, so that the
  // system backs them now, at START, and not in the middle of the first move's search: a
  // first touch of a fresh huge page may have to zero it or compact memory, which can stall
  // a search past its deadline. The old table goes only once the new one exists.
#ifdef __linux__
  const std::uint64_t bytes = count * sizeof(TableEntry);
  TableEntry* table = mapTable(bytes);
  if (table == nullptr) return false;
  hashing.table = TableStorage(table, TableRelease{bytes});
  std::memset(table, 0, count * sizeof(TableEntry));
#elif defined(__EMSCRIPTEN__)
  // WebAssembly: the module's memory only grows, it comes zero-filled, and the browser backs
  // its pages as they are first written. Writing the table through here backed 256 MiB page by
  // page, nearly all of START's time (0.1 s on a fast machine, up to ten times that on a slow
  // one), before the page could use the engine; the page's worker backs them afterwards, while
  // it waits for work, without changing what they hold. So only the part of the table below
  // the heap's old end, memory that may have been used, is cleared here.
  const auto fresh = reinterpret_cast<std::uintptr_t>(sbrk(0));
  const std::uint64_t bytes = count * sizeof(TableEntry);
  auto* table = static_cast<TableEntry*>(std::malloc(bytes));
  if (table == nullptr) return false;
  hashing.table = TableStorage(table, TableRelease{});
  if (const auto start = reinterpret_cast<std::uintptr_t>(table); start < fresh)
    std::memset(table, 0, std::min<std::uint64_t>(bytes, fresh - start));
#else
  auto* table = static_cast<TableEntry*>(std::calloc(count, sizeof(TableEntry)));
  if (table == nullptr) return false;
  hashing.table = TableStorage(table, TableRelease{});
  std::memset(table, 0, count * sizeof(TableEntry));
#endif
  hashing.count = count;
  hashing.mask = count - 1;
  return true;
}

void clearTable() {
  if (hashing.table) std::memset(hashing.table.get(), 0, hashing.count * sizeof(TableEntry));
}

}  // namespace vireo
