// Coverage-guided fuzzing of the console programs' command loop: each input is one session's
// standard input, read to its end or to END, with the replies collected and thrown away.
//
// The harness keeps one input from running for seconds: before every line it holds the move
// time at TurnMillisLimit, whatever INFO set, so a move request searches a few iterations at
// most. START still sizes the full table (256 MiB, written through once): run the target
// with -rss_limit_mb well above that.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "protocol/command_loop.h"
#include "protocol/front_end.h"

namespace {

/// The longest move time the harness lets a session set, in milliseconds.
constexpr std::int64_t TurnMillisLimit = 2;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream output;
  vireo::FrontEnd frontEnd(input, output);
  vireo::ProtocolState state = vireo::ProtocolState::Idle;
  while (state != vireo::ProtocolState::Finished) {
    vireo::EngineSettings& settings = frontEnd.settings;
    settings.timeout_turn = std::min(settings.timeout_turn, TurnMillisLimit);
    vireo::processLine(frontEnd, state);
  }
  return 0;
}
