// The Zobrist keys and the hash of a position.
#include <random>

#include "hashing/transposition.h"

namespace vireo {

namespace {

/// Seed of the key generator: every run draws the same keys.
constexpr std::uint64_t ZobristSeed = 0;

}  // namespace

ZobristKeys initZobristKeys() {
  ZobristKeys keys{};
  std::mt19937_64 generator(ZobristSeed);
  for (auto& key : keys) key = generator();
  return keys;
}

// Filled before the command loop starts; depends on no other file's statics.
Hashing hashing{initZobristKeys(), TableStorage{}, 0, 0};

HashedPosition positionHash(Position& position) {
  std::uint64_t hash = 0;
  for (int c = 0; c < CellCount; ++c) {
    const std::uint8_t stone = position.board[c];
    if (stone != Empty) hash ^= stoneKey(position.firstPlayer, Player(stone), CellIndex(c));
  }
  return {&position, hash};
}

}  // namespace vireo
