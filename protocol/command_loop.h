#pragma once
// One step of the command loop: read a line, recognise its command word, hand it over.
#include "protocol/front_end.h"
#include "protocol/protocol_state.h"

namespace vireo {

/// Read one input line (with BOARD, also the lines of its block) and handle its command.
/// END accepted, or the end of the input, sets the state to Finished.
void processLine(FrontEnd& frontEnd, ProtocolState& state);

}  // namespace vireo
