// Settings: defaults, applySetting's number rules and key matching, INFO's error sequences,
// the ABOUT line.
#include <gtest/gtest.h>

#include <limits>
#include <regex>
#include <sstream>
#include <string>

#include "config/config.h"
#include "protocol/decimal.h"
#include "protocol/info_commands.h"
#include "protocol/settings.h"

namespace vireo {
namespace {

constexpr std::int64_t Int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t Int64Min = std::numeric_limits<std::int64_t>::min();

// Later tests lean on these numbers: finding 5000 or 120000 still in place after a line is their
// proof that the line changed nothing.
TEST(EngineSettings, Defaults) {
  const EngineSettings s;
  EXPECT_EQ(s.timeout_turn, 5000);
  EXPECT_EQ(s.timeout_match, 120000);
  EXPECT_EQ(s.time_left, 120000);
  EXPECT_EQ(s.max_memory, 350000000);
  EXPECT_EQ(s.game_type, 0);
  EXPECT_EQ(s.rule, 0);
  EXPECT_TRUE(s.folder.empty());
}

// Blanks, one optional sign, then digits up to the first other character. At least one digit must
// follow the sign directly, so "+ 5" gives no value. A number outside the 64-bit range gives no
// value either; it is neither clamped nor wrapped, so 18446744073709551616 (2^64) does not come
// back as 0.
TEST(LeadingInteger, NumberRules) {
  struct Case {
    const char* text;
    bool ok;
    std::int64_t value;
  };
  const Case cases[] = {
      {"1500", true, 1500},
      {"1500abc", true, 1500},
      {"  \t-42x", true, -42},
      {"+7", true, 7},
      {"0009", true, 9},
      {"9223372036854775807", true, Int64Max},
      {"-9223372036854775808", true, Int64Min},
      {"9223372036854775808", false, 0},
      {"-9223372036854775809", false, 0},
      {"18446744073709551616", false, 0},
      {"99999999999999999999999999999999", false, 0},
      {"abc", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"+ 5", false, 0},
      {"x5", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto n = leadingInteger(c.text);
    // ASSERT leaves the test on a mismatch, so the dereference below never meets an empty result.
    ASSERT_EQ(n.has_value(), c.ok);
    if (c.ok) {
      EXPECT_EQ(*n, c.value);
    }
  }
}

// The values all differ and are checked only after the last call, so a key that wrote into another
// key's field would show. No range check is expected: a negative match time is stored as given.
TEST(ApplySetting, EachKeySetsItsField) {
  EngineSettings s;
  applySetting(s, "timeout_turn", "1000");
  applySetting(s, "timeout_match", "-5");
  applySetting(s, "time_left", "1500abc");
  applySetting(s, "max_memory", "12345");
  applySetting(s, "game_type", "1");
  applySetting(s, "rule", "4");
  applySetting(s, "folder", "/tmp/some where");
  EXPECT_EQ(s.timeout_turn, 1000);
  EXPECT_EQ(s.timeout_match, -5);
  EXPECT_EQ(s.time_left, 1500);
  EXPECT_EQ(s.max_memory, 12345);
  EXPECT_EQ(s.game_type, 1);
  EXPECT_EQ(s.rule, 4);
  EXPECT_EQ(s.folder, std::filesystem::path("/tmp/some where"));
}

// A key must match exactly, including letter case and trailing blanks. An unknown key or a value
// without a usable number leaves the field alone, with no partial update.
TEST(ApplySetting, IgnoredValuesAndKeys) {
  EngineSettings s;
  applySetting(s, "TIMEOUT_TURN", "1000");  // keys keep their letter case
  applySetting(s, "timeout_turn ", "1000");
  applySetting(s, "time_left", "abc");
  applySetting(s, "timeout_match", "9223372036854775808");
  applySetting(s, "max_memory", "");
  applySetting(s, "unknown", "5");
  applySetting(s, "Folder", "/x");
  // Comparing with a fresh object keeps this test valid if the defaults change.
  const EngineSettings defaults;
  EXPECT_EQ(s.timeout_turn, defaults.timeout_turn);
  EXPECT_EQ(s.time_left, defaults.time_left);
  EXPECT_EQ(s.timeout_match, defaults.timeout_match);
  EXPECT_EQ(s.max_memory, defaults.max_memory);
  EXPECT_TRUE(s.folder.empty());
  // A folder value is taken as it stands, numbers or not.
  applySetting(s, "folder", "123");
  EXPECT_EQ(s.folder, std::filesystem::path("123"));
}

// The text is read as a 64-bit number first and then cut to 32 bits. 4294967301 is 2^32 + 5, so 5
// remains; -4294967297 is -(2^32) - 1, whose low bits are all ones, hence -1.
TEST(ApplySetting, ThirtyTwoBitFieldsKeepTheLowBits) {
  EngineSettings s;
  applySetting(s, "max_memory", "2147483648");
  EXPECT_EQ(s.max_memory, std::numeric_limits<std::int32_t>::min());
  applySetting(s, "max_memory", "4294967301");
  EXPECT_EQ(s.max_memory, 5);
  applySetting(s, "game_type", "-1");
  EXPECT_EQ(s.game_type, -1);
  applySetting(s, "rule", "-4294967297");
  EXPECT_EQ(s.rule, -1);
  // The largest 64-bit value has 32 low bits set, which reads as -1; the smallest has none set,
  // which gives 0.
  applySetting(s, "rule", "9223372036854775807");
  EXPECT_EQ(s.rule, -1);
  applySetting(s, "rule", "-9223372036854775808");
  EXPECT_EQ(s.rule, 0);
}

/// INFO, ABOUT and CONFIG through a channel over strings.
class InfoCommandTest : public ::testing::Test {
 protected:
  /// Handle one line that starts with the command word; returns the reply lines.
  std::string run(const std::string& line) {
    input.str(line + "\n");
    input.clear();
    output.str("");
    EXPECT_TRUE(channel.readLine());
    const std::string word = channel.readCommand();
    if (word == "INFO")
      handleInfo(channel, settings);
    else if (word == "ABOUT")
      handleAbout(channel);
    else if (word == "CONFIG")
      handleConfig(channel);
    else
      ADD_FAILURE() << word;
    return output.str();
  }

  std::istringstream input;
  std::ostringstream output;
  // Declared after both streams because members are constructed in declaration order and the
  // channel is built from them.
  ProtocolChannel channel{input, output};
  EngineSettings settings;
};

// INFO expects a key, a value and then the end of the line, and reports each failed step instead
// of stopping at the first. A bare "INFO" therefore gives two token errors and an end-of-line
// error; with the key present, one token error drops out.
TEST_F(InfoCommandTest, ErrorSequencesOfShortLines) {
  const std::string token = "ERROR Parsing error! (token expected)\n";
  const std::string eol = "ERROR Parsing error! (end of line expected)\n";
  EXPECT_EQ(run("INFO"), token + token + eol);
  EXPECT_EQ(run("INFO "), token + token + eol);
  EXPECT_EQ(run("INFO timeout_turn"), token + eol);
  EXPECT_EQ(run("INFO timeout_turn 1 2"), eol);
  EXPECT_EQ(run("INFO timeout_turn 1 "), eol);
  // Both preceding lines carried a readable value of 1, but a setting is applied only when the
  // whole line parses.
  EXPECT_EQ(settings.timeout_turn, 5000);
  // A value ends at the first blank, so "b" is surplus here, although applySetting itself takes a
  // folder with a blank in it.
  EXPECT_EQ(run("INFO folder /a b"), eol);
  EXPECT_TRUE(settings.folder.empty());
}

TEST_F(InfoCommandTest, AcceptedLinesAreSilent) {
  EXPECT_EQ(run("INFO timeout_turn 1000"), "");
  EXPECT_EQ(run("info\ttime_left   1500abc"), "");
  EXPECT_EQ(run("INFO TIMEOUT_MATCH 1"), "");
  EXPECT_EQ(run("INFO folder C:\\games\\x"), "");
  EXPECT_EQ(settings.timeout_turn, 1000);
  EXPECT_EQ(settings.time_left, 1500);
  // The upper-case key drew no error but had no effect: the command word ignores letter case, the
  // key does not.
  EXPECT_EQ(settings.timeout_match, 120000);
  EXPECT_EQ(settings.folder, std::filesystem::path("C:\\games\\x"));
}

TEST_F(InfoCommandTest, AboutLine) {
  const std::string rule = StandardRule ? "standard" : "freestyle";
  const std::regex about(
      "name=\"Vireo\", author=\"Ferrowan\", country=\"Czech Republic\", email=\"[^\"]+\", version=\"8\", "
      "build-date=\"(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 123][0-9] [0-9]{4} "
      "[0-2][0-9]:[0-5][0-9]:[0-6][0-9]\", target-rule=\"" +
      rule + "\"\n");
  const std::string line = run("ABOUT");
  EXPECT_TRUE(std::regex_match(line, about)) << line;
  EXPECT_EQ(run("about"), line);
  EXPECT_EQ(line, aboutLine() + "\n");
  EXPECT_EQ(AboutTable[3].value, VIREO_EMAIL);
  EXPECT_EQ(run("ABOUT x"), "ERROR Parsing error! (end of line expected)\n");
  EXPECT_EQ(run("CONFIG"), "");
  EXPECT_EQ(run("CONFIG "), "ERROR Parsing error! (end of line expected)\n");
}

}  // namespace
}  // namespace vireo
