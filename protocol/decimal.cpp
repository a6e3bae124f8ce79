#include "protocol/decimal.h"

#include <limits>

namespace vireo {

DecimalScan scanDecimal(std::string_view text, std::size_t pos, std::int64_t minValue,
                        std::int64_t maxValue) {
  DecimalScan scan;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  // The magnitude saturates one above 2^63, which is outside every 64-bit range.
  constexpr std::uint64_t Saturated = (std::uint64_t(1) << 63) + 1;
  std::uint64_t magnitude = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    scan.hasDigits = true;
    const std::uint64_t digit = std::uint64_t(text[pos] - '0');
    magnitude = magnitude > (Saturated - digit) / 10 ? Saturated : magnitude * 10 + digit;
    ++pos;
  }
  scan.end = pos;
  if (!scan.hasDigits) return scan;
  if (negative) {
    // -minValue as an unsigned magnitude, exact also for the smallest 64-bit value.
    const std::uint64_t limit = minValue < 0 ? std::uint64_t(0) - std::uint64_t(minValue) : 0;
    scan.inRange = minValue <= 0 && magnitude <= limit;
    if (scan.inRange) scan.value = std::int64_t(std::uint64_t(0) - magnitude);
  } else {
    scan.inRange = maxValue >= 0 && magnitude <= std::uint64_t(maxValue) &&
                   std::int64_t(magnitude) >= minValue;
    if (scan.inRange) scan.value = std::int64_t(magnitude);
  }
  return scan;
}

std::optional<std::int64_t> leadingInteger(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && isBlank(text[pos])) ++pos;
  const DecimalScan scan = scanDecimal(text,
                                       pos,
                                       std::numeric_limits<std::int64_t>::min(),
                                       std::numeric_limits<std::int64_t>::max());
  if (!scan.hasDigits || !scan.inRange) return std::nullopt;
  return scan.value;
}

}  // namespace vireo
