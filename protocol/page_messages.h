#pragma once
// What the browser page and the engine's Web Worker say to each other, written once here:
// the stone text the page sends, the protocol text of a game move, and the JSON the page
// reads. web/engine-worker.js passes these messages on; web/engine.js reads them.
//
// Messages to the worker (each with the id its answer carries):
//   { id, text }                  complete protocol lines (START, INFO, ...): the replies
//   { id, move: { stones, milliseconds } }  a game move on the programs' move path
//   { id, move: { stones, depth } }         a game move at a fixed depth (tenths of a ply)
//   { id, move: { stones, level, seed } }   a game move of a playing level (PlayingLevels),
//                                 its slips drawn from `seed`
//   { id, analysis: { stones, candidates } }  a search that plays nothing, until decided
//                                 or stopped, with exact values for the `candidates` best
//                                 moves (1 to MaxCandidates)
//   { id, threats: { stones } }   the threat view
// Messages from the worker:
//   { ready: true, memory, live } once the module is loaded: with the shared-memory module
//                                 (a cross-origin isolated page) its memory, a
//                                 SharedArrayBuffer, else null; live, the byte addresses of
//                                 vireoLive (stop flag, node count, the iteration and root
//                                 move being searched, the running search's number and the
//                                 last to stop); { error } when it cannot be loaded;
//   { id, started: { nodes, at } } as a move or an analysis begins: the node count then and
//                                 the time (performance.timeOrigin + performance.now(), ms);
//   { id, searching: { depth, move, nodes } }  without the shared memory, as the root begins
//                                 a move, at most every 100 ms (depth in tenths of a ply,
//                                 move a cell number);
//   { id, replies: [lines] }      for a text, in order;
//   { id, iteration: report }     after every completed iteration of a move or an analysis;
//   { id, result: report }        at the end of a move or an analysis; { error } when refused;
//   { id, threats: view }         { own, other } of the side to move and the other side, or
//                                 { error }.
// stones: "x,y,side;..." in the order of the game, side 1 the side to move, 2 the other.
// report: the keys ReportKeys, in that order: move [x, y] or null; depth in plies; value and
// movesToEnd from the side to move's view; nodes; nps; ms, milliseconds with one decimal;
// pv [[x, y], ...]; forced null after a search, else the reason's name (forcedName);
// candidates [{ move, value, movesToEnd, pv }] (CandidateKeys), best first, when an analysis
// asked for more than one, else [].
// view side: { fours, threes: [{ stones, complete, answer: [[x, y], ...], open }],
//              doubleFours: [[x, y], ...] }.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "position/position.h"
#include "search/study.h"
#include "search/threat_view.h"

namespace vireo {

/// The keys of a report, in the order reportJson writes them.
inline constexpr std::array<std::string_view, 10> ReportKeys = {
    "move", "depth", "value", "movesToEnd", "nodes", "nps", "ms", "pv", "forced", "candidates"};
/// The keys of a candidate of a report, in order.
inline constexpr std::array<std::string_view, 4> CandidateKeys = {
    "move", "value", "movesToEnd", "pv"};
/// The keys of the messages to the worker, and of a move's limits.
inline constexpr std::array<std::string_view, 5> ToWorkerKeys = {
    "id", "text", "move", "analysis", "threats"};
inline constexpr std::array<std::string_view, 5> MoveKeys = {
    "stones", "milliseconds", "depth", "level", "seed"};
/// The keys of an analysis's limits.
inline constexpr std::array<std::string_view, 2> AnalysisKeys = {"stones", "candidates"};
/// The keys of the messages from the worker.
inline constexpr std::array<std::string_view, 11> FromWorkerKeys = {"ready",
                                                                    "memory",
                                                                    "live",
                                                                    "error",
                                                                    "id",
                                                                    "started",
                                                                    "searching",
                                                                    "replies",
                                                                    "iteration",
                                                                    "result",
                                                                    "threats"};

/// Stones as the page sends them: board bytes 1 for the side to move, 2 for the other, and
/// the order in which they were given.
struct PageStones {
  std::array<std::uint8_t, CellCount> board{};
  std::vector<CellIndex> order;
};

/// Reads stones "x,y,side;..." (the last ';' may be left out); nothing, with the reason in
/// `error`, when a stone is not written so, lies off the board, on a taken cell or belongs
/// to no side.
std::optional<PageStones> readStones(std::string_view text, std::string& error);

/// Whether a game can reach the stones with the side to move to move: both sides have as
/// many stones, or the other side one more (as BOARD requires).
bool fitsGame(const PageStones& stones);

/// The protocol line that sets the time per move: INFO timeout_turn.
std::string timeoutCommand(std::int64_t milliseconds);
/// The protocol lines of a game move for the stones at `milliseconds` per move: INFO
/// timeout_turn, then a BOARD block of the stones in their order.
std::string moveCommands(const PageStones& stones, std::int64_t milliseconds);

/// The name of a reason in the reports ("five", "block", ...); "" after a search.
const char* forcedName(const StudyReport& report);

/// A report as JSON (ReportKeys).
std::string reportJson(const StudyReport& report);
/// The threat view of the side to move and the other side as JSON { own, other }.
std::string threatsJson(const std::array<PlayerThreats, 2>& view);
/// {"error": message}.
std::string errorJson(std::string_view message);

}  // namespace vireo
