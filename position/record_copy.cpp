// The record copies of which the program loader picks one form (see record_copy.h): the
// AVX2 clone moves 32 bytes at a time, the default clone the same vectors in halves.
#include "position/record_copy.h"

#if defined(VIREO_LOADER_PICKS_COPIES)
namespace vireo {

[[gnu::target_clones("avx2", "default")]] void copyGainBytes(GainTable& target,
                                                             const GainTable& source) {
  copyWideBlock<sizeof(GainTable)>(&target, &source);
}

[[gnu::target_clones("avx2", "default")]] void copyLinkBytes(ThreatMap& target,
                                                             const ThreatMap& source) {
  copyWideBlock<LinkBytes>(&target, &source);
}

}  // namespace vireo
#endif
