// The engine in a browser's Web Worker: the exported calls that web/engine-worker.js makes.
// The messages and their JSON are protocol/page_messages.h's; a game move goes through the
// command loop of the console programs as protocol text (INFO timeout_turn and a BOARD
// block), fed by the worker script instead of standard input.
//
// There are no threads here: the module's own stack is sized like the console programs' search
// thread (SearchStackBytes, set at link time), and each call runs to its end. A call that
// asks for a move returns when the search does; the worker is blocked meanwhile, the page is
// not.
#include <emscripten/emscripten.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <sstream>
#include <random>
#include <string>

#include "protocol/command_loop.h"
#include "hashing/transposition.h"
#include "protocol/front_end.h"
#include "protocol/move_request.h"
#include "protocol/page_messages.h"
#include "search/control.h"
#include "search/levels.h"
#include "search/search.h"
#include "search/study.h"
#include "search/threat_view.h"

namespace {

using namespace vireo;

/// Sends a completed iteration's report to the worker script, which posts it to the page.
EM_JS(void, postIteration, (const char* json), {
  if (Module["onIteration"]) Module["onIteration"](UTF8ToString(json));
});

/// Tells the worker script that the root begins another move (for the progress view of a page
/// that cannot read the module's memory itself).
EM_JS(void, postSearching, (int depth, int move, double nodes), {
  if (Module["onSearching"]) Module["onSearching"](depth, move, nodes);
});

/// The page's stops, in the module's memory: the worker script writes the number of every move
/// or analysis before it runs it; the page (its main thread, through the shared memory where
/// it has one) writes the number of the last one it stops, then sets the stop flag.
struct StopRequests {
  std::atomic<std::uint32_t> running{0};
  std::atomic<std::uint32_t> stopThrough{0};
};
StopRequests stopRequests;

/// Where the page finds what it reads and writes while a search runs, as byte addresses in
/// the module's memory: the stop flag (a byte), the node count (64 bits), the iteration being
/// searched (tenths of a ply) and the root move being searched (32 bits each), the number of
/// the running search and of the last search to stop (32 bits each).
static_assert(sizeof(StopFlag) == 1 && std::atomic<bool>::is_always_lock_free,
              "the page writes the stop flag as one byte");
struct LiveAddresses {
  std::uint32_t stopFlag, nodes, searchingDepth, searchingMove, running, stopThrough;
};

/// The reports of one move or analysis: every iteration posted, the last result kept, and
/// before each root move the page's stops read and the progress told.
class MoveReports final : public SearchObserver, public StudyListener {
 public:
  MoveReports() : nodes_(searchControl.nodes), start_(monotonicNanos()) {
    searchControl.searchingDepth = 0;
    searchControl.searchingMove = NoMove;
  }
  /// Every search clears the stop flag as it begins; a stop the page wrote for this one
  /// before then, or since, is read here, so it is not lost.
  void searching() override {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (stopRequests.stopThrough.load() >= stopRequests.running.load())
      searchControl.stopSearch = true;
    postSearching(
        searchControl.searchingDepth, searchControl.searchingMove, double(searchControl.nodes));
  }
  void iterationDone(const RootResult& result, const RootCandidates&,
                     const Position& position) override {
    postIteration(reportJson(report(result, position)).c_str());
  }
  void searchDone(const RootResult& result, const Position& position) override {
    last = report(result, position);
  }
  void reported(const StudyReport& r) override { postIteration(reportJson(r).c_str()); }
  StudyReport last;

 private:
  StudyReport report(const RootResult& result, const Position& position) const {
    return moveReport(position, result, searchControl.nodes - nodes_, monotonicNanos() - start_);
  }
  std::uint64_t nodes_;
  std::int64_t start_;
};

/// The program-wide objects of the console programs, with string streams for the standard ones.
struct BrowserEngine {
  std::stringstream input;    ///< protocol text not read yet
  std::ostringstream output;  ///< replies of the current call
  FrontEnd frontEnd{input, output};
  ProtocolState state = ProtocolState::Idle;
};

/// Built on first use, after every other file's statics.
BrowserEngine& engine() {
  static BrowserEngine instance;
  return instance;
}

/// Runs the command loop on `text` and returns its replies, one per line.
std::string runCommands(const std::string& text) {
  BrowserEngine& e = engine();
  e.input.clear();
  e.input << text;
  e.output.str("");
  while (e.state != ProtocolState::Finished && e.input.peek() != std::char_traits<char>::eof())
    processLine(e.frontEnd, e.state);
  // All read: start the buffer afresh rather than let it grow with the game.
  e.input.str("");
  e.input.clear();
  return e.output.str();
}

/// The stones loaded as a study position into the engine's position; an error's JSON in
/// `json` when they are refused or there is no table yet.
std::optional<PageStones> loadStones(const char* text, std::string& json, bool needsTable) {
  std::string error;
  if (needsTable && hashing.count == 0) {
    json = errorJson("the engine has no table: START first");
    return std::nullopt;
  }
  std::optional<PageStones> stones = readStones(text, error);
  if (!stones) {
    json = errorJson(error);
    return std::nullopt;
  }
  loadStudyPosition(engine().frontEnd.position, stones->board, stones->order);
  return stones;
}

}  // namespace

