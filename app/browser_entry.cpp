// The engine in a browser's Web Worker: the command loop of the console programs, fed with
// protocol text by the worker script instead of standard input, and the calls of the page's
// study tools (searches of any position with a report after every iteration, threat views).
//
// There are no threads here: the module's own stack is sized like the console programs' search
// thread (SearchStackBytes, set at link time), and each call runs the command loop directly
// until the text it was given is used up. A call that asks for a move returns when the search
// does; the worker is blocked meanwhile, the page is not.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_loop.h"
#include "hashing/transposition.h"
#include "protocol/front_end.h"
#include "protocol/move_request.h"
#include "search/control.h"
#include "search/search.h"
#include "search/study.h"
#include "search/threat_view.h"

namespace {

using namespace vireo;

/// The last move request's search, as the report shows it.
struct SearchReport {
  int depth = 0;    ///< tenths of a ply; 0 when the move needed no search
  Value value = 0;  ///< from the engine's view
  /// Decided values: the engine wins in n moves (n > 0) or loses in -n; else 0.
  int movesToEnd = 0;
  std::uint64_t nodes = 0;
  std::int64_t nanos = 0;
};

/// The program-wide objects of the console programs, with string streams for the standard ones.
struct BrowserEngine {
  std::stringstream input;    ///< protocol text not read yet, appended by vireoSend
  std::ostringstream output;  ///< replies of the current call
  FrontEnd frontEnd{input, output};
  ProtocolState state = ProtocolState::Idle;
  SearchReport report;
};

/// Built on first use, after every other file's statics.
BrowserEngine& engine() {
  static BrowserEngine instance;
  return instance;
}

/// A cell as the JSON pair [x, y].
std::string cellJson(CellIndex cell) {
  return '[' + std::to_string(cell % BoardSize) + ',' + std::to_string(cell / BoardSize) + ']';
}

/// Cells as a JSON array of [x, y] pairs.
void appendCells(std::string& out, const std::vector<CellIndex>& cells) {
  out += '[';
  for (std::size_t i = 0; i < cells.size(); ++i) out += (i > 0 ? "," : "") + cellJson(cells[i]);
  out += ']';
}

/// A study report as JSON: move, depth in plies, value and movesToEnd from the side to
/// move's view, nodes, nps, ms, pv and forced (null after a search).
std::string reportJson(const StudyReport& report) {
  std::string out =
      "{\"move\":" + (report.move == NoMove ? std::string("null") : cellJson(report.move));
  const double ms = double(report.nanos) / 1e6;
  char figures[200];
  std::snprintf(
      figures,
      sizeof figures,
      ",\"depth\":%d,\"value\":%d,\"movesToEnd\":%d,\"nodes\":%llu,\"nps\":%llu,\"ms\":%.1f,\"pv\":",
      report.depth / PlyDepth,
      int(report.value),
      report.movesToEnd,
      static_cast<unsigned long long>(report.nodes),
      static_cast<unsigned long long>(ms > 0 ? double(report.nodes) * 1000.0 / ms : 0),
      ms);
  out += figures;
  appendCells(out, report.line);
  const char* forced = forcedReasonName(report.forced);
  out +=
      *forced ? std::string(",\"forced\":\"") + forced + "\"}" : std::string(",\"forced\":null}");
  return out;
}

/// Reads stones "x,y,p;..." (p 1: the side to move, 2: the other side) into the study
/// position; false, with the reason in `error`, when a stone is off the board, on a taken
/// cell or of no side.
bool readStones(const char* text, Position& position, std::string& error) {
  std::array<std::uint8_t, CellCount> board{};
  std::vector<CellIndex> history;
  for (const char* p = text; *p != '\0';) {
    int x = -1, y = -1, side = 0, used = 0;
    if (std::sscanf(p, "%d,%d,%d%n", &x, &y, &side, &used) != 3) {
      error = "a stone is not written x,y,side";
      return false;
    }
    p += used;
    if (*p == ';') ++p;
    if (x < 0 || x >= BoardSize || y < 0 || y >= BoardSize) {
      error = "a stone lies off the board";
      return false;
    }
    const auto cell = CellIndex(y * BoardSize + x);
    if (board[cell] != Empty || (side != Engine && side != Opponent)) {
      error = board[cell] != Empty ? "two stones share a cell" : "a stone belongs to no side";
      return false;
    }
    board[cell] = std::uint8_t(side);
    history.push_back(cell);
  }
  loadStudyPosition(position, board, history);
  return true;
}

std::string errorJson(const std::string& error) { return "{\"error\":\"" + error + "\"}"; }

/// Sends every completed iteration to the worker script, which posts it to the page.
EM_JS(void, postStudyReport, (const char* json), {
  if (Module["onStudyReport"]) Module["onStudyReport"](UTF8ToString(json));
});

/// Tells the worker script that the root begins another move (for the progress view of a page
/// that cannot read the module's memory itself).
EM_JS(void, postSearching, (int depth, int move, double nodes), {
  if (Module["onSearching"]) Module["onSearching"](depth, move, nodes);
});

class ReportPoster final : public StudyListener {
 public:
  void reported(const StudyReport& report) override { postStudyReport(reportJson(report).c_str()); }
  void searching() override {
    postSearching(
        searchControl.searchingDepth, searchControl.searchingMove, double(searchControl.nodes));
  }
};

/// The page's stops, in the module's memory: the worker script writes the number of every study
/// before it runs it; the page (its main thread, through the shared memory where it has one)
/// writes the number of the last study it stops, then sets the stop flag.
struct StopRequests {
  std::atomic<std::uint32_t> running{0};
  std::atomic<std::uint32_t> stopThrough{0};
};
StopRequests stopRequests;

/// Where the page finds what it reads and writes while a search runs, as byte addresses in
/// the module's memory: the stop flag (a byte), the node count (64 bits), the iteration being
/// searched (tenths of a ply) and the root move being searched (32 bits each), the number of
/// the running study and of the last study to stop (32 bits each).
static_assert(sizeof(StopFlag) == 1 && std::atomic<bool>::is_always_lock_free,
              "the page writes the stop flag as one byte");
struct LiveAddresses {
  std::uint32_t stopFlag, nodes, searchingDepth, searchingMove, running, stopThrough;
};

/// How vireoStudy limits its search.
enum StudyMode { TimedMove = 0, FixedDepth = 1, Analysis = 2 };

/// A forced move in a game is answered at once; the position it leads to gets this long
/// (at most the move's own budget) to tell its value.
constexpr std::int64_t ForcedFollowUpMillis = 300;

}  // namespace

