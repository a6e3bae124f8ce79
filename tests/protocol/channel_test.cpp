// The protocol channel: line reading, the two marks of the error state, every reader's
// messages, and the writers.
#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "protocol/channel.h"

namespace vireo {
namespace {

/// A string buffer that remembers what had been written at each flush.
class FlushRecorder : public std::stringbuf {
 public:
  // Each entry is a snapshot of the whole text written so far, not just the part added since the
  // previous flush, so a later entry contains the earlier ones.
  std::vector<std::string> flushed;

 protected:
  // Flushing the ostream ends up here. Returning 0 reports success; -1 would set badbit on the
  // stream and stop later output.
  int sync() override {
    flushed.push_back(str());
    return 0;
  }
};

// Wires one channel to string streams. A test swaps the input with load() and drains the output
// with replies(), so a check on replies() sees just what was written since the previous drain.
class ChannelTest : public ::testing::Test {
 protected:
  /// Make text (ended by a line feed) the whole input and read it as the current line.
  void load(const std::string& text) {
    // Text may hold line feeds of its own; what follows the first one stays unread for a later
    // readLine().
    input.str(text + "\n");
    // str() replaces the text but keeps the state flags, so a stream that has met its end would
    // refuse the new input without this.
    input.clear();
    ASSERT_TRUE(channel.readLine());
  }
  /// The output lines written so far, then forget them.
  std::vector<std::string> replies() {
    std::vector<std::string> lines;
    std::istringstream written(recorder.str());
    // getline removes the line feed, so this list cannot show whether the last reply was ended by
    // one; EveryReplyIsOneLineFlushedAtOnce compares the raw text for that.
    for (std::string line; std::getline(written, line);) lines.push_back(line);
    // Empties the text but not the recorder's flushed list, which keeps growing through a test.
    recorder.str("");
    return lines;
  }
  bool marksClear() const { return !channel.failMark() && !channel.endOfLineMark(); }

