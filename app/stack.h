#pragma once
// Running the program on a thread with a stack large enough for the deepest search line.
//
// The per-node records (the move list, both gain tables and both players' threat links) live
// on the search stack, one heap block per root search. The C++ frames of a line still hold
// the node procedure's own state, the four-threat search's two threat maps per step, and the
// horizon node's copies at the bottom: 1 to 1.4 KiB per ply, measured on forced lines of 21
// and 29 plies (tests/windows/long_forced_line.py). Every node puts one stone on the board,
// so no line is deeper than the board has cells: 400 plies on 20 x 20, 225 on 15 x 15, well
// under 1 MiB.
//
// That fits the default stacks (8 MiB on Linux, the 1 MiB main thread on Windows only just),
// but a manager may start the program under a lower limit, and a thread whose stack we set
// ourselves costs only reserved address space: SearchStackBytes is reserved, and pages are
// committed as the stack grows into them, so a shallow search costs no more memory than with
// the default stack.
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
int runWithStack(ProgramEntry entry, int argc, char** argv,
                 std::size_t stackBytes = SearchStackBytes);

}  // namespace vireo
