#pragma once
// Where the protocol stands. The program entry owns the one value and passes it on.

namespace vireo {

enum class ProtocolState {
  Idle = 0,      ///< before the first accepted START (also after the benchmark)
  Started = 1,   ///< after an accepted START: BEGIN, TURN and BOARD are allowed
  Finished = 3,  ///< after END, a failed own-path test or the end of the input: the loop ends
};

}  // namespace vireo
