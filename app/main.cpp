// pbrain-Vireo: a gomoku engine driven by a game manager over standard input and output.
#include <iostream>

#include "app/stack.h"
#include "protocol/command_loop.h"
#include "protocol/front_end.h"
#include "protocol/startup.h"

namespace {

/// The program proper: the start-up steps, then the command loop until END or the end of
/// the input. The exit status is always 0.
int runEngine(int argc, char** argv) {
  // Static storage: the program-wide objects live until the program ends.
  static vireo::FrontEnd frontEnd(std::cin, std::cout, vireo::StandardInputLineEnds);
  vireo::ProtocolState state = vireo::ProtocolState::Idle;
  vireo::startUp(frontEnd, state, argc, argv);
  while (state != vireo::ProtocolState::Finished) vireo::processLine(frontEnd, state);
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Every reply is flushed by the channel itself; the streams need no C stdio sync.
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  // The search's deepest lines need more stack than a main thread gets by default.
  vireo::runWithStack(runEngine, argc, argv);
  return 0;
}
