#pragma once
// The checked search: built with VIREO_CHECK_INCREMENTAL, every node compares the records it
// keeps stone by stone with the same records computed from the board, and stops the program
// with a message on the first difference. The other builds leave the check out entirely.
#include "position/position.h"
#include "search/stack.h"

namespace vireo {

#ifdef VIREO_CHECK_INCREMENTAL
inline constexpr bool CheckIncremental = true;
#else
inline constexpr bool CheckIncremental = false;
#endif

/// Compares the records of the node at `node` (its stone entered: window codes, hash, move
/// list, both players' gains and threat maps, the evaluation of `mover`'s view) with their
/// recomputation from the board; prints what differs and aborts on a difference. Slow, and
/// allocates: for the checked build only. The position is only read.
void checkNodeRecords(Position& position, const SearchPly* node, Player mover);

}  // namespace vireo
