#include "protocol/command_loop.h"

#include <array>
#include <string>

#include "protocol/game_commands.h"
#include "protocol/info_commands.h"

namespace vireo {

namespace {

/// END: the loop ends once the word ends the line.
void handleEnd(FrontEnd& frontEnd, ProtocolState& state) {
  if (frontEnd.channel.expectEndOfLine()) state = ProtocolState::Finished;
}

struct Command {
  std::string_view word;  ///< upper case: readCommand folds a to z
  CommandHandler handle;
};

/// Every command the engine answers; any other word gets the UNKNOWN reply.
constexpr std::array<Command, 8> Commands{{
    {"START", [](FrontEnd& f, ProtocolState& s) { handleStart(f.channel, s); }},
    {"BEGIN", [](FrontEnd& f, ProtocolState& s) { handleBegin(f, s); }},
    {"TURN", [](FrontEnd& f, ProtocolState& s) { handleTurn(f, s); }},
    {"BOARD", [](FrontEnd& f, ProtocolState& s) { handleBoard(f, s); }},
    {"INFO", [](FrontEnd& f, ProtocolState&) { handleInfo(f.channel, f.settings); }},
    {"END", handleEnd},
    {"ABOUT", [](FrontEnd& f, ProtocolState&) { handleAbout(f.channel); }},
    {"CONFIG", [](FrontEnd& f, ProtocolState&) { handleConfig(f.channel); }},
}};

}  // namespace

CommandHandler findCommand(std::string_view word) {
  for (const Command& command : Commands)
    if (command.word == word) return command.handle;
  return nullptr;
}

void processLine(FrontEnd& frontEnd, ProtocolState& state) {
  ProtocolChannel& channel = frontEnd.channel;
  // The manager closed the input without END: end as END would.
  if (!channel.readLine()) {
    state = ProtocolState::Finished;
    return;
  }
  const std::string word = channel.readCommand();
  if (word.empty()) return;  // "token expected" has been replied
  if (const CommandHandler handle = findCommand(word)) {
    handle(frontEnd, state);
  } else {
    // The rest of the line is ignored.
    channel.replyUnknown(word);
    channel.clearError();
  }
  if (channel.inputExhausted()) state = ProtocolState::Finished;  // ran out inside a BOARD block
}

}  // namespace vireo
