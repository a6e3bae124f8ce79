#pragma once
// START, BEGIN, TURN and BOARD: the commands that open the protocol and change the game
// record. BEGIN, TURN and BOARD end with the move request.
#include "protocol/channel.h"
#include "protocol/front_end.h"
#include "protocol/protocol_state.h"

namespace vireo {

/// Replied when the transposition table cannot be allocated; the state stays as it was.
inline constexpr const char* TableAllocationError = "Failed to allocate the transposition table";

/// START N: the build's board size and the end of the line; a fresh transposition table;
/// the state becomes Started and the reply is "OK". The record is left as it is.
void handleStart(ProtocolChannel& channel, ProtocolState& state);
/// BEGIN: the engine opens the game on an empty board.
void handleBegin(FrontEnd& frontEnd, ProtocolState state);
/// TURN x,y: the opponent's stone, then the engine's answer.
void handleTurn(FrontEnd& frontEnd, ProtocolState state);
/// BOARD: the record is replaced by the stone lines up to DONE, then the engine moves.
/// Reads the lines of its block itself; a failure ends it early and leaves the remaining
/// lines to the command loop.
void handleBoard(FrontEnd& frontEnd, ProtocolState state);

}  // namespace vireo
