// Checks runWithStack, the wrapper that gives the engine a stack deep enough for its longest
// search lines, on the platform it is built for (Linux, or Windows under Wine):
//   - the entry's arguments and exit status pass through unchanged;
//   - the entry can use 48 MiB of stack, far beyond the defaults (1-2 MiB for a Windows main
//     thread, 8 MiB on Linux), in frames of the size the search uses;
//   - a stack that cannot be had still runs the entry, once, on the calling thread.
// Prints one line per failed check and "N passed, N failed"; exit status 1 on a failure.
//   stack_probe --unprotected   runs the deep descent without the wrapper (expected to crash:
//                               shows that the descent really exceeds the default stack)
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/stack.h"

namespace {

int passed = 0;
int failed = 0;

void check(bool ok, const std::string& what) {
  if (ok) {
    ++passed;
  } else {
    ++failed;
    std::printf("FAIL %s\n", what.c_str());
  }
}

/// Bytes of stack each level of the descent keeps alive: about a search node's records.
constexpr int FrameBytes = 8 * 1024;
constexpr int DescentMiB = 48;
constexpr int DescentLevels = DescentMiB * 1024 * 1024 / FrameBytes;

/// Recursion that keeps a FrameBytes buffer alive across every call, so that neither the
/// frame nor the recursion can be optimised away. Returns a checksum of the levels.
std::uint32_t descend(int level, const volatile unsigned char* parent) {
  volatile unsigned char frame[FrameBytes];
  frame[0] = static_cast<unsigned char>(level);
  frame[FrameBytes - 1] = static_cast<unsigned char>(parent != nullptr ? parent[0] + 1 : 0);
  if (level == 0) return frame[0] + frame[FrameBytes - 1];
  return descend(level - 1, frame) + frame[0] + frame[FrameBytes - 1];
}

std::uint32_t expectedChecksum() {
  // Level L keeps L mod 256 and, below the top, ((L + 1) mod 256 + 1) mod 256.
  std::uint32_t sum = 0;
  for (int level = DescentLevels; level >= 0; --level) {
    sum += unsigned(level) & 0xff;
    if (level < DescentLevels) sum += ((unsigned(level + 1) & 0xff) + 1) & 0xff;
  }
  return sum;
}

int deepEntry(int, char**) { return descend(DescentLevels, nullptr) == expectedChecksum() ? 7 : 3; }

int argumentsEntry(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[0], "vireo") != 0 || std::strcmp(argv[1], "BENCH") != 0 ||
      std::strcmp(argv[2], "1000") != 0)
    return 99;
  return 42;
}

int runs = 0;
int countingEntry(int, char**) { return ++runs + 10; }

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--unprotected") == 0) {
    std::printf("descending %d MiB on the main thread\n", DescentMiB);
    std::fflush(stdout);
    return deepEntry(0, nullptr) == 7 ? 0 : 1;
  }

  char name[] = "vireo", bench[] = "BENCH", budget[] = "1000";
  char* arguments[] = {name, bench, budget, nullptr};
  check(vireo::runWithStack(argumentsEntry, 3, arguments) == 42,
        "arguments and status pass through");
  check(vireo::runWithStack(deepEntry, 0, nullptr) == 7,
        "a descent through " + std::to_string(DescentMiB) + " MiB of stack completes");
  // More address space than any machine has: the thread cannot be created.
  const int status = vireo::runWithStack(countingEntry, 0, nullptr, SIZE_MAX / 2);
  check(status == 11 && runs == 1, "an impossible stack still runs the entry once");

  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