extern "C" {

/// Hands complete protocol lines (a BOARD block with its DONE) to the command loop and returns
/// the replies, one per line. After END the engine answers nothing more.
EMSCRIPTEN_KEEPALIVE const char* vireoSend(const char* text) {
  static std::string replies;
  BrowserEngine& e = engine();
  e.input.clear();
  e.input << text;
  e.output.str("");
  while (e.state != ProtocolState::Finished && e.input.peek() != std::char_traits<char>::eof()) {
    searchControl.lastSearch.move = NoMove;
    const std::uint64_t nodes = searchControl.nodes;
    const std::int64_t start = monotonicNanos();
    processLine(e.frontEnd, e.state);
    if (const RootResult& found = searchControl.lastSearch; found.move != NoMove) {
      e.report.depth = found.depth;
      e.report.value = found.value;
      e.report.movesToEnd = movesToEnd(found.value, e.frontEnd.position.history.size());
      e.report.nodes = searchControl.nodes - nodes;
      e.report.nanos = monotonicNanos() - start;
    }
  }
  // All read: start the buffer afresh rather than let it grow with the game.
  e.input.str("");
  e.input.clear();
  replies = e.output.str();
  return replies.c_str();
}

/// The last move request's search as JSON: depth (tenths of a ply), value, movesToEnd, nodes
/// and milliseconds.
EMSCRIPTEN_KEEPALIVE const char* vireoReport() {
  static char text[160];
  const SearchReport& report = engine().report;
  std::snprintf(
      text,
      sizeof text,
      "{\"depth\":%d,\"value\":%d,\"movesToEnd\":%d,\"nodes\":%llu,\"milliseconds\":%.1f}",
      report.depth,
      int(report.value),
      report.movesToEnd,
      static_cast<unsigned long long>(report.nodes),
      double(report.nanos) / 1e6);
  return text;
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

/// Searches the stones (as readStones reads them) for the side to move without playing,
/// and returns the report as JSON, or {"error": ...}. mode TimedMove: `amount` milliseconds
/// as a move of a game (the protocol's timeout_turn); FixedDepth: iterations up to `amount`
/// tenths of a ply, without the clock; Analysis: until the value is decided or the study is
/// stopped. In every mode a report is posted after every completed iteration, and the root's
/// every move is told (postSearching). It ends early, with the best move found so far, when
/// the stop flag is set: a study whose number (StopRequests::running) is at most
/// StopRequests::stopThrough when it begins starts stopped. Needs START first.
EMSCRIPTEN_KEEPALIVE const char* vireoStudy(const char* stones, int mode, int amount) {
  static std::string json;
  std::string error;
  Position& position = engine().frontEnd.position;
  if (hashing.count == 0) {
    json = errorJson("the engine has no table: START first");
    return json.c_str();
  }
  if (!readStones(stones, position, error)) {
    json = errorJson(error);
    return json.c_str();
  }
  const std::int64_t budget = mode == TimedMove ? std::max(amount, 1) : MaxBudgetMillis;
  const MoveTiming timing =
      moveTiming(budget, std::numeric_limits<std::int64_t>::max(), monotonicNanos());
  searchControl.hardDeadline = timing.hardDeadline;
  searchControl.softDeadline = timing.softDeadline;
  // The page may have stopped this study before it began: the flag is cleared first, then the
  // stops are read, so that a stop written meanwhile is kept.
  searchControl.stopSearch = false;
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (stopRequests.stopThrough.load() >= stopRequests.running.load())
    searchControl.stopSearch = true;
  searchControl.searchingDepth = 0;
  searchControl.searchingMove = NoMove;
  searchControl.useClock = mode != FixedDepth;
  searchControl.maxDepth = mode == FixedDepth
                               ? std::clamp(amount, int(FirstIterationDepth), LastIterationDepth)
                               : LastIterationDepth;
  StudyLimits limits;
  if (mode == TimedMove)
    limits.followUpMillis = std::min<std::int64_t>(budget, ForcedFollowUpMillis);
  ReportPoster poster;
  const StudyReport report = studyPosition(position, limits, &poster);
  searchControl.useClock = true;
  searchControl.maxDepth = LastIterationDepth;
  json = reportJson(report);
  return json.c_str();
}

/// Every four and live three of both sides of the stones (as readStones reads them) as
/// JSON: {"own": {...}, "other": {...}} for the side to move and the other side, each
/// {"fours": [...], "threes": [...], "doubleFours": [[x, y], ...]}, a shape
/// {"stones", "complete", "answer": [[x, y], ...], "open": bool}; or {"error": ...}.
EMSCRIPTEN_KEEPALIVE const char* vireoThreats(const char* stones) {
  static std::string json;
  std::string error;
  Position& position = engine().frontEnd.position;
  if (!readStones(stones, position, error)) {
    json = errorJson(error);
    return json.c_str();
  }
  const auto shapes = [](std::string& out, const std::vector<ThreatShape>& list) {
    out += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
      out += i > 0 ? ",{\"stones\":" : "{\"stones\":";
      appendCells(out, list[i].stones);
      out += ",\"complete\":";
      appendCells(out, list[i].complete);
      out += ",\"answer\":";
      appendCells(out, list[i].answer);
      out += list[i].open ? ",\"open\":true}" : ",\"open\":false}";
    }
    out += ']';
  };
  const std::array<PlayerThreats, 2> view = threatView(position);
  json = "{";
  for (int side = 0; side < 2; ++side) {
    json += side == 0 ? "\"own\":{\"fours\":" : ",\"other\":{\"fours\":";
    shapes(json, view[side].fours);
    json += ",\"threes\":";
    shapes(json, view[side].threes);
    json += ",\"doubleFours\":";
    appendCells(json, view[side].doubleFours);
    json += '}';
  }
  json += '}';
  return json.c_str();
}

}  // extern "C"
