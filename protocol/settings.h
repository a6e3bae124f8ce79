#pragma once
// The values the manager sets with INFO. Only timeout_turn and time_left steer play.
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace vireo {

/// Field names are the INFO keys, as they travel.
struct EngineSettings {
  std::int64_t timeout_turn = 5000;     ///< milliseconds per move
  std::int64_t timeout_match = 120000;  ///< milliseconds for the match; stored only
  std::int64_t time_left = 120000;      ///< milliseconds left in the match
  std::int32_t max_memory = 350000000;  ///< bytes; stored only (the table budget is fixed)
  std::int32_t game_type = 0;           ///< stored only
  std::int32_t rule = 0;                ///< stored only; the rule is fixed by the build
  std::filesystem::path folder;         ///< stored only
};

/// Set the field named by key (matched exactly, letter case included). "folder" takes the
/// value as a path; every other key takes a signed 64-bit number read from the start of the
/// value (max_memory, game_type and rule keep its low 32 bits). A value with no number, or
/// one too large for 64 bits, and an unknown key change nothing.
void applySetting(EngineSettings& settings, std::string_view key, std::string_view value);

}  // namespace vireo
