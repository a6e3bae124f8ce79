#include "search/self_check.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hashing/transposition.h"
#include "position/from_scratch.h"

namespace vireo {

namespace {

[[noreturn]] void fail(const SearchPly* node, const char* record, const std::string& detail) {
  std::fprintf(stderr,
               "incremental check failed at ply %u, depth %d, %s: %s\n",
               unsigned(node->ply),
               int(node->depth),
               record,
               detail.c_str());
  std::fflush(stderr);
  std::abort();
}

/// Whether a position on the line from the search's root to the node implies more partners
/// than a map holds: from there on the maps may lack pairs.
bool overflowedOnLine(const Position& position, const SearchPly* node) {
  const auto overfull = [](const Position& p) {
    return !fitsCapacity(impliedPartners(p, Engine)) || !fitsCapacity(impliedPartners(p, Opponent));
  };
  if (overfull(position)) return true;
  // The line's stones, from the node's back to the root's first child.
  Position earlier = position;
  const int rootDistance = int(node->ply - position.history.size() - 1);
  for (int k = 1; k <= rootDistance; ++k) {
    earlier.board[lastPickedCell(node[-k].moves)] = Empty;
    recomputeWindowCodes(earlier);
    if (overfull(earlier)) return true;
  }
  return false;
}

}  // namespace

void checkNodeRecords(Position& position, const SearchPly* node, Player mover) {
  std::array<WindowCode, WindowCount> codes{};
  recomputeWindowCodes(codes, position.board);
  for (int w = 0; w < WindowCount; ++w)
    if (position.windowCodes[w] != codes[w])
      fail(node,
           "window codes",
           "window " + std::to_string(w) + ": kept " + std::to_string(position.windowCodes[w]) +
               ", from scratch " + std::to_string(codes[w]));

  const std::uint64_t hash = positionHash(position).hash;
  if (node->hash != hash)
    fail(node,
         "hash",
         "kept " + std::to_string(node->hash) + ", from scratch " + std::to_string(hash));

  if (node->moves.board != position.board.data()) fail(node, "move list", "it reads another board");
  if (std::string d = candidateDifference(position, node->moves); !d.empty())
    fail(node, "move list", d);

  for (const Player p : {Engine, Opponent})
    if (std::string d = gainDifference(position, node->gainsOf(p), p); !d.empty())
      fail(node, p == Engine ? "Engine gains" : "Opponent gains", d);
  const bool overflowed = overflowedOnLine(position, node);
  for (const Player p : {Engine, Opponent})
    if (std::string d = mapDifference(node->threatsOf(p), position, p, overflowed); !d.empty())
      fail(node, p == Engine ? "Engine threat map" : "Opponent threat map", d);

  const Value eval = staticEvaluation(position);
  const Value kept = mover == Engine ? node->eval : Value(-node->eval);
  if (kept != eval)
    fail(node,
         "evaluation",
         "kept " + std::to_string(kept) + " (Engine's view), from scratch " + std::to_string(eval));
}

}  // namespace vireo
