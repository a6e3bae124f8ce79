#pragma once
// Build constants. The one compile definition VIREO_STANDARD_RULE picks the deliverable:
//   0  pbrain-Vireo    freestyle rule (five or more win), 20 x 20 board
//   1  pbrain-Vireo15  standard rule (exactly five wins), 15 x 15 board
// Everything else in the engine follows from BoardSize and TargetRule; nothing below this
// header tests the macro again.

namespace vireo {

enum class Rule { Freestyle, Standard };

#if defined(VIREO_STANDARD_RULE) && VIREO_STANDARD_RULE
inline constexpr int BoardSize = 15;
inline constexpr Rule TargetRule = Rule::Standard;
#else
inline constexpr int BoardSize = 20;
inline constexpr Rule TargetRule = Rule::Freestyle;
#endif

/// True in the standard-rule build, which keeps the flank cells of every window.
inline constexpr bool StandardRule = TargetRule == Rule::Standard;

/// Value of "target-rule" in the ABOUT line.
inline constexpr const char* TargetRuleName = StandardRule ? "standard" : "freestyle";

}  // namespace vireo
