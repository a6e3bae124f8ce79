#pragma once
// The command loop of both program entries (the console programs and the browser's worker):
// read a line, find its command word in the command table, hand it to the word's handler.
#include <string_view>

#include "protocol/front_end.h"
#include "protocol/protocol_state.h"

namespace vireo {

/// A command's handler: reads the rest of its line (with BOARD, the lines of its block) from
/// the front end's channel, replies, and may move the protocol state on.
using CommandHandler = void (*)(FrontEnd& frontEnd, ProtocolState& state);

/// The handler of a command word as readCommand gives it (upper case), or nullptr for a word
/// the engine does not know.
CommandHandler findCommand(std::string_view word);

/// Read one input line (with BOARD, also the lines of its block) and handle its command; a
/// word without a handler gets the UNKNOWN reply. END accepted, or the end of the input, sets
/// the state to Finished.
void processLine(FrontEnd& frontEnd, ProtocolState& state);

}  // namespace vireo
