#pragma once
// Eight cells' values gathered into the 16-bit lanes of one SSE2 register.
#include <cstdint>
#include <utility>

#include <emmintrin.h>

#include "position/types.h"

namespace vireo {

/// Lane i holds read(cells[i]) (16 bits) for i = 0 .. 7.
template <typename Read>
[[gnu::always_inline]] inline __m128i gatherCellLanes(const CellIndex* cells, Read&& read) {
  return [&]<int... Lane>(std::integer_sequence<int, Lane...>) {
    __m128i lanes = _mm_cvtsi32_si128(std::uint16_t(read(cells[0])));
    ((lanes = _mm_insert_epi16(lanes, read(cells[Lane + 1]), Lane + 1)), ...);
    return lanes;
  }(std::make_integer_sequence<int, 7>{});
}

}  // namespace vireo
