#include "protocol/page_messages.h"

#include <cstdio>

namespace vireo {

namespace {

/// Appends a cell as the JSON pair [x, y].
void appendCell(std::string& out, CellIndex cell) {
  out += '[';
  out += std::to_string(cell % BoardSize);
  out += ',';
  out += std::to_string(cell / BoardSize);
  out += ']';
}

/// Appends cells as a JSON array of [x, y] pairs.
void appendCells(std::string& out, const std::vector<CellIndex>& cells) {
  out += '[';
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += ',';
    appendCell(out, cells[i]);
  }
  out += ']';
}

/// Reads a decimal number at text[at], moving `at` past it.
bool readNumber(std::string_view text, std::size_t& at, int& value) {
  const std::size_t begin = at;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  long long n = 0;
  const std::size_t digits = at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && n < 1000000)
    n = n * 10 + (text[at++] - '0');
  if (at == digits) {
    at = begin;
    return false;
  }
  value = int(negative ? -n : n);
  return true;
}

}  // namespace

std::optional<PageStones> readStones(std::string_view text, std::string& error) {
  PageStones stones;
  for (std::size_t at = 0; at < text.size();) {
    int x = -1, y = -1, side = 0;
    if (!readNumber(text, at, x) || at >= text.size() || text[at++] != ',' ||
        !readNumber(text, at, y) || at >= text.size() || text[at++] != ',' ||
        !readNumber(text, at, side) || (at < text.size() && text[at] != ';')) {
      error = "a stone is not written x,y,side";
      return std::nullopt;
    }
    if (at < text.size()) ++at;  // the ';'
    if (x < 0 || x >= BoardSize || y < 0 || y >= BoardSize) {
      error = "a stone lies off the board";
      return std::nullopt;
    }
    const auto cell = CellIndex(y * BoardSize + x);
    if (stones.board[cell] != Empty) {
      error = "two stones share a cell";
      return std::nullopt;
    }
    if (side != Engine && side != Opponent) {
      error = "a stone belongs to no side";
      return std::nullopt;
    }
    stones.board[cell] = std::uint8_t(side);
    stones.order.push_back(cell);
  }
  return stones;
}

bool fitsGame(const PageStones& stones) {
  int own = 0, other = 0;
  for (const std::uint8_t stone : stones.board) {
    own += stone == Engine;
    other += stone == Opponent;
  }
  return other == own || other == own + 1;
}

std::string timeoutCommand(std::int64_t milliseconds) {
  std::string text = "INFO timeout_turn ";
  text += std::to_string(milliseconds);
  text += '\n';
  return text;
}

std::string moveCommands(const PageStones& stones, std::int64_t milliseconds) {
  std::string text = timeoutCommand(milliseconds) + "BOARD\n";
  for (const CellIndex cell : stones.order) {
    text += std::to_string(cell % BoardSize);
    text += ',';
    text += std::to_string(cell / BoardSize);
    text += ',';
    text += std::to_string(stones.board[cell]);
    text += '\n';
  }
  return text + "DONE\n";
}

const char* forcedName(const StudyReport& report) {
  if (report.gameOver) return "game-over";
  switch (report.reason) {
    case RootReason::Searched:
    case RootReason::NotSearched:
      return "";
    case RootReason::FirstStone:
      return "first-stone";
    case RootReason::Five:
      return "five";
    case RootReason::Block:
      return "block";
    case RootReason::DoubleFour:
      return "double-four";
    case RootReason::Known:
      return "known";
    case RootReason::PartialDefence:
      return "partial-defence";
    case RootReason::OnlyMove:
      return "only-move";
  }
  return "";
}

std::string reportJson(const StudyReport& report) {
  std::string out = "{\"move\":";
  if (report.move == NoMove)
    out += "null";
  else
    appendCell(out, report.move);
  const double ms = double(report.nanos) / 1e6;
  char figures[200];
  std::snprintf(
      figures,
      sizeof figures,
      ",\"depth\":%d,\"value\":%d,\"movesToEnd\":%d,\"nodes\":%llu,\"nps\":%llu,\"ms\":%.1f,\"pv\":",
      report.depth / PlyDepth,
      int(report.value),
      report.movesToEnd,
      static_cast<unsigned long long>(report.nodes),
      static_cast<unsigned long long>(ms > 0 ? double(report.nodes) * 1000.0 / ms : 0),
      ms);
  out += figures;
  appendCells(out, report.line);
  const char* forced = forcedName(report);
  if (*forced) {
    out += ",\"forced\":\"";
    out += forced;
    out += "\"";
  } else {
    out += ",\"forced\":null";
  }
  out += ",\"candidates\":[";
  for (std::size_t i = 0; i < report.candidates.size(); ++i) {
    const StudyCandidate& c = report.candidates[i];
    out += i > 0 ? ",{\"move\":" : "{\"move\":";
    appendCell(out, c.move);
    out += ",\"value\":" + std::to_string(c.value) +
           ",\"movesToEnd\":" + std::to_string(c.movesToEnd) + ",\"pv\":";
    appendCells(out, c.line);
    out += '}';
  }
  out += "]}";
  return out;
}

std::string threatsJson(const std::array<PlayerThreats, 2>& view) {
  const auto shapes = [](std::string& out, const std::vector<ThreatShape>& list) {
    out += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
      out += i > 0 ? ",{\"stones\":" : "{\"stones\":";
      appendCells(out, list[i].stones);
      out += ",\"complete\":";
      appendCells(out, list[i].complete);
      out += ",\"answer\":";
      appendCells(out, list[i].answer);
      out += list[i].open ? ",\"open\":true}" : ",\"open\":false}";
    }
    out += ']';
  };
  std::string json = "{";
  for (int side = 0; side < 2; ++side) {
    json += side == 0 ? "\"own\":{\"fours\":" : ",\"other\":{\"fours\":";
    shapes(json, view[side].fours);
    json += ",\"threes\":";
    shapes(json, view[side].threes);
    json += ",\"doubleFours\":";
    appendCells(json, view[side].doubleFours);
    json += '}';
  }
  return json + '}';
}

std::string errorJson(std::string_view message) {
  std::string out = "{\"error\":\"";
  out += message;
  out += "\"}";
  return out;
}

}  // namespace vireo
