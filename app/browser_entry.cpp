// The engine in a browser's Web Worker: the command loop of the console programs, fed with
// protocol text by the worker script instead of standard input.
//
// There are no threads here: the module's own stack is sized like the console programs' search
// thread (SearchStackBytes, set at link time), and each call runs the command loop directly
// until the text it was given is used up. A call that asks for a move returns when the search
// does; the worker is blocked meanwhile, the page is not.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "app/command_loop.h"
#include "protocol/front_end.h"
#include "search/control.h"
#include "search/search.h"

namespace {

using namespace vireo;

/// The last move request's search, as the report shows it.
struct SearchReport {
  int depth = 0;          ///< tenths of a ply; 0 when the move needed no search
  Value value = 0;        ///< from the engine's view
  int movesToEnd = 0;     ///< decided values: the engine wins in n moves (n > 0) or loses in -n; else 0
  std::uint64_t nodes = 0;
  std::int64_t nanos = 0;
};

/// The program-wide objects of the console programs, with string streams for the standard ones.
struct BrowserEngine {
  std::stringstream input;     ///< protocol text not read yet, appended by vireoSend
  std::ostringstream output;   ///< replies of the current call
  FrontEnd frontEnd{input, output};
  ProtocolState state = ProtocolState::Idle;
  SearchReport report;
};

/// Built on first use, after every other file's statics.
BrowserEngine& engine() {
  static BrowserEngine instance;
  return instance;
}

/// The number of moves to the decided end of the game that `value` stands for, counted for
/// the side that completes the five (> 0: the engine, < 0: the opponent); 0 when undecided.
/// A decided value holds the ply number of the end modulo 256; the root has `rootStones`
/// stones on its board, and the ply after the root's move is rootStones + 2.
int movesToEnd(Value value, std::size_t rootStones) {
  if (value < DecisiveValue && value > -DecisiveValue) return 0;
  const int endPly = value > 0 ? WinBase - value : value + WinBase;
  const int plies = ((endPly - int(rootStones) - 1) % 256 + 256) % 256;  // plies below the root
  return value > 0 ? (plies + 1) / 2 : -(plies / 2);
}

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
  std::snprintf(text, sizeof text,
                "{\"depth\":%d,\"value\":%d,\"movesToEnd\":%d,\"nodes\":%llu,\"milliseconds\":%.1f}",
                report.depth, int(report.value), report.movesToEnd,
                static_cast<unsigned long long>(report.nodes), double(report.nanos) / 1e6);
  return text;
}

}  // extern "C"