  std::istringstream input;
  FlushRecorder recorder;
  // Holds a pointer to recorder and is itself handed to channel, so the declaration order of these
  // members matters.
  std::ostream output{&recorder};
  ProtocolChannel channel{input, output};
};

using Lines = std::vector<std::string>;

TEST_F(ChannelTest, ReadLineDropsOneCarriageReturnBeforeTheLineFeed) {
  // Set directly because load() would append a line feed, and the CR of the last line must stand
  // at the end of the input with no line feed after it.
  input.str("plain\nwindows\r\ntwo\r\r\n\r\ninner\rcr\nlast\r");
  const Lines expected{"plain", "windows", "two\r", "", "inner\rcr", "last\r"};
  for (const std::string& line : expected) {
    ASSERT_TRUE(channel.readLine());
    EXPECT_EQ(channel.currentLine(), line);
  }
  // The last line ended at the end of the input, yet it was still delivered as a line; exhaustion
  // shows after the next readLine() finds nothing.
  EXPECT_FALSE(channel.inputExhausted());
  EXPECT_FALSE(channel.readLine());
  EXPECT_TRUE(channel.inputExhausted());
  EXPECT_EQ(channel.currentLine(), "");
  EXPECT_FALSE(channel.readLine());  // stays exhausted, never blocks or spins
}

TEST(ChannelLineEnds, TextModeStreamsKeepWhatTheyDeliver) {
  // Windows' text-mode input has already turned CR LF into LF: a CR still there is data.
  std::istringstream input("a\r\nb\n");
  std::ostringstream output;
  // The fixture's channel, built without the third argument, would deliver "a" for the same first
  // line.
  ProtocolChannel channel(input, output, LineEnds::TextMode);
  ASSERT_TRUE(channel.readLine());
  EXPECT_EQ(channel.currentLine(), "a\r");
  ASSERT_TRUE(channel.readLine());
  EXPECT_EQ(channel.currentLine(), "b");
}

TEST_F(ChannelTest, ReadLineKeepsEveryByteAndClearsTheMarks) {
  // The length is given because the string holds a NUL, at which a plain C string would end.
  const std::string odd("A\0B\xff\xc3\xa9 \t", 8);
  load(odd + "\nnext");
  EXPECT_EQ(channel.currentLine(), odd);
  // The token runs up to the blank: NUL and bytes above 0x7f belong to it, which makes 6 of the 8
  // bytes.
  EXPECT_EQ(channel.readToken(), std::string("A\0B\xff\xc3\xa9", 6));
  EXPECT_FALSE(channel.expectEndOfLine());
  channel.readToken();  // fails, then the marks are cleared again
  // Drops the messages of the two failed reads, so that the last check speaks for the second line
  // alone.
  replies();
  ASSERT_TRUE(channel.readLine());
  EXPECT_TRUE(marksClear());
  EXPECT_EQ(channel.readToken(), "next");
  EXPECT_TRUE(replies().empty());
}

TEST_F(ChannelTest, ReadLineTakesAMegabyteLine) {
  const std::string big(1 << 20, 'q');
  load(big);
  EXPECT_EQ(channel.readCommand(), std::string(1 << 20, 'Q'));
  EXPECT_TRUE(channel.expectEndOfLine());
}

TEST_F(ChannelTest, ReadCommandUpperCasesOnlyAsciiLetters) {
  load("  \t\v\fmIxEd_09-\xe9z\xc3\xa9 rest");
  // The bytes e9, c3 and a9 must come through unchanged; upper-casing by locale could alter them.
  EXPECT_EQ(channel.readCommand(), "MIXED_09-\xe9Z\xc3\xa9");
  // This token stopped at a blank, so the end has not been met; "rest" then runs into it and sets
  // the mark.
  EXPECT_FALSE(channel.endOfLineMark());
  EXPECT_EQ(channel.readToken(), "rest");
  EXPECT_TRUE(channel.endOfLineMark());
  EXPECT_TRUE(replies().empty());
}

TEST_F(ChannelTest, TokenAloneOnItsLineReachesTheEnd) {
  load("END");
  EXPECT_EQ(channel.readCommand(), "END");
  EXPECT_TRUE(channel.endOfLineMark());
  EXPECT_FALSE(channel.failMark());
  // Accepts the mark left by the token as proof that the line is used up, and clears it.
  EXPECT_TRUE(channel.expectEndOfLine());
  EXPECT_TRUE(marksClear());
}

TEST_F(ChannelTest, OneBlankAfterTheLastFieldFailsTheEndOfLine) {
  load("END ");
  EXPECT_EQ(channel.readCommand(), "END");
  EXPECT_FALSE(channel.expectEndOfLine());
  EXPECT_TRUE(marksClear());
  EXPECT_EQ(replies(), Lines{"ERROR Parsing error! (end of line expected)"});
}

TEST_F(ChannelTest, TokenExpectedOnEmptyAndBlankLines) {
  // In the third text a space follows the CR, so the CR is not part of the line end and has to be
  // skipped as a blank.
  for (const char* text : {"", " ", "\t\v\f\r ", "   "}) {
    load(text);
    EXPECT_EQ(channel.readCommand(), "") << '"' << text << '"';
    EXPECT_TRUE(marksClear());
    EXPECT_EQ(replies(), Lines{"ERROR Parsing error! (token expected)"});
  }
}

TEST_F(ChannelTest, ExtractionAfterTheEndMarkTakesNothing) {
  // A key alone: the value's extraction starts with endOfLineMark set and fails without
  // looking; its failure clears the marks, so the end-of-line test then fails too.
  load("INFO key");
  EXPECT_EQ(channel.readCommand(), "INFO");
  EXPECT_EQ(channel.readToken(), "key");
  EXPECT_TRUE(channel.endOfLineMark());
  EXPECT_EQ(channel.readToken(), "");
  EXPECT_TRUE(marksClear());
  EXPECT_FALSE(channel.expectEndOfLine());
  EXPECT_EQ(replies(),
            (Lines{"ERROR Parsing error! (token expected)",
                   "ERROR Parsing error! (end of line expected)"}));

  // Every reader fails the same way once the end has been met.
  load("7");
  std::int16_t x = 0;
  ASSERT_TRUE(channel.expectNumber(x));
  EXPECT_EQ(x, 7);
  EXPECT_FALSE(channel.expectChar(','));
  EXPECT_EQ(replies(), Lines{"ERROR Parsing error! (',' expected)"});
  load("7");
  ASSERT_TRUE(channel.expectNumber(x));
  EXPECT_FALSE(channel.expectNumber(x));
  EXPECT_EQ(replies(), Lines{"ERROR Parsing error!"});
}

struct NumberCase {
  const char* text;
  bool ok;
  // Compared after a successful read; the failing rows just hold 0 here.
  std::int16_t value;
  bool atEnd;  ///< endOfLineMark after a successful read
};

TEST_F(ChannelTest, ExpectNumberTable) {
  const NumberCase cases[] = {
      {"0", true, 0, true},
      {"+3", true, 3, true},
      {"-3", true, -3, true},
      {"020", true, 20, true},
      {"  \t17", true, 17, true},
      {"32767", true, 32767, true},
      {"-32768", true, -32768, true},
      {"0000000000000000000000012", true, 12, true},
      {"-0", true, 0, true},
      {"12abc", true, 12, false},
      {"12 ", true, 12, false},
      {"12,13", true, 12, false},
      {"1.5", true, 1, false},
      {"32768", false, 0, false},
      {"40000", false, 0, false},
      {"-32769", false, 0, false},
      {"99999999999999999999999", false, 0, false},
      {"-99999999999999999999999", false, 0, false},
      {"", false, 0, false},
      {"   ", false, 0, false},
      {"+", false, 0, false},
      {"-", false, 0, false},
      {"+-3", false, 0, false},
      {"- 3", false, 0, false},
      {"x", false, 0, false},
      {"0x10", true, 0, false},
      {"\xef\xbc\x91", false, 0, false},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + '"');
    load(c.text);
    std::int16_t x = 99;
    EXPECT_EQ(channel.expectNumber(x), c.ok);
    if (c.ok) {
      EXPECT_EQ(x, c.value);
      EXPECT_EQ(channel.endOfLineMark(), c.atEnd);
      EXPECT_TRUE(replies().empty());
    } else {
      EXPECT_TRUE(marksClear());
      EXPECT_EQ(replies(), Lines{"ERROR Parsing error!"});
    }
  }
}

TEST_F(ChannelTest, CoordinatesWithAndWithoutBlanksReadAlike) {
  // Blanks may stand before the number and before the comma, since both readers skip them; none
  // follows the last number, which therefore meets the end itself.
  for (const char* text : {"10,10", "10 , 10", " 10,\t10", "+10,010"}) {
    SCOPED_TRACE(text);
    load(text);
    std::int16_t x = 0, y = 0;
    EXPECT_TRUE(channel.expectNumber(x));
    EXPECT_TRUE(channel.expectChar(','));
    EXPECT_TRUE(channel.expectNumber(y));
    EXPECT_TRUE(channel.expectEndOfLine());
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 10);
    EXPECT_TRUE(replies().empty());
  }
}

