// START, BEGIN, TURN and BOARD against the game record: who began, the side to move, what
// a failure leaves behind.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "protocol/game_commands.h"
#include "hashing/transposition.h"

namespace vireo {
namespace {

// Cells are numbered row by row: (9, 10) is 10 * BoardSize + 9. Nothing checks the range, so x
// must stay below BoardSize or the index lands in another row.
constexpr CellIndex cellOf(int x, int y) { return CellIndex(y * BoardSize + x); }

class GameCommandTest : public ::testing::Test {
 protected:
  void SetUp() override { frontEnd.settings.timeout_turn = 50; }

  /// Feed the lines as the whole remaining input and handle the first one (its command
  /// word decides the handler; BOARD reads its block from the following lines). Returns
  /// the reply lines.
  std::vector<std::string> run(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    input.str(text);
    input.clear();
    output.str("");
    EXPECT_TRUE(frontEnd.channel.readLine());
    const std::string word = frontEnd.channel.readCommand();
    if (word == "START")
      handleStart(frontEnd.channel, state);
    else if (word == "BEGIN")
      handleBegin(frontEnd, state);
    else if (word == "TURN")
      handleTurn(frontEnd, state);
    else if (word == "BOARD")
      handleBoard(frontEnd, state);
    else
      ADD_FAILURE() << word;
    std::vector<std::string> replies;
    std::istringstream written(output.str());
    for (std::string line; std::getline(written, line);) replies.push_back(line);
    return replies;
  }
  std::vector<std::string> run(const std::string& line) {
    return run(std::vector<std::string>{line});
  }

  void startGame() {
    ASSERT_EQ(run("START " + std::to_string(BoardSize)), std::vector<std::string>{"OK"});
  }
  /// The engine's latest stone.
  CellIndex engineMove() const { return record.history.back(); }
  bool isMoveLine(const std::string& line, CellIndex cell) const {
    return line == std::to_string(cell % BoardSize) + "," + std::to_string(cell / BoardSize);
  }

