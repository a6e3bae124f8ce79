#pragma once
// Running the program on a thread with a stack large enough for the deepest search line.
//
// Every search node keeps its own copies of the per-node records in its frame (the MoveList,
// both ThreatMaps and both GainTables, about 4.7 KiB on the 20 x 20 board), and the
// four-threat search keeps two ThreatMaps per step. Each of these frames puts one stone on
// the board, so no line of the search can be deeper than the board has cells: 400 frames on
// 20 x 20, 225 on 15 x 15. Chains of forced blocks are searched almost without losing depth,
// so lines of a few hundred plies do occur.
//
// Worst case in the optimised build: 400 plies x (node frame + four-threat frame + call
// overhead). The default stacks are too small for that on Windows (1 MiB for the main
// thread) and leave little room on Linux (8 MiB, less under some managers' limits).
// SearchStackBytes is only reserved address space: pages are committed as the stack grows
// into them, so a shallow search costs no more memory than with the default stack.
#include <cstddef>

namespace vireo {

/// Signature of a program entry: argument count and vector in, exit status out.
using ProgramEntry = int (*)(int argc, char** argv);

/// Stack reserved for the thread that runs the program (64 MiB). The Windows executables also
/// carry it as the main thread's stack reserve (cmake/windows-stack.cmake).
inline constexpr std::size_t SearchStackBytes = std::size_t(64) << 20;

/// Runs entry(argc, argv) on a new thread whose stack reserves `stackBytes`, waits for it to
/// end and returns its exit status. If the thread cannot be created (address space limits),
/// entry runs on the calling thread instead.
int runWithStack(ProgramEntry entry, int argc, char** argv, std::size_t stackBytes = SearchStackBytes);

}  // namespace vireo