TEST_F(ChannelTest, ExpectValueMessages) {
  struct Case {
    const char* text;
    std::int16_t v;
    bool ok;
    // Null for the rows that succeed, so it may be turned into a string in the failure branch
    // alone.
    const char* reply;
  };
  // A message shows the number as parsed, not as typed. The "loaded" part appears when a number
  // was read but differs; when none could be read, as with "x" or the overflowing "40000", it is
  // left out.
  const Case cases[] = {
      {"20", 20, true, nullptr},
      {"+020", 20, true, nullptr},
      {"19", 20, false, "ERROR Parsing error! ('20' expected, '19' loaded)"},
      {"19", 15, false, "ERROR Parsing error! ('15' expected, '19' loaded)"},
      {"-20", 20, false, "ERROR Parsing error! ('20' expected, '-20' loaded)"},
      {"", 20, false, "ERROR Parsing error! ('20' expected)"},
      {"x", 15, false, "ERROR Parsing error! ('15' expected)"},
      {"40000", 20, false, "ERROR Parsing error! ('20' expected)"},
      {"5", -7, false, "ERROR Parsing error! ('-7' expected, '5' loaded)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    load(c.text);
    EXPECT_EQ(channel.expectValue(c.v), c.ok);
    if (c.ok) {
      EXPECT_TRUE(replies().empty());
      EXPECT_TRUE(channel.expectEndOfLine());
    } else {
      EXPECT_TRUE(marksClear());
      EXPECT_EQ(replies(), Lines{c.reply});
    }
  }
}

TEST_F(ChannelTest, ExpectCharMessages) {
  load("3;4");
  std::int16_t x = 0;
  ASSERT_TRUE(channel.expectNumber(x));
  EXPECT_FALSE(channel.expectChar(','));
  EXPECT_EQ(replies(), Lines{"ERROR Parsing error! (',' expected, ';' loaded)"});

  load("  ");
  EXPECT_FALSE(channel.expectChar(','));
  EXPECT_EQ(replies(), Lines{"ERROR Parsing error! (',' expected)"});

  load(std::string("\0", 1));
  EXPECT_FALSE(channel.expectChar(','));
  EXPECT_EQ(replies(),
            Lines{std::string("ERROR Parsing error! (',' expected, '") + '\0' + "' loaded)"});

  // Taking the last character does not look past it: the end is not reached yet.
  load(" ,");
  EXPECT_TRUE(channel.expectChar(','));
  EXPECT_FALSE(channel.endOfLineMark());
  EXPECT_FALSE(channel.expectEndOfLine());
  EXPECT_EQ(replies(), Lines{"ERROR Parsing error! (end of line expected)"});
}

TEST_F(ChannelTest, ReadInt32WritesNothingAndClearsTheMarks) {
  struct Case {
    const char* text;
    bool ok;
    std::int32_t value;
  };
  // 4294967297 is 2^32 + 1: cut down to 32 bits it would pass as 1, so this row tells a range
  // check from a silent wrap.
  const Case cases[] = {
      {"1", true, 1},
      {"+2", true, 2},
      {"2147483647", true, std::numeric_limits<std::int32_t>::max()},
      {"-2147483648", true, std::numeric_limits<std::int32_t>::min()},
      {"2147483648", false, 0},
      {"4294967297", false, 0},
      {"x", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    load(c.text);
    std::int32_t x = 0;
    EXPECT_EQ(channel.readInt32(x), c.ok);
    if (c.ok) {
      EXPECT_EQ(x, c.value);
    } else {
      EXPECT_TRUE(marksClear());
    }
    // Holds for failures too: unlike expectNumber, this reader leaves any message to its caller.
    EXPECT_TRUE(replies().empty());
  }
}

TEST_F(ChannelTest, EveryReplyIsOneLineFlushedAtOnce) {
  channel.replyLine("OK");
  channel.replyError("Invalid coordinates");
  channel.replyUnknown("FOO");
  channel.replyMove(9, 10);
  channel.replyMove(0, 14);
  const std::string all = "OK\nERROR Invalid coordinates\nUNKNOWN command FOO\n9,10\n0,14\n";
  EXPECT_EQ(recorder.str(), all);
  // Five replies, five flushes: output held back in a buffer would leave the other side of a pipe
  // waiting.
  ASSERT_EQ(recorder.flushed.size(), 5u);
  EXPECT_EQ(recorder.flushed[0], "OK\n");
  EXPECT_EQ(recorder.flushed[2], "OK\nERROR Invalid coordinates\nUNKNOWN command FOO\n");
  EXPECT_EQ(recorder.flushed[4], all);
}

TEST_F(ChannelTest, ReaderErrorsAreFlushedAtOnce) {
  load("");
  channel.readToken();
  // GoogleTest builds a new fixture for each test, so this one flush comes from the failed
  // readToken().
  ASSERT_EQ(recorder.flushed.size(), 1u);
  EXPECT_EQ(recorder.flushed[0], "ERROR Parsing error! (token expected)\n");
}

}  // namespace
}  // namespace vireo
