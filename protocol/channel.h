#pragma once
// The line reader and reply writer between the manager and the front end.
//
// The current line is read left to right through a read position. Its error state is made
// of two marks, and every reader below follows the same rules:
//   - an extraction first skips blanks; if endOfLineMark (or the failure mark) is already
//     set it takes nothing and sets the failure mark;
//   - an extraction that runs into the end of the text sets endOfLineMark, and also the
//     failure mark when it has taken nothing by then (taking one character never looks
//     past it, so taking the last character does not set endOfLineMark);
//   - a number with no digit, or outside its range, sets the failure mark;
//   - a reader that finds the failure mark set after its extraction writes its error line,
//     clears both marks and reports failure.
// So the end of the line counts as reached only if the last extraction ran into it:
// "TURN 10,10" passes expectEndOfLine after the second number, "TURN 10,10 " does not.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace vireo {

/// Who removes the carriage return of a CR LF line end: the channel itself, or the stream it
/// reads (Windows' text-mode standard input turns CR LF into LF before the channel sees it).
enum class LineEnds { DropCarriageReturn, TextMode };

#ifdef _WIN32
inline constexpr LineEnds StandardInputLineEnds = LineEnds::TextMode;
#else
inline constexpr LineEnds StandardInputLineEnds = LineEnds::DropCarriageReturn;
#endif

class ProtocolChannel {
 public:
  /// Commands come from `input` one line at a time; replies go to `output`, each flushed.
  ProtocolChannel(std::istream& input, std::ostream& output,
                  LineEnds lineEnds = LineEnds::DropCarriageReturn)
      : input_(input), output_(output), lineEnds_(lineEnds) {}

  ProtocolChannel(const ProtocolChannel&) = delete;
  ProtocolChannel& operator=(const ProtocolChannel&) = delete;

  // Readers.

  /// Replace the current line with the next input line (its line feed consumed; unless the
  /// stream's text mode has done so, one carriage return directly before the line feed
  /// dropped), rewind and clear the error state.
  /// Returns false, with an empty current line, once the input is exhausted.
  bool readLine();
  /// True after a readLine found no more input.
  bool inputExhausted() const { return inputExhausted_; }
  /// The next blank-delimited token with a to z upper-cased; empty (after the error
  /// "Parsing error! (token expected)") when the line has none left.
  std::string readCommand();
  /// As readCommand, the token as typed.
  std::string readToken();
  /// A decimal number in -32768..32767; else the error "Parsing error!".
  bool expectNumber(std::int16_t& x);
  /// A number equal to v; else "Parsing error! ('v' expected)" when there is no number, or
  /// "Parsing error! ('v' expected, 'w' loaded)" for another number w.
  bool expectValue(std::int16_t v);
  /// The next non-blank character, which must be ch; else "Parsing error! ('ch' expected)"
  /// at the end of the line, or "Parsing error! ('ch' expected, 'd' loaded)".
  bool expectChar(char ch);
  /// True when the last extraction ran into the end of the line; else the error
  /// "Parsing error! (end of line expected)". Clears the error state either way.
  bool expectEndOfLine();
  /// A signed 32-bit decimal number (the player field of a BOARD line). Writes nothing: on
  /// failure the error state is cleared and the caller reports the error.
  bool readInt32(std::int32_t& x);
  /// Clear both marks.
  void clearError() { failMark_ = endOfLineMark_ = false; }

  /// The whole current line as read.
  const std::string& currentLine() const { return line_; }
  /// The error state, for tests.
  bool failMark() const { return failMark_; }
  bool endOfLineMark() const { return endOfLineMark_; }

  // Writers: one line each, flushed at once.

  /// The text unchanged.
  void replyLine(std::string_view text);
  /// "ERROR " and the message.
  void replyError(std::string_view message);
  /// "UNKNOWN command " and the token.
  void replyUnknown(std::string_view token);
  /// Column, a comma, row.
  void replyMove(int x, int y);

 private:
  /// Skip blanks before an extraction. False (with the marks set) when the extraction must
  /// take nothing.
  bool beginExtraction();
  /// Token extraction shared by readCommand and readToken; false when nothing was taken.
  bool extractToken(std::string& token);
  /// Number extraction in [minValue, maxValue]; the marks tell the outcome.
  std::int64_t extractNumber(std::int64_t minValue, std::int64_t maxValue);
  /// Single-character extraction; the marks tell the outcome.
  char extractChar();
  /// Write the error line of a failed reader and clear the error state.
  void failWith(std::string_view message);

  std::istream& input_;
  std::ostream& output_;
  LineEnds lineEnds_;
  std::string line_;
  std::size_t position_ = 0;
  bool failMark_ = false;
  bool endOfLineMark_ = false;
  bool inputExhausted_ = false;
};

}  // namespace vireo
