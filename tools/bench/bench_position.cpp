/*
 * Turns one line of text into a game record, or into an error text that quotes the offending
 * stone. Two small readers each eat a prefix of a field, and the parser chains them for each
 * stone, checks it and adds it to the board and the history. The stone counts then settle who
 * began.
 */
#include "tools/bench/bench_position.h"

#include <charconv>

namespace vireo::bench {

namespace {

// Takes a leading minus but no plus or blank. On failure, overflow included, the text is left as
// it was.
bool readInt(std::string_view& text, int& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end == text.data()) return false;
  text.remove_prefix(std::size_t(end - text.data()));
  return true;
}

bool readComma(std::string_view& text) {
  if (text.empty() || text.front() != ',') return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

std::optional<GameRecord> parsePositionLine(std::string_view line, std::string& error) {
  GameRecord record;
  int own = 0, opp = 0;
  std::size_t pos = 0;
  while (true) {
    pos = line.find_first_not_of(" \t\r", pos);
    if (pos == std::string_view::npos) break;
    std::size_t end = line.find_first_of(" \t\r", pos);
    if (end == std::string_view::npos) end = line.size();
    std::string_view field = line.substr(pos, end - pos);
    const std::string token(field);
    pos = end;
    int x, y, p;
    // The readers run in order and stop at the first failure; the final test refuses leftovers, as
    // in "7,7,1x".
    if (!readInt(field, x) || !readComma(field) || !readInt(field, y) || !readComma(field) ||
        !readInt(field, p) || !field.empty()) {
      error = "bad stone '" + token + "'";
      return std::nullopt;
    }
    if (x < 0 || x >= BoardSize || y < 0 || y >= BoardSize || (p != 1 && p != 2)) {
      error = "stone off the board or bad player '" + token + "'";
      return std::nullopt;
    }
    const CellIndex cell = CellIndex(y * BoardSize + x);
    if (record.board[cell] != 0) {
      error = "cell taken twice '" + token + "'";
      return std::nullopt;
    }
    record.board[cell] = std::uint8_t(p);
    record.history.push_back(cell);
    (p == 1 ? own : opp) += 1;
  }
  // With the engine to move, 3 stones each mean it began, and 3 against 4 mean the opponent did. A
  // line without stones counts as 0 each and passes.
  if (own == opp) {
    record.firstPlayer = 1;
  } else if (opp == own + 1) {
    record.firstPlayer = 2;
  } else {
    error = "stone counts give no legal position";
    return std::nullopt;
  }
  record.sideToMove = 1;
  return record;
}

}  // namespace vireo::bench
