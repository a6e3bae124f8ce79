#pragma once
// The start-up steps run once before the command loop: the test of the program's own path,
// and the benchmark mode that plays one move from a fixed opening without any command.
#include <string_view>

#include "protocol/front_end.h"
#include "protocol/protocol_state.h"

namespace vireo {

/// Which platform's rule decides whether a path is absolute.
enum class PathRules { Posix, Windows };

#ifdef _WIN32
inline constexpr PathRules PlatformPathRules = PathRules::Windows;
#else
inline constexpr PathRules PlatformPathRules = PathRules::Posix;
#endif

inline constexpr const char* PathError =
    "Failed to parse the path, make sure you run the engine using absolute path";

/// The path without its last component: everything up to and including the last slash or
/// backslash; empty when there is neither.
std::string_view directoryOf(std::string_view path);

/// POSIX: the path starts with a slash. Windows: a drive letter, a colon and a separator
/// (C:\ or C:/), or two leading separators (a network or device prefix such as \\server or
/// \\?\); a drive without a separator (C:dir) or one leading separator (\dir) is relative.
/// The empty path is never absolute.
bool isAbsolutePath(std::string_view path, PathRules rules);

/// Run once by the program entry. Refuses a program not started by an absolute path (the
/// state becomes Finished); with the second argument exactly "BENCH" plays the benchmark
/// move, the third and fourth arguments setting timeout_turn and time_left. A missing or
/// empty argument list counts as a relative path.
void startUp(FrontEnd& frontEnd, ProtocolState& state, int argc, const char* const* argv);

}  // namespace vireo