  std::istringstream input;
  std::ostringstream output;
  FrontEnd frontEnd{input, output};
  // Refers into frontEnd, so it must be declared after it.
  GameRecord& record = frontEnd.record;
  ProtocolState state = ProtocolState::Idle;
};

using Lines = std::vector<std::string>;
const std::string NotAvailable = "ERROR Command not available in this state";

TEST_F(GameCommandTest, StartChecksTheSizeThenAllocatesTheTable) {
  EXPECT_EQ(
      run("START 19"),
      Lines{"ERROR Parsing error! ('" + std::to_string(BoardSize) + "' expected, '19' loaded)"});
  EXPECT_EQ(state, ProtocolState::Idle);
  EXPECT_EQ(run("TURN 1,1"), Lines{NotAvailable});
  EXPECT_EQ(run("BEGIN"), Lines{NotAvailable});
  EXPECT_EQ(run(Lines{"BOARD", "1,1,1", "DONE"}), Lines{NotAvailable});
  EXPECT_TRUE(record.history.empty());
  startGame();
  EXPECT_EQ(state, ProtocolState::Started);
  EXPECT_NE(hashing.table, nullptr);
  startGame();  // accepted again
  EXPECT_EQ(state, ProtocolState::Started);
}

TEST_F(GameCommandTest, TurnOnAnEmptyBoardMeansTheOpponentBegan) {
  startGame();
  const Lines replies = run("TURN 0,0");
  ASSERT_EQ(replies.size(), 1u);
  // Opponent stones are 2 and engine stones 1. The board was empty when TURN came, so its stone is
  // the first of the game.
  EXPECT_EQ(record.firstPlayer, 2);
  EXPECT_EQ(record.board[0], 2);
  ASSERT_EQ(record.history.size(), 2u);
  EXPECT_EQ(record.history[0], 0);
  EXPECT_TRUE(isMoveLine(replies[0], engineMove()));
  EXPECT_EQ(record.board[engineMove()], 1);
  EXPECT_EQ(record.sideToMove, 2);  // after the engine's move
}

TEST_F(GameCommandTest, BeginThenTurnMeansTheEngineBegan) {
  startGame();
  const int c = BoardSize / 2;
  EXPECT_EQ(run("BEGIN"), Lines{std::to_string(c) + "," + std::to_string(c)});
  EXPECT_EQ(record.firstPlayer, 1);
  EXPECT_EQ(record.sideToMove, 2);
  EXPECT_EQ(run("TURN 0,0").size(), 1u);
  // The board held a stone by now, so TURN does not decide again who began.
  EXPECT_EQ(record.firstPlayer, 1);
  EXPECT_EQ(record.history.size(), 3u);
  EXPECT_EQ(run("BEGIN"), Lines{"ERROR The board is not empty"});
}

TEST_F(GameCommandTest, RefusedTurnsChangeNothing) {
  startGame();
  run("TURN 3,3");
  const GameRecord before = record;
  const std::string n = std::to_string(BoardSize);
  for (const std::string& line : Lines{"TURN 3,3",
                                       "TURN -1,0",
                                       "TURN " + n + ",0",
                                       "TURN 0," + n,
                                       "TURN 1,-1",
                                       "TURN 32767,32767"}) {
    EXPECT_EQ(run(line), Lines{"ERROR Invalid coordinates"}) << line;
  }
  const CellIndex engine = engineMove();
  EXPECT_EQ(
      run("TURN " + std::to_string(engine % BoardSize) + "," + std::to_string(engine / BoardSize)),
      Lines{"ERROR Invalid coordinates"});
  EXPECT_EQ(run("TURN 4,4 "), Lines{"ERROR Parsing error! (end of line expected)"});
  EXPECT_EQ(record.board, before.board);
  EXPECT_EQ(record.history, before.history);
  EXPECT_EQ(record.sideToMove, before.sideToMove);
  EXPECT_EQ(record.firstPlayer, before.firstPlayer);
}

TEST_F(GameCommandTest, IllegalCountsForTurnLeaveSideTwoToMove) {
  startGame();
  // Two stones against none cannot come from alternate moves, whoever began.
  EXPECT_EQ(run(Lines{"BOARD", "1,1,2", "2,2,2", "DONE"}), Lines{"ERROR Ilegal position"});
  EXPECT_EQ(record.sideToMove, 1);
  EXPECT_EQ(record.history.size(), 2u);
  EXPECT_EQ(run("TURN 3,3"), Lines{"ERROR Ilegal position"});
  // The refused TURN still changed this from 1 to 2, while the board and the history stayed as
  // they were.
  EXPECT_EQ(record.sideToMove, 2);
  EXPECT_EQ(record.board[cellOf(3, 3)], 0);
  EXPECT_EQ(record.history.size(), 2u);
}

TEST_F(GameCommandTest, BoardDecidesWhoBeganFromTheCounts) {
  startGame();
  EXPECT_EQ(run(Lines{"BOARD", "9,9,1", "9,10,2", "DONE"}).size(), 1u);
  // The engine is to move after BOARD, so equal counts (1 and 1) mean that it began; one opponent
  // stone more, as in the next block (0 and 1), means that the opponent did.
  EXPECT_EQ(record.firstPlayer, 1);
  ASSERT_EQ(record.history.size(), 3u);
  EXPECT_EQ(record.history[0], cellOf(9, 9));
  EXPECT_EQ(record.history[1], cellOf(9, 10));
  EXPECT_EQ(record.board[engineMove()], 1);
  EXPECT_EQ(record.sideToMove, 2);

  // The closing word is accepted in lower case too.
  EXPECT_EQ(run(Lines{"BOARD", "5,5,2", "done"}).size(), 1u);
  EXPECT_EQ(record.firstPlayer, 2);
  EXPECT_EQ(record.history.size(), 2u);
  EXPECT_EQ(record.board[cellOf(9, 9)], 0);  // the earlier stones are gone
}

TEST_F(GameCommandTest, BoardLinesAreEnteredInTheirOrder) {
  startGame();
  run(Lines{"BOARD", "4,4,2", "1,1,1", "3,3,3", "2,2,2", "DONE"});
  // Three stones and the engine's answer: the line whose third field is 3 is read but enters no
  // stone, and does not end the block.
  ASSERT_EQ(record.history.size(), 4u);
  EXPECT_EQ(record.history[0], cellOf(4, 4));
  EXPECT_EQ(record.history[1], cellOf(1, 1));
  EXPECT_EQ(record.history[2], cellOf(2, 2));
  EXPECT_EQ(record.board[cellOf(3, 3)], 0);
}

TEST_F(GameCommandTest, BoardEndingEarlyKeepsWhatItRead) {
  startGame();
  // Puts an engine stone on the centre, so that the check on centreCell below shows the old board
  // was cleared although the command failed.
  run("BEGIN");
  record.firstPlayer = 2;  // marks that a failed BOARD leaves firstPlayer and sideToMove alone
  const Lines replies = run(Lines{"BOARD", "1,1,1", "2,2,x", "3,3,2", "DONE"});
  EXPECT_EQ(replies, Lines{"ERROR Parsing error!"});
  // The stone read before the bad line stays, and the bad line itself adds nothing.
  EXPECT_EQ(record.history, std::vector<CellIndex>{cellOf(1, 1)});
  EXPECT_EQ(record.board[centreCell], 0);
  EXPECT_EQ(record.firstPlayer, 2);
  EXPECT_EQ(record.sideToMove, 2);
  // The rest of the block is still waiting for the command loop.
  ASSERT_TRUE(frontEnd.channel.readLine());
  EXPECT_EQ(frontEnd.channel.currentLine(), "3,3,2");
}

TEST_F(GameCommandTest, BoardAtTheEndOfInputStopsReading) {
  startGame();
  // Without DONE there is neither a move nor an error line, but the stone already read is kept.
  EXPECT_TRUE(run(Lines{"BOARD", "1,1,1"}).empty());
  EXPECT_TRUE(frontEnd.channel.inputExhausted());
  EXPECT_EQ(record.history.size(), 1u);
}

TEST_F(GameCommandTest, BoardWithIllegalCountsKeepsItsStones) {
  startGame();
  // One engine stone against none would make it the opponent's turn, so the engine cannot be asked
  // to move.
  EXPECT_EQ(run(Lines{"BOARD", "1,1,1", "DONE"}), Lines{"ERROR Ilegal position"});
  EXPECT_EQ(record.board[cellOf(1, 1)], 1);
  EXPECT_EQ(record.sideToMove, 1);
  EXPECT_EQ(record.history.size(), 1u);
}

}  // namespace
}  // namespace vireo
