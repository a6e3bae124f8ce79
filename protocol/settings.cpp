#include "protocol/settings.h"

#include <optional>

#include "protocol/decimal.h"

namespace vireo {

namespace {

/// The low 32 bits of n as a signed value (two's complement wrap).
std::int32_t low32(std::int64_t n) { return std::int32_t(std::uint32_t(std::uint64_t(n))); }

}  // namespace

void applySetting(EngineSettings& settings, std::string_view key, std::string_view value) {
  if (key == "folder") {
    settings.folder = std::filesystem::path(std::string(value));
    return;
  }
  const std::optional<std::int64_t> number = leadingInteger(value);
  if (!number) return;
  if (key == "timeout_turn")
    settings.timeout_turn = *number;
  else if (key == "timeout_match")
    settings.timeout_match = *number;
  else if (key == "time_left")
    settings.time_left = *number;
  else if (key == "max_memory")
    settings.max_memory = low32(*number);
  else if (key == "game_type")
    settings.game_type = low32(*number);
  else if (key == "rule")
    settings.rule = low32(*number);
}

}  // namespace vireo
