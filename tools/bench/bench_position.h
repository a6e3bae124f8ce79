#pragma once
// Positions for the benchmark tool: one line per position, the stones of a BOARD block in
// order, written "x,y,p" and separated by blanks (p = 1 the engine's stone, 2 the
// opponent's). The engine is to move; who began follows from the stone counts as in BOARD.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/game_record.h"

namespace vireo::bench {

/// The record of one position line, or nothing (with a reason) when the line is not a legal
/// position of this build's board.
std::optional<GameRecord> parsePositionLine(std::string_view line, std::string& error);

/// The built-in suite of this build's board size.
const std::vector<std::string_view>& builtInSuite();

}  // namespace vireo::bench
