#include "protocol/command_loop.h"

#include <string>

#include "protocol/game_commands.h"
#include "protocol/info_commands.h"

namespace vireo {

namespace {

/// Every word not handled here gets the UNKNOWN reply; the rest of its line is ignored.
void dispatch(FrontEnd& frontEnd, ProtocolState& state, const std::string& command) {
  ProtocolChannel& channel = frontEnd.channel;
  switch (command.size()) {
    case 3:
      if (command == "END") {
        if (channel.expectEndOfLine()) state = ProtocolState::Finished;
        return;
      }
      break;
    case 4:
      if (command == "TURN") return handleTurn(frontEnd, state);
      if (command == "INFO") return handleInfo(channel, frontEnd.settings);
      break;
    case 5:
      if (command == "START") return handleStart(channel, state);
      if (command == "BEGIN") return handleBegin(frontEnd, state);
      if (command == "ABOUT") return handleAbout(channel);
      if (command == "BOARD") return handleBoard(frontEnd, state);
      break;
    case 6:
      if (command == "CONFIG") return handleConfig(channel);
      break;
    default:
      break;
  }
  channel.replyUnknown(command);
  channel.clearError();
}

}  // namespace

void processLine(FrontEnd& frontEnd, ProtocolState& state) {
  ProtocolChannel& channel = frontEnd.channel;
  // The manager closed the input without END: end as END would.
  if (!channel.readLine()) {
    state = ProtocolState::Finished;
    return;
  }
  const std::string command = channel.readCommand();
  if (command.empty()) return;  // "token expected" has been replied
  dispatch(frontEnd, state, command);
  if (channel.inputExhausted()) state = ProtocolState::Finished;  // ran out inside a BOARD block
}

}  // namespace vireo
