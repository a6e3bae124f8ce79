#include "protocol/channel.h"

#include <istream>
#include <limits>
#include <ostream>

#include "protocol/decimal.h"

namespace vireo {

bool ProtocolChannel::readLine() {
  line_.clear();
  position_ = 0;
  clearError();
  if (inputExhausted_ || !std::getline(input_, line_)) {
    line_.clear();
    inputExhausted_ = true;
    return false;
  }
  // A line ended by a line feed leaves the stream without its end-of-file flag. Only then
  // is a carriage return the first half of the line end.
  if (lineEnds_ == LineEnds::DropCarriageReturn && !input_.eof() && !line_.empty() &&
      line_.back() == '\r')
    line_.pop_back();
  return true;
}

bool ProtocolChannel::beginExtraction() {
  // A set endOfLineMark_ alone becomes a failure here: once the bare word TURN has run into the
  // end, a following expectNumber fails without looking at the text.
  if (failMark_ || endOfLineMark_) {
    failMark_ = true;
    return false;
  }
  while (position_ < line_.size() && isBlank(line_[position_])) ++position_;
  if (position_ == line_.size()) {
    endOfLineMark_ = failMark_ = true;
    return false;
  }
  return true;
}

bool ProtocolChannel::extractToken(std::string& token) {
  token.clear();
  if (!beginExtraction()) return false;
  const std::size_t start = position_;
  while (position_ < line_.size() && !isBlank(line_[position_])) ++position_;
  if (position_ == line_.size()) endOfLineMark_ = true;
  token.assign(line_, start, position_ - start);
  return true;
}

std::int64_t ProtocolChannel::extractNumber(std::int64_t minValue, std::int64_t maxValue) {
  if (!beginExtraction()) return 0;
  const DecimalScan scan = scanDecimal(line_, position_, minValue, maxValue);
  // Moves past the scanned text even on failure, so 99999 is consumed whole though it exceeds the
  // 16-bit range.
  position_ = scan.end;
  if (position_ == line_.size()) endOfLineMark_ = true;
  if (!scan.hasDigits || !scan.inRange) {
    failMark_ = true;
    return 0;
  }
  return scan.value;
}

char ProtocolChannel::extractChar() {
  if (!beginExtraction()) return '\0';
  return line_[position_++];
}

void ProtocolChannel::failWith(std::string_view message) {
  replyError(message);
  clearError();
}

std::string ProtocolChannel::readCommand() {
  std::string token = readToken();
  for (char& c : token) c = upperCase(c);
  return token;
}

std::string ProtocolChannel::readToken() {
  std::string token;
  if (!extractToken(token)) {
    failWith("Parsing error! (token expected)");
    token.clear();
  }
  return token;
}

bool ProtocolChannel::expectNumber(std::int16_t& x) {
  const std::int64_t value = extractNumber(std::numeric_limits<std::int16_t>::min(),
                                           std::numeric_limits<std::int16_t>::max());
  if (failMark_) {
    failWith("Parsing error!");
    return false;
  }
  x = std::int16_t(value);
  return true;
}

bool ProtocolChannel::expectValue(std::int16_t v) {
  const std::int64_t value = extractNumber(std::numeric_limits<std::int16_t>::min(),
                                           std::numeric_limits<std::int16_t>::max());
  if (failMark_) {
    failWith("Parsing error! ('" + std::to_string(v) + "' expected)");
    return false;
  }
  if (value != v) {
    failWith("Parsing error! ('" + std::to_string(v) + "' expected, '" + std::to_string(value) +
             "' loaded)");
    return false;
  }
  return true;
}

bool ProtocolChannel::expectChar(char ch) {
  const char taken = extractChar();
  // The mark decides, not the character, since the NUL returned on failure could also be a byte of
  // the line.
  if (failMark_) {
    failWith(std::string("Parsing error! ('") + ch + "' expected)");
    return false;
  }
  if (taken != ch) {
    failWith(std::string("Parsing error! ('") + ch + "' expected, '" + taken + "' loaded)");
    return false;
  }
  return true;
}

bool ProtocolChannel::expectEndOfLine() {
  // Copied first because clearError resets the mark that the result depends on.
  const bool atEnd = endOfLineMark_;
  if (!atEnd) replyError("Parsing error! (end of line expected)");
  clearError();
  return atEnd;
}

bool ProtocolChannel::readInt32(std::int32_t& x) {
  const std::int64_t value = extractNumber(std::numeric_limits<std::int32_t>::min(),
                                           std::numeric_limits<std::int32_t>::max());
  if (failMark_) {
    clearError();
    return false;
  }
  x = std::int32_t(value);
  return true;
}

void ProtocolChannel::replyLine(std::string_view text) { output_ << text << '\n' << std::flush; }

void ProtocolChannel::replyError(std::string_view message) {
  output_ << "ERROR " << message << '\n' << std::flush;
}

void ProtocolChannel::replyUnknown(std::string_view token) {
  output_ << "UNKNOWN command " << token << '\n' << std::flush;
}

void ProtocolChannel::replyMove(int x, int y) { output_ << x << ',' << y << '\n' << std::flush; }

}  // namespace vireo
