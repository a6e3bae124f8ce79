// The browser page's messages: the stone text, the protocol text of a game move, the JSON of
// reports and threat views, and the scripts of web/ that pass and read them.
#include "protocol/page_messages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace vireo {
namespace {

CellIndex at(int x, int y) { return CellIndex(y * BoardSize + x); }

TEST(PageStones, ReadInTheirOrder) {
  std::string error;
  const auto stones = readStones("7,7,1;8,7,2;0,14,2", error);
  ASSERT_TRUE(stones) << error;
  EXPECT_EQ(stones->order, (std::vector<CellIndex>{at(7, 7), at(8, 7), at(0, 14)}));
  EXPECT_EQ(stones->board[at(7, 7)], 1);
  EXPECT_EQ(stones->board[at(8, 7)], 2);
  EXPECT_EQ(stones->board[at(0, 14)], 2);
  EXPECT_EQ(std::count(stones->board.begin(), stones->board.end(), 0), CellCount - 3);
  // A last ';', and no stone at all.
  EXPECT_TRUE(readStones("7,7,1;", error));
  ASSERT_TRUE(readStones("", error));
  EXPECT_TRUE(readStones("", error)->order.empty());
}

TEST(PageStones, RefusedWithTheReason) {
  const std::string edge = std::to_string(BoardSize);
  const struct {
    std::string text;
    const char* error;
  } cases[] = {
      {"7,7", "a stone is not written x,y,side"},
      {"7,7,1,", "a stone is not written x,y,side"},
      {"7;7;1", "a stone is not written x,y,side"},
      {"7,7,1;;", "a stone is not written x,y,side"},
      {"a,7,1", "a stone is not written x,y,side"},
      {"7,7,1 ", "a stone is not written x,y,side"},
      {edge + ",0,1", "a stone lies off the board"},
      {"0,-1,1", "a stone lies off the board"},
      {"3,3,1;3,3,2", "two stones share a cell"},
      {"3,3,0", "a stone belongs to no side"},
      {"3,3,3", "a stone belongs to no side"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(readStones(c.text, error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(PageStones, AGameFitsWhenTheCountsDo) {
  std::string error;
  for (const auto& [text, fits] : {std::pair{"", true},
                                   {"7,7,2", true},
                                   {"7,7,1", false},
                                   {"7,7,2;8,8,1", true},
                                   {"7,7,2;8,8,2", false},
                                   {"7,7,2;8,8,1;9,9,2", true},
                                   {"7,7,2;8,8,2;9,9,2;1,1,1", false}}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(fitsGame(*readStones(text, error)), fits);
  }
}

TEST(PageStones, AGameMoveIsATimeAndABoardBlock) {
  std::string error;
  EXPECT_EQ(moveCommands(*readStones("7,7,2;8,8,1;9,7,2", error), 250),
            "INFO timeout_turn 250\nBOARD\n7,7,2\n8,8,1\n9,7,2\nDONE\n");
  EXPECT_EQ(moveCommands(*readStones("", error), 0), "INFO timeout_turn 0\nBOARD\nDONE\n");
  EXPECT_EQ(timeoutCommand(1500), "INFO timeout_turn 1500\n");
}

/// The keys of a JSON object's top level, in order.
std::vector<std::string> topKeys(const std::string& json) {
  std::vector<std::string> keys;
  int nesting = 0;
  for (std::size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (c == '{' || c == '[') ++nesting;
    if (c == '}' || c == ']') --nesting;
    if (c == '"' && nesting == 1) {
      const std::size_t end = json.find('"', i + 1);
      if (json[end + 1] == ':') keys.push_back(json.substr(i + 1, end - i - 1));
      i = end;
    }
  }
  return keys;
}

TEST(PageReport, HasTheKeysInOrder) {
  StudyReport report;
  report.move = at(3, 4);
  report.depth = 70;
  report.value = -29990;
  report.movesToEnd = -5;
  report.nodes = 12345;
  report.nanos = 2'500'000;
  report.line = {at(3, 4), at(5, 6)};
  EXPECT_EQ(reportJson(report),
            "{\"move\":[3,4],\"depth\":7,\"value\":-29990,\"movesToEnd\":-5,\"nodes\":12345,"
            "\"nps\":4938000,\"ms\":2.5,\"pv\":[[3,4],[5,6]],\"forced\":null,"
            "\"candidates\":[]}");
  EXPECT_EQ(topKeys(reportJson(report)),
            std::vector<std::string>(ReportKeys.begin(), ReportKeys.end()));

  // Candidates, each with its own keys in order.
  report.candidates = {{at(3, 4), -29990, -5, {at(3, 4), at(5, 6)}},
                       {at(1, 1), -29992, -4, {at(1, 1)}}};
  const std::string json = reportJson(report);
  EXPECT_NE(json.find(",\"candidates\":[{\"move\":[3,4],\"value\":-29990,\"movesToEnd\":-5,"
                      "\"pv\":[[3,4],[5,6]]},{\"move\":[1,1],\"value\":-29992,\"movesToEnd\":-4,"
                      "\"pv\":[[1,1]]}]}"),
            std::string::npos)
      << json;
  const std::string first = json.substr(json.find("[{") + 1);
  EXPECT_EQ(topKeys(first.substr(0, first.find("},") + 1)),
            std::vector<std::string>(CandidateKeys.begin(), CandidateKeys.end()));

  StudyReport none;
  none.gameOver = true;
  EXPECT_EQ(reportJson(none),
            "{\"move\":null,\"depth\":0,\"value\":0,\"movesToEnd\":0,\"nodes\":0,\"nps\":0,"
            "\"ms\":0.0,\"pv\":[],\"forced\":\"game-over\",\"candidates\":[]}");
  EXPECT_EQ(errorJson("two stones share a cell"), "{\"error\":\"two stones share a cell\"}");
}

TEST(PageReport, ForcedNames) {
  const std::pair<RootReason, const char*> names[] = {
      {RootReason::Searched, ""},
      {RootReason::NotSearched, ""},
      {RootReason::FirstStone, "first-stone"},
      {RootReason::Five, "five"},
      {RootReason::Block, "block"},
      {RootReason::DoubleFour, "double-four"},
      {RootReason::Known, "known"},
      {RootReason::PartialDefence, "partial-defence"},
      {RootReason::OnlyMove, "only-move"},
  };
  for (const auto& [reason, name] : names) {
    StudyReport report;
    report.reason = reason;
    EXPECT_STREQ(forcedName(report), name);
  }
}

TEST(PageThreats, BothSidesShapes) {
  std::array<PlayerThreats, 2> view;
  view[0].threes.push_back(
      {{at(5, 5), at(6, 5), at(7, 5)}, {at(4, 5), at(8, 5)}, {at(4, 5)}, true});
  view[1].doubleFours = {at(1, 2)};
  EXPECT_EQ(threatsJson(view),
            "{\"own\":{\"fours\":[],\"threes\":[{\"stones\":[[5,5],[6,5],[7,5]],"
            "\"complete\":[[4,5],[8,5]],\"answer\":[[4,5]],\"open\":true}],\"doubleFours\":[]},"
            "\"other\":{\"fours\":[],\"threes\":[],\"doubleFours\":[[1,2]]}}");
}

std::string sourceFile(const std::string& path) {
  std::ifstream in(std::string(VIREO_SOURCE_DIR) + "/" + path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_FALSE(text.str().empty()) << path;
  return text.str();
}

/// The names matched by the first group of `pattern`, split at commas and blanks.
std::set<std::string> namesMatched(const std::string& text, const std::string& pattern) {
  std::set<std::string> names;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
       ++it) {
    std::stringstream words((*it)[1].str());
    for (std::string word; std::getline(words, word, ',');) {
      word = std::regex_replace(word, std::regex("^\\s+|\\s*(=.*)?(:.*)?$"), "");
      if (!word.empty()) names.insert(word);
    }
  }
  return names;
}

template <std::size_t N>
std::set<std::string> asSet(const std::array<std::string_view, N>& keys) {
  return {keys.begin(), keys.end()};
}

TEST(PageScripts, TheWorkerPassesExactlyTheseMessages) {
  const std::string worker = sourceFile("web/engine-worker.js");
  // What it reads of a message to it, and of a move's limits.
  std::set<std::string> read = namesMatched(worker, R"(\bdata\.(\w+))");
  for (const std::string& name : namesMatched(worker, R"(const \{([^}]*)\} = data;)"))
    read.insert(name);
  EXPECT_EQ(read, asSet(ToWorkerKeys));
  EXPECT_EQ(namesMatched(worker, R"(const \{([^}]*)\} = data\.move;)"), asSet(MoveKeys));
  EXPECT_EQ(namesMatched(worker, R"(const \{([^}]*)\} = data\.analysis;)"), asSet(AnalysisKeys));
  // What it posts.
  EXPECT_EQ(namesMatched(worker, R"(postMessage\(\{([^{}]*(?:\{[^}]*\}[^{}]*)?)\}\))"),
            asSet(FromWorkerKeys));
}

TEST(PageScripts, TheClientReadsExactlyTheseMessagesAndReports) {
  const std::string client = sourceFile("web/engine.js");
  // What it reads of the worker's messages.
  EXPECT_EQ(namesMatched(client, R"(\bdata\.(\w+))"),
            (std::set<std::string>{"error",
                                   "ready",
                                   "memory",
                                   "live",
                                   "id",
                                   "started",
                                   "searching",
                                   "iteration",
                                   "result",
                                   "threats"}));
  EXPECT_NE(client.find("answer.replies"), std::string::npos);
  // The move's limits it sends, and the report it documents: the side it adds, then every
  // key of the JSON.
  EXPECT_NE(client.find("{ level, seed: "), std::string::npos);
  EXPECT_NE(client.find("{ depth: Math.max("), std::string::npos);
  EXPECT_NE(client.find("{ candidates }"), std::string::npos);
  EXPECT_NE(client.find("{ milliseconds: "), std::string::npos);
  const std::size_t doc = client.find("// report = {");
  ASSERT_NE(doc, std::string::npos);
  const std::string block = client.substr(doc, client.find("}\n", doc) - doc);
  std::set<std::string> documented;
  const std::regex key(R"((?:\{ |//\s+|, )(\w+)(?=[,:]))");
  for (auto it = std::sregex_iterator(block.begin(), block.end(), key);
       it != std::sregex_iterator();
       ++it)
    documented.insert((*it)[1].str());
  std::set<std::string> expected = asSet(ReportKeys);
  expected.insert("side");
  for (const std::string& name : expected) EXPECT_TRUE(documented.count(name)) << name;
}

}  // namespace
}  // namespace vireo
