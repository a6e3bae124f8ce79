#pragma once
// An observer for the protocol tests: the limits of the search that a move request ran.
#include "search/control.h"

namespace vireo {

/// Keeps the limits of the search that chooseMove ran.
struct LimitsSeen final : SearchObserver {
  SearchLimits limits;
  int searches = 0;
  void iterationDone(const RootResult&, const RootCandidates&, const Position&) override {}
  void searchDone(const RootResult&, const Position&) override {
    limits = *searchControl.limits;
    ++searches;
  }
};

}  // namespace vireo
