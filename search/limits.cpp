// The move-count limits and their two parameter blocks.
#include "search/limits.h"

#include <algorithm>

#include "search/depths.h"

namespace vireo {

const LimitTable ScoutLimitTable{
    4,
    {1,   2,   3,   4,   5,   6,   8,   9,   11,  12,  14,  16,  18,  20,  23,  25,  28,
     30,  33,  36,  39,  42,  46,  49,  53,  56,  60,  64,  68,  72,  76,  81,  85,  90,
     94,  99,  104, 109, 114, 120, 125, 131, 136, 142, 148, 154, 160, 167, 173, 180, 186,
     193, 200, 207, 214, 221, 229, 236, 244, 251, 259, 267, 275, 283, 292, 300, 309, 317,
     326, 335, 344, 353, 363, 372, 382, 391, 401, 411, 421, 431, 441, 452, 462, 473, 483,
     494, 505, 516, 527, 539, 550, 562, 573, 585, 597, 609, 621, 634, 646, 659},
    {5,   5,   6,   6,   7,   8,   9,   10,  10,  12,  13,  14,  15,  16,  18,  19,  21,
     23,  24,  26,  28,  30,  32,  34,  37,  39,  41,  44,  46,  49,  52,  55,  58,  60,
     64,  67,  70,  73,  76,  80,  83,  87,  91,  94,  98,  102, 106, 110, 114, 119, 123,
     127, 132, 136, 141, 146, 151, 156, 160, 166, 171, 176, 181, 186, 192, 197, 203, 209,
     214, 220, 226, 232, 238, 244, 251, 257, 263, 270, 276, 283, 290, 297, 304, 310, 318,
     325, 332, 339, 346, 354, 361, 369, 377, 384, 392, 400, 408, 416, 424, 433},
    {14, 14, 15, 15, 15, 16, 16, 16, 16, 17, 17, 17, 18, 18, 18, 19, 19, 19, 19, 20,
     20, 20, 21, 21, 21, 22, 22, 22, 22, 23, 23, 23, 24, 24, 24, 25, 25, 25, 25, 26,
     26, 26, 27, 27, 27, 28, 28, 28, 28, 29, 29, 29, 30, 30, 30, 31, 31, 31, 31, 32,
     32, 32, 33, 33, 33, 34, 34, 34, 34, 35, 35, 35, 36, 36, 36, 37, 37, 37, 37, 38,
     38, 38, 39, 39, 39, 40, 40, 40, 40, 41, 41, 41, 42, 42, 42, 43, 43, 43, 43, 44},
    {0,  0,  0,  0,  0,  0,  0,  1,  1,  1,  1,  1,  1,  1,  2,  2,  2,  2,  2,  2,
     2,  2,  3,  3,  3,  3,  3,  3,  3,  4,  4,  4,  4,  4,  4,  4,  5,  5,  5,  5,
     5,  5,  5,  6,  6,  6,  6,  6,  6,  6,  7,  7,  7,  7,  7,  7,  7,  8,  8,  8,
     8,  8,  8,  8,  9,  9,  9,  9,  9,  9,  9,  9,  10, 10, 10, 10, 10, 10, 10, 11,
     11, 11, 11, 11, 11, 11, 12, 12, 12, 12, 12, 12, 12, 13, 13, 13, 13, 13, 13, 13},
    9,
};

const LimitTable FullLimitTable{
    11,
    {8,   9,   9,   9,   10,  11,  12,  13,  14,  15,  17,  19,  21,  23,  25,  27,  30,
     33,  35,  38,  42,  45,  48,  52,  56,  60,  64,  68,  73,  77,  82,  87,  92,  98,
     103, 109, 114, 120, 126, 132, 139, 145, 152, 159, 166, 173, 180, 188, 196, 203, 211,
     220, 228, 236, 245, 254, 263, 272, 281, 290, 300, 310, 320, 330, 340, 350, 361, 372,
     382, 393, 405, 416, 427, 439, 451, 463, 475, 487, 500, 512, 525, 538, 551, 565, 578,
     592, 605, 619, 633, 647, 662, 676, 691, 706, 721, 736, 751, 767, 783, 798},
    {7,   8,   8,   9,   10,  11,  12,  14,  15,  17,  19,  21,  23,  26,  28,  31,  34,
     37,  40,  43,  47,  50,  54,  58,  62,  67,  71,  76,  80,  85,  91,  96,  101, 107,
     113, 118, 124, 131, 137, 144, 150, 157, 164, 171, 179, 186, 194, 202, 210, 218, 226,
     235, 243, 252, 261, 270, 279, 289, 298, 308, 318, 328, 338, 349, 359, 370, 381, 392,
     403, 414, 426, 437, 449, 461, 473, 486, 498, 511, 523, 536, 550, 563, 576, 590, 604,
     617, 631, 646, 660, 675, 689, 704, 719, 734, 750, 765, 781, 797, 813, 829},
    {5,   7,   8,   9,   11,  13,  14,  16,  18,  20,  22,  24,  26,  28,  30,  33,  35,
     38,  40,  43,  46,  49,  52,  55,  58,  61,  64,  68,  71,  74,  78,  82,  85,  89,
     93,  97,  101, 105, 110, 114, 118, 123, 127, 132, 137, 141, 146, 151, 156, 161, 166,
     172, 177, 182, 188, 194, 199, 205, 211, 217, 223, 229, 235, 241, 247, 254, 260, 267,
     273, 280, 287, 294, 301, 308, 315, 322, 329, 337, 344, 351, 359, 367, 374, 382, 390,
     398, 406, 414, 423, 431, 439, 448, 456, 465, 474, 482, 491, 500, 509, 518},
    {15, 16, 16, 16, 17, 17, 17, 18, 18, 18, 19, 19, 19, 20, 20, 20, 21, 21, 21, 21,
     22, 22, 22, 23, 23, 23, 24, 24, 24, 25, 25, 25, 26, 26, 26, 27, 27, 27, 28, 28,
     28, 29, 29, 29, 29, 30, 30, 30, 31, 31, 31, 32, 32, 32, 33, 33, 33, 34, 34, 34,
     35, 35, 35, 36, 36, 36, 37, 37, 37, 37, 38, 38, 38, 39, 39, 39, 40, 40, 40, 41,
     41, 41, 42, 42, 42, 43, 43, 43, 44, 44, 44, 45, 45, 45, 45, 46, 46, 46, 47, 47},
    12,
};

bool moveLimit(const LimitTable& table, Value v, std::int16_t depth, std::uint16_t rootDistance,
               std::uint16_t& limit) {
  // Returning here leaves `limit` unwritten, so callers must test the result before using it.
  if (v <= -DecisiveValue) return false;
  if (v >= DecisiveValue) {
    limit = table.winLimit;
    return true;
  }
  // Remaining depth and distance stay inside the arrays: lines more than 99 plies deep
  // (long chains of forced blocks) use the last entry.
  const int d = std::clamp(depth / PlyDepth, 0, LimitTableSize - 1);
  // rootDistance is unsigned, so only the upper bound needs a check.
  const int r = std::min<int>(rootDistance, LimitTableSize - 1);
  // The smaller entry wins, so either a shallow remaining depth or a short distance from the root
  // is enough to keep the count low.
  const std::uint16_t a = std::min(table.baseByDistance[r], table.baseByDepth[d]);
  const std::uint16_t b = std::min(table.marginByDistance[r], table.marginByDepth[d]);
  const Value divisor = Value(table.divisor);
  // The margin by distance ends at 13 for scout and 47 for full nodes, so the span is at most 117
  // or 564.
  const Value span = Value(divisor * b);  // the value range over which the margin is spent
  // The count falls from a + 2b + 1 to a as v rises, one move per divisor step. Full table, depth
  // 50, distance 10: a = min(19, 11) = 11, b = min(19, 13) = 13, span 156. Then v = 156 gives 11,
  // v = 0 gives 24, v = -1 gives 25, v = -156 gives 37 and anything lower 38. The -v - 1 makes the
  // first negative step as wide as the others.
  if (v >= span)
    limit = a;
  else if (v >= 0)
    limit = std::uint16_t(a + b - v / divisor);
  else if (v >= -span)
    limit = std::uint16_t(a + b + 1 + (-v - 1) / divisor);
  else
    limit = std::uint16_t(a + 2 * b + 1);
  return true;
}

namespace {

void lowerPickEnd(MoveList& list, const LimitTable& table, Value v, std::int16_t depth,
                  std::uint16_t rootDistance) {
  std::uint16_t limit = 0;
  // The limit is compared with an index into the list, so it counts entries from the list's start,
  // not further moves from the cursor. As pickEnd only falls, the tightest limit of several calls
  // stands, even if a later failed move would allow more.
  if (moveLimit(table, v, depth, rootDistance, limit) && limit < list.pickEnd) list.pickEnd = limit;
}

}  // namespace

// At depth 50, distance 10 and v = 0 this allows 6 + 1 = 7 moves, where limitFullMoves allows 24.
void limitScoutMoves(MoveList& list, Value v, std::int16_t depth, std::uint16_t rootDistance) {
  lowerPickEnd(list, ScoutLimitTable, v, depth, rootDistance);
}

void limitFullMoves(MoveList& list, Value v, std::int16_t depth, std::uint16_t rootDistance) {
  lowerPickEnd(list, FullLimitTable, v, depth, rootDistance);
}

}  // namespace vireo
