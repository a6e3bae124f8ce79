#pragma once
// The alpha-beta node in its four variants and the horizon node that ends every line.
//
// A node is called with its entry of the search stack: the parent has written the entry's
// depth, ply number, evaluation and hash, picked the move leading here in its own entry (the
// one before) and written that move into the board byte only. The node brings the window
// codes, its own gains and threat links, and the hash up to date for that move itself, after
// its cheap exits. Values are from the side to move's view.
#include <cstdint>

#include "position/position.h"
#include "search/depths.h"
#include "search/stack.h"

namespace vireo {

/// Null-window node, Engine to move: does the value reach beta? Returns beta or beta - 1
/// (Infinite when the search was stopped).
Value engineScout(Position& position, SearchPly* node, Value beta);
/// Null-window node, Opponent to move.
Value opponentScout(Position& position, SearchPly* node, Value beta);
/// Full-window node, Engine to move: alpha, beta or a value strictly between them (Infinite
/// when the search was stopped).
Value engineFull(Position& position, SearchPly* node, Value alpha, Value beta);
/// Full-window node, Opponent to move.
Value opponentFull(Position& position, SearchPly* node, Value alpha, Value beta);

/// Horizon node, Opponent to move after the Engine's last move (on the board but not yet in
/// the window codes). Settles the forced cases from the threat links, otherwise the best
/// static value one Opponent move reaches; the result is clamped to [alpha, beta]. Reads its
/// entry's ply and evaluation and its parent's records; writes nothing to the stack, and
/// reads neither the table nor the clock.
Value opponentLeaf(Position& position, const SearchPly* node, Value alpha, Value beta);

/// `v` clamped to the window: alpha when at most alpha, beta when at least beta.
constexpr Value clampToWindow(Value v, Value alpha, Value beta) {
  return v <= alpha ? alpha : (v >= beta ? beta : v);
}

}  // namespace vireo
