#pragma once
// Decimal integers as the protocol writes them: blanks, an optional sign, then digits.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vireo {

/// Blanks of the classic locale: space, tab, line feed, vertical tab, form feed, carriage
/// return. Bytes outside ASCII are never blanks.
constexpr bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/// Upper case of the letters a to z; every other byte unchanged.
constexpr char upperCase(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

/// Outcome of scanning an optional sign and the digits that follow it.
struct DecimalScan {
  std::size_t end = 0;     ///< position of the first byte not taken
  bool hasDigits = false;  ///< at least one digit was taken
  bool inRange = false;    ///< the value lies in the requested range
  std::int64_t value = 0;  ///< the value, meaningful only when hasDigits and inRange
};

/// Scan text from `pos` (no blanks skipped): an optional '+' or '-', then every digit that
/// follows, however many. The value must lie in [minValue, maxValue].
DecimalScan scanDecimal(std::string_view text, std::size_t pos, std::int64_t minValue,
                        std::int64_t maxValue);

/// A signed 64-bit integer read from the start of text: blanks skipped, optional sign,
/// digits; whatever follows the digits is ignored. Empty when there is no digit or the
/// number does not fit in 64 bits.
std::optional<std::int64_t> leadingInteger(std::string_view text);

}  // namespace vireo