extern "C" {

/// Hands complete protocol lines (a BOARD block with its DONE) to the command loop and returns
/// the replies, one per line. After END the engine answers nothing more.
EMSCRIPTEN_KEEPALIVE const char* vireoSend(const char* text) {
  static std::string replies;
  replies = runCommands(text);
  return replies.c_str();
}

/// A game move for the stones: at `milliseconds` per move as the console programs play it,
/// through their move request; at a fixed `depth` in tenths of a ply (above 0); or (`level`
/// 0 and up) the move of that playing level with its slips drawn from `seed`. Stones that no
/// game reaches (a set-up) are searched with the same limits from the position as given.
/// Returns the report as JSON, or {"error": ...}. Needs START first.
EMSCRIPTEN_KEEPALIVE const char* vireoMove(const char* text, int milliseconds, int depth, int level,
                                           int seed) {
  static std::string json;
  const std::optional<PageStones> stones = loadStones(text, json, true);
  if (!stones) return json.c_str();
  FrontEnd& frontEnd = engine().frontEnd;
  MoveReports reports;
  if (gameIsOver(frontEnd.position)) {
    reports.last.gameOver = true;
  } else if (level >= 0) {
    std::mt19937_64 dice{std::uint32_t(seed)};
    const PlayingLevel& chosen =
        PlayingLevels[std::min<std::size_t>(level, PlayingLevels.size() - 1)];
    const RootResult found = levelMove(frontEnd.position, chosen, dice);
    reports.searchDone(found, frontEnd.position);
    // A slip is played as it is: no value to tell.
    if (found.reason == RootReason::NotSearched) reports.last.move = found.move;
  } else if (depth > 0) {
    chooseMove(frontEnd.position, SearchLimits::toDepth(depth).observedBy(&reports));
  } else if (fitsGame(*stones)) {
    frontEnd.observer = &reports;
    runCommands(moveCommands(*stones, milliseconds));
    frontEnd.observer = nullptr;
  } else {
    // The same settings and so the same limits as the move request's.
    runCommands(timeoutCommand(milliseconds));
    SearchLimits limits = moveLimits(frontEnd, monotonicNanos());
    chooseMove(frontEnd.position, limits.observedBy(&reports));
  }
  json = reportJson(reports.last);
  return json.c_str();
}

/// Searches the stones without playing, posting a report after every completed iteration,
/// with exact values for the `candidates` best moves (1 to MaxCandidates), until the value
/// is decided or the worker is ended; returns the last report as JSON, or {"error": ...}.
/// Needs START first.
EMSCRIPTEN_KEEPALIVE const char* vireoAnalyse(const char* text, int candidates) {
  static std::string json;
  if (!loadStones(text, json, true)) return json.c_str();
  MoveReports reports;
  json = reportJson(studyPosition(engine().frontEnd.position,
                                  SearchLimits::untilDecided().withCandidates(candidates),
                                  &reports));
  return json.c_str();
}

/// The addresses of LiveAddresses, for the worker script and the page.
EMSCRIPTEN_KEEPALIVE const LiveAddresses* vireoLive() {
  static const LiveAddresses live{
      std::uint32_t(reinterpret_cast<std::uintptr_t>(&searchControl.stopSearch)),
      std::uint32_t(reinterpret_cast<std::uintptr_t>(&searchControl.nodes)),
      std::uint32_t(reinterpret_cast<std::uintptr_t>(&searchControl.searchingDepth)),
      std::uint32_t(reinterpret_cast<std::uintptr_t>(&searchControl.searchingMove)),
      std::uint32_t(reinterpret_cast<std::uintptr_t>(&stopRequests.running)),
      std::uint32_t(reinterpret_cast<std::uintptr_t>(&stopRequests.stopThrough))};
  return &live;
}

/// The transposition table's place in the module's memory: the byte address of its first
/// entry and its length in bytes (both 0 before START). START does not write it through here
/// (hashing/transposition.cpp): the worker script backs its pages while it waits for work.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* vireoTable() {
  static std::uint32_t place[2];
  place[0] = std::uint32_t(reinterpret_cast<std::uintptr_t>(hashing.table.get()));
  place[1] = std::uint32_t(hashing.count * sizeof(TableEntry));
  return place;
}

/// Every four and live three of both sides of the stones as JSON (threatsJson), or
/// {"error": ...}.
EMSCRIPTEN_KEEPALIVE const char* vireoThreats(const char* text) {
  static std::string json;
  if (!loadStones(text, json, false)) return json.c_str();
  json = threatsJson(threatView(engine().frontEnd.position));
  return json.c_str();
}

}  // extern "C"
