#pragma once
// The alpha-beta node in its four variants and the horizon node that ends every line.
//
// Every node is entered with the move that led to it written into the board byte only: the
// node brings the window codes, its copies of the gains and threat maps, and its hash up to
// date for that move itself, after its cheap exits. Values are from the side to move's view.
#include <cstdint>

#include "position/evaluation.h"
#include "position/move_list.h"
#include "position/threat_map.h"
#include "threats/transposition.h"

namespace vireo {

// Depths are in tenths of a ply.
inline constexpr std::int16_t PlyDepth = 10;        ///< depth a normal child loses
inline constexpr std::int16_t HorizonDepth = 30;    ///< an opponent reply below this depth is a horizon node
inline constexpr std::int16_t ClockDepth = 30;      ///< only nodes deeper than this read the clock
inline constexpr std::int16_t ProbeDepth = 40;      ///< full-window nodes from this depth probe before a full search
// Extensions of full-window nodes (added to depth - PlyDepth).
inline constexpr std::int16_t ForcedBlockExtension = 9;  ///< the block of the other side's four
inline constexpr std::int16_t SingleMoveExtension = 4;   ///< the only candidate left
inline constexpr std::int16_t DefenceExtension = 2;      ///< candidates kept against double fours
inline constexpr std::int16_t FirstMoveExtension = 1;    ///< the first move searched after the table move

/// Null-window node, Engine to move: does the value reach beta? Returns beta or beta - 1
/// (31000 when the search was stopped).
Value engineScout(Position& position, std::int16_t depth, std::uint16_t ply, Value beta, Value eval,
                  const GainTable& gainMover, const GainTable& gainOther, const MoveList& parentMoves,
                  const ThreatMap& threatsMover, const ThreatMap& threatsOther, HashedPosition hashed);
/// Null-window node, Opponent to move.
Value opponentScout(Position& position, std::int16_t depth, std::uint16_t ply, Value beta, Value eval,
                    const GainTable& gainMover, const GainTable& gainOther, const MoveList& parentMoves,
                    const ThreatMap& threatsMover, const ThreatMap& threatsOther, HashedPosition hashed);
/// Full-window node, Engine to move: alpha, beta or a value strictly between them (31000
/// when the search was stopped).
Value engineFull(Position& position, std::int16_t depth, std::uint16_t ply, Value alpha, Value beta, Value eval,
                 const GainTable& gainMover, const GainTable& gainOther, const MoveList& parentMoves,
                 const ThreatMap& threatsMover, const ThreatMap& threatsOther, HashedPosition hashed);
/// Full-window node, Opponent to move.
Value opponentFull(Position& position, std::int16_t depth, std::uint16_t ply, Value alpha, Value beta, Value eval,
                   const GainTable& gainMover, const GainTable& gainOther, const MoveList& parentMoves,
                   const ThreatMap& threatsMover, const ThreatMap& threatsOther, HashedPosition hashed);

/// Horizon node, Opponent to move after the Engine's last move (the cell parentMoves picked
/// last, on the board but not yet in the window codes). Settles the forced cases from the
/// threat maps, otherwise the best static value one Opponent move reaches; the result is
/// clamped to [alpha, beta]. gainMover and threatsMover are the Opponent's records at the
/// parent, threatsOther the Engine's. Reads neither the table nor the clock.
Value opponentLeaf(Position& position, std::uint16_t ply, Value alpha, Value beta, Value eval,
                   const GainTable& gainMover, const MoveList& parentMoves, const ThreatMap& threatsMover,
                   const ThreatMap& threatsOther);

/// `v` clamped to the window: alpha when at most alpha, beta when at least beta.
constexpr Value clampToWindow(Value v, Value alpha, Value beta) {
  return v <= alpha ? alpha : (v >= beta ? beta : v);
}

}  // namespace vireo
