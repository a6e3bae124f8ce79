// Start-up: the own-path rule for both platforms, and the benchmark mode.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "protocol/startup.h"
#include "limits_seen.h"
#include "search/control.h"

namespace vireo {
namespace {

// The result keeps everything up to and including the last separator, and both slash kinds count
// whatever the platform. A colon is no separator, so "C:pbrain.exe" loses its drive along with the
// name and yields an empty directory.
TEST(DirectoryOf, RemovesTheLastComponent) {
  struct Case {
    const char* path;
    const char* directory;
  };
  const Case cases[] = {
      {"/usr/bin/pbrain-Vireo", "/usr/bin/"},
      {"/pbrain-Vireo", "/"},
      {"pbrain-Vireo", ""},
      {"./pbrain-Vireo", "./"},
      {"build/pbrain-Vireo", "build/"},
      {"C:\\engines\\pbrain-Vireo.exe", "C:\\engines\\"},
      {"C:/engines\\x/pbrain.exe", "C:/engines\\x/"},
      {"C:pbrain.exe", ""},
      {"/usr/bin/", "/usr/bin/"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(directoryOf(c.path), c.directory) << c.path;
}

struct PathCase {
  const char* path;
  bool posix;
  bool windows;
};

// The rule set is a parameter, so both are tested on any host. Posix needs just a leading slash.
// Windows needs a letter, a colon and a separator, or two leading separators of either kind;
// "C:engines\" and "\engines\" still depend on the current directory or drive and fail.
TEST(IsAbsolutePath, BothPlatformRules) {
  const PathCase cases[] = {
      {"/", true, false},
      {"/usr/bin/", true, false},
      {"//server/share/", true, true},
      {"./", false, false},
      {"../bin/", false, false},
      {"bin/", false, false},
      {"", false, false},
      {"C:\\engines\\", false, true},
      {"c:/engines/", false, true},
      {"Z:\\", false, true},
      {"C:", false, false},
      {"C:engines\\", false, false},
      {"\\engines\\", false, false},
      {"\\", false, false},
      {"\\\\server\\share\\", false, true},
      {"\\\\?\\C:\\engines\\", false, true},
      {"\\\\.\\device\\", false, true},
      {"\\/mixed\\", false, true},
      {"1:\\", false, false},
      {"::\\", false, false},
      {"CC:\\", false, false},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(isAbsolutePath(c.path, PathRules::Posix), c.posix) << c.path;
    EXPECT_EQ(isAbsolutePath(c.path, PathRules::Windows), c.windows) << c.path;
  }
}

class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override { frontEnd.observer = &seen; }
  void start(std::vector<const char*> args) {
    const int argc = int(args.size());
    args.push_back(nullptr);
    startUp(frontEnd, state, argc, args.data());
  }

  std::istringstream input{"ABOUT\n"};
  std::ostringstream output;
  FrontEnd frontEnd{input, output};
  LimitsSeen seen;
  ProtocolState state = ProtocolState::Idle;
  /// An absolute path to the program on this platform.
  const char* program = PlatformPathRules == PathRules::Windows ? "C:\\engines\\pbrain-Vireo.exe"
                                                                : "/opt/engines/pbrain-Vireo";
};

const std::string PathErrorLine =
    "ERROR Failed to parse the path, make sure you run the engine using absolute path\n";

TEST_F(StartUpTest, RelativeOrMissingPathEndsTheProgram) {
  for (const std::vector<const char*>& args : {std::vector<const char*>{"pbrain-Vireo"},
                                               {"./pbrain-Vireo"},
                                               {"build/pbrain-Vireo", "BENCH"},
                                               {""},
                                               {}}) {
    state = ProtocolState::Idle;
    output.str("");
    start(args);
    EXPECT_EQ(state, ProtocolState::Finished);
    EXPECT_EQ(output.str(), PathErrorLine);
    EXPECT_TRUE(frontEnd.record.history.empty());
  }
  EXPECT_EQ(input.tellg(), 0);  // no input read
}

// The benchmark word must be exactly "BENCH". Near misses are passed over without an error, and
// the number after them is not taken as a turn time.
TEST_F(StartUpTest, AbsolutePathStartsQuietly) {
  start({program});
  EXPECT_EQ(state, ProtocolState::Idle);
  start({program, "bench", "1000"});
  start({program, "BENCH ", "1000"});
  start({program, "xBENCH"});
  EXPECT_EQ(state, ProtocolState::Idle);
  EXPECT_EQ(output.str(), "");
  EXPECT_TRUE(frontEnd.record.history.empty());
  EXPECT_EQ(frontEnd.settings.timeout_turn, 5000);
}

TEST_F(StartUpTest, BenchmarkPlaysOneReplyToTheCentre) {
  start({program, "BENCH", "30", "abc", "ignored"});
  EXPECT_EQ(state, ProtocolState::Idle);
  EXPECT_EQ(frontEnd.settings.timeout_turn, 30);
  EXPECT_EQ(frontEnd.settings.time_left, 120000);
  const GameRecord& record = frontEnd.record;
  ASSERT_EQ(record.history.size(), 2u);
  EXPECT_EQ(record.history[0], centreCell);
  EXPECT_EQ(record.board[centreCell], 1);
  const CellIndex reply = record.history[1];
  EXPECT_EQ(record.board[reply], 2);
  EXPECT_EQ(record.firstPlayer, 1);
  EXPECT_EQ(record.sideToMove, 1);
  EXPECT_EQ(output.str(),
            std::to_string(reply % BoardSize) + "," + std::to_string(reply / BoardSize) + "\n");
  // Budget 30 ms: the deadlines lie 30 and 10 ms after the start.
  EXPECT_EQ(seen.limits.hardDeadline - seen.limits.softDeadline, 20 * 1000000);
  EXPECT_EQ(input.tellg(), 0);
}

TEST_F(StartUpTest, BenchmarkTimeLeftLimitsTheBudget) {
  start({program, "BENCH", "10000", "1200"});
  EXPECT_EQ(frontEnd.settings.timeout_turn, 10000);
  EXPECT_EQ(frontEnd.settings.time_left, 1200);
  // min(1200 div 20, 10000) = 60 ms; a third is 20 ms.
  EXPECT_EQ(seen.limits.hardDeadline - seen.limits.softDeadline, 40 * 1000000);
  EXPECT_EQ(frontEnd.record.history.size(), 2u);
}

}  // namespace
}  // namespace vireo
