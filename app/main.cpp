// pbrain-Vireo: a gomoku engine driven by a game manager over standard input and output.
#include <iostream>

#include "app/command_loop.h"
#include "protocol/front_end.h"
#include "protocol/startup.h"

int main(int argc, char* argv[]) {
  // Every reply is flushed by the channel itself; the streams need no C stdio sync.
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);

  // Static storage: the engine position is large and lives for the whole run.
  static vireo::FrontEnd frontEnd(std::cin, std::cout);
  vireo::ProtocolState state = vireo::ProtocolState::Idle;
  vireo::startUp(frontEnd, state, argc, argv);
  while (state != vireo::ProtocolState::Finished) vireo::processLine(frontEnd, state);
  return 0;
}
