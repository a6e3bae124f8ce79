#include "protocol/startup.h"

#include "protocol/game_commands.h"
#include "protocol/move_request.h"
#include "protocol/settings.h"
#include "hashing/transposition.h"

namespace vireo {

namespace {

constexpr bool isSeparator(char c) { return c == '/' || c == '\\'; }
constexpr bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

/// The benchmark: the engine's stone on the centre, then the engine's reply to it for the
/// other side, written as the only output line. The record keeps both stones.
void runBenchmark(FrontEnd& frontEnd, int argc, const char* const* argv) {
  // Both times must be set before requestMove, which derives the deadlines from them; an argument
  // without a number leaves its setting as it was.
  if (argc > 2) applySetting(frontEnd.settings, "timeout_turn", argv[2]);
  if (argc > 3) applySetting(frontEnd.settings, "time_left", argv[3]);
  if (!resizeTable(TableBudget)) {
    frontEnd.channel.replyError(TableAllocationError);
    return;
  }
  GameRecord& record = frontEnd.record;
  record.firstPlayer = Engine;
  record.sideToMove = Engine;
  record.board[centreCell] = Engine;
  record.history.push_back(centreCell);
  // requestMove records the reply for sideToMove, so this makes it the opponent's stone.
  record.sideToMove = Opponent;
  requestMove(frontEnd);
}

}  // namespace

std::string_view directoryOf(std::string_view path) {
  const std::size_t last = path.find_last_of("/\\");
  // The separator is kept: /opt/vireo gives /opt/, still absolute, while a bare vireo gives an
  // empty view, which fails the path test.
  return last == std::string_view::npos ? std::string_view() : path.substr(0, last + 1);
}

bool isAbsolutePath(std::string_view path, PathRules rules) {
  if (rules == PathRules::Posix) return !path.empty() && path[0] == '/';
  if (path.size() >= 3 && isAsciiLetter(path[0]) && path[1] == ':' && isSeparator(path[2]))
    return true;
  return path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]);
}

void startUp(FrontEnd& frontEnd, ProtocolState& state, int argc, const char* const* argv) {
  // A missing own path becomes empty text, which has no directory and so ends in the path error.
  const std::string_view ownPath = argc > 0 && argv != nullptr && argv[0] != nullptr ? argv[0] : "";
  if (!isAbsolutePath(directoryOf(ownPath), PlatformPathRules)) {
    frontEnd.channel.replyError(PathError);
    state = ProtocolState::Finished;
    return;
  }
  if (argc < 2 || argv[1] == nullptr) return;
  if (std::string_view(argv[1]) == "BENCH") runBenchmark(frontEnd, argc, argv);
}

}  // namespace vireo
