#include "protocol/game_commands.h"

#include <optional>
#include <string>

#include "protocol/decimal.h"
#include "protocol/move_request.h"
#include "hashing/transposition.h"

namespace vireo {

namespace {

/// BEGIN, TURN and BOARD need an accepted START; otherwise they read nothing more.
bool requireStarted(ProtocolChannel& channel, ProtocolState state) {
  if (state == ProtocolState::Started) return true;
  channel.replyError("Command not available in this state");
  return false;
}

/// The cell of column x and row y, or NoMove when either lies outside 0..N-1.
CellIndex cellAt(std::int16_t x, std::int16_t y) {
  if (x < 0 || x >= BoardSize || y < 0 || y >= BoardSize) return NoMove;
  return CellIndex(y * BoardSize + x);
}

/// A cell on the board that holds no stone.
bool isFreeCell(const GameRecord& record, CellIndex cell) {
  return cell < CellCount && record.board[cell] == 0;
}

/// The line that ends a BOARD block: exactly DONE in any letter case, nothing around it.
bool isDoneLine(const std::string& line) {
  if (line.size() != 4) return false;
  std::string upper = line;
  for (char& c : upper) c = upperCase(c);
  return upper == "DONE";
}

/// Who began the game on the record's board when `mover` is to place the next stone: the
/// mover when both players have as many stones, the other player when it has one more;
/// nothing when the counts fit neither (an illegal position).
std::optional<Player> firstPlayerFromCounts(const GameRecord& record, Player mover) {
  const StoneCounts counts = countStones(record);
  const int moverStones = mover == Engine ? counts.own : counts.opp;
  const int otherStones = mover == Engine ? counts.opp : counts.own;
  if (moverStones == otherStones) return mover;
  if (otherStones == moverStones + 1) return otherPlayer(mover);
  return std::nullopt;
}

/// `mover` is to place the next stone on the record's board: it becomes the side to move, and
/// the first player is the one the stone counts imply. False, after the reply "Ilegal
/// position", when they imply none; the first player then stays as it was.
bool setMoverAndFirstPlayer(ProtocolChannel& channel, GameRecord& record, Player mover) {
  record.sideToMove = mover;
  const std::optional<Player> first = firstPlayerFromCounts(record, mover);
  if (!first) {
    channel.replyError("Ilegal position");
    return false;
  }
  record.firstPlayer = *first;
  return true;
}

}  // namespace

void handleStart(ProtocolChannel& channel, ProtocolState& state) {
  if (!channel.expectValue(BoardSize)) return;
  if (!channel.expectEndOfLine()) return;
  if (!resizeTable(TableBudget)) {
    channel.replyError(TableAllocationError);
    return;
  }
  state = ProtocolState::Started;
  channel.replyLine("OK");
}

void handleBegin(FrontEnd& frontEnd, ProtocolState state) {
  ProtocolChannel& channel = frontEnd.channel;
  GameRecord& record = frontEnd.record;
  if (!requireStarted(channel, state)) return;
  if (!channel.expectEndOfLine()) return;
  for (const std::uint8_t stone : record.board) {
    if (stone != Empty) {
      channel.replyError("The board is not empty");
      return;
    }
  }
  record.firstPlayer = Engine;
  record.sideToMove = Engine;
  requestMove(frontEnd);
}

void handleTurn(FrontEnd& frontEnd, ProtocolState state) {
  ProtocolChannel& channel = frontEnd.channel;
  GameRecord& record = frontEnd.record;
  if (!requireStarted(channel, state)) return;
  std::int16_t x = 0, y = 0;
  if (!channel.expectNumber(x) || !channel.expectChar(',') || !channel.expectNumber(y) ||
      !channel.expectEndOfLine())
    return;
  const CellIndex cell = cellAt(x, y);
  if (!isFreeCell(record, cell)) {
    channel.replyError("Invalid coordinates");
    return;
  }
  // Counted before the new stone, the opponent's.
  if (!setMoverAndFirstPlayer(channel, record, Opponent)) return;
  record.board[cell] = Opponent;
  record.history.push_back(cell);
  record.sideToMove = Engine;
  requestMove(frontEnd);
}

void handleBoard(FrontEnd& frontEnd, ProtocolState state) {
  ProtocolChannel& channel = frontEnd.channel;
  GameRecord& record = frontEnd.record;
  if (!requireStarted(channel, state)) return;
  if (!channel.expectEndOfLine()) return;
  record.board.fill(Empty);
  record.history.clear();

  // Stone lines x,y,player up to DONE. Any parse failure or an unusable cell ends the
  // command with the record as far as it got; a wrong player only skips its line.
  for (;;) {
    if (!channel.readLine()) return;  // the input ended inside the block
    if (isDoneLine(channel.currentLine())) break;
    std::int16_t x = 0, y = 0;
    std::int32_t player = 0;
    if (!channel.expectNumber(x) || !channel.expectChar(',') || !channel.expectNumber(y) ||
        !channel.expectChar(','))
      return;
    if (!channel.readInt32(player)) {
      channel.replyError("Parsing error!");
      return;
    }
    if (!channel.expectEndOfLine()) return;
    const CellIndex cell = cellAt(x, y);
    if (!isFreeCell(record, cell)) {
      channel.replyError("Invalid coordinates");
      return;
    }
    if (player != Engine && player != Opponent) {
      channel.replyError("Invalid player");
      continue;
    }
    record.board[cell] = std::uint8_t(player);
    record.history.push_back(cell);
  }

  channel.clearError();
  if (!setMoverAndFirstPlayer(channel, record, Engine)) return;
  requestMove(frontEnd);
}

}  // namespace vireo
