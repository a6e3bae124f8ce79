#pragma once
// The value of a window code, the gain of one more stone in or next to a window, and the
// per-code tables of gain changes that keep the gain tables current after a stone.
#include <array>
#include <cstdint>

#include "position/position.h"

namespace vireo {

/// Value of the window code `code`, engine's view: LineValue of the engine's stones when the
/// window is live for the engine, minus LineValue of the opponent's when it is live for the
/// opponent, else 0. Defined for any number so that codes beyond the valid ones (only ever
/// read for occupied cells) decode without leaving the table.
constexpr Value windowValue(WindowCode code) {
  const int c = code;
  if (engIn(c) > 0 || oppFlank(c) > 0)
    return oppIn(c) > 0 || engFlank(c) > 0 ? Value(0) : LineValue[engIn(c)];
  return Value(-LineValue[oppIn(c)]);
}

/// What a stone changes in one window, as the gain of the player putting it: the change of
/// windowValue when the player's stone enters the window (onFlank false) or one of its flank
/// cells (onFlank true, standard rule). The Engine's gain is the change itself, the
/// Opponent's the change negated, so that each player's gains are seen from its own side.
constexpr int windowGain(Player player, bool onFlank, int code) {
  const int step = onFlank ? flankStep(player) : innerStep(player);
  const int change = windowValue(WindowCode(code + step)) - windowValue(WindowCode(code));
  return player == Engine ? change : -change;
}

/// windowGain by code, one table per player and stone place (inside, on a flank).
struct WindowGainTables {
  std::array<std::int16_t, CodeLimit> inner, flank;
};
constexpr WindowGainTables makeWindowGains(Player player) {
  WindowGainTables tables{};
  for (int code = 0; code < CodeLimit; ++code) {
    tables.inner[code] = std::int16_t(windowGain(player, false, code));
    tables.flank[code] =
        StandardRule ? std::int16_t(windowGain(player, true, code)) : std::int16_t(0);
  }
  return tables;
}
template <Player P>
inline constexpr WindowGainTables WindowGains = makeWindowGains(P);

/// The changes of a target player's gains after a mover's stone, by the NEW code of each
/// window the stone touched:
///   inner         added to the five cells of a window containing the stone
///   flank         added to the flank cells of a window containing the stone (standard rule)
///   flankedInner  added to the five cells of a window the stone flanks (standard rule)
///   flankedFlank  added to the flank cells of a window the stone flanks (standard rule)
/// Entries for codes no such stone can produce, and entries that only reach occupied cells,
/// are 0.
struct GainDeltaTables {
  std::array<std::int16_t, CodeLimit> inner, flank, flankedInner, flankedFlank;
};

constexpr GainDeltaTables makeGainDelta(Player mover, Player target) {
  GainDeltaTables tables{};
  const int u = innerStep(mover), v = flankStep(mover);
  for (int y = 0; y < CodeLimit; ++y) {
    const int inside = engIn(WindowCode(y)) + oppIn(WindowCode(y));
    const int flanks = engFlank(WindowCode(y)) + oppFlank(WindowCode(y));
    if (inside > 5 || flanks > 2) continue;  // no such window
    const int moverInside = mover == Engine ? engIn(WindowCode(y)) : oppIn(WindowCode(y));
    const int moverFlanks = mover == Engine ? engFlank(WindowCode(y)) : oppFlank(WindowCode(y));
    auto g = [&](int code) { return windowGain(target, false, code); };
    auto gf = [&](int code) { return windowGain(target, true, code); };
    if (moverInside > 0) {
      if (inside < 5) tables.inner[y] = std::int16_t(g(y) - g(y - u));
      if (StandardRule && flanks < 2) tables.flank[y] = std::int16_t(gf(y) - gf(y - u));
    }
    if (StandardRule && moverFlanks > 0) {
      if (inside < 5) tables.flankedInner[y] = std::int16_t(g(y) - g(y - v));
      if (flanks < 2) tables.flankedFlank[y] = std::int16_t(gf(y) - gf(y - v));
    }
  }
  return tables;
}

/// GainDelta<mover, target>: the tables for a stone of `Mover` and the gains of `Target`.
template <Player Mover, Player Target>
inline constexpr GainDeltaTables GainDelta = makeGainDelta(Mover, Target);

}  // namespace vireo
