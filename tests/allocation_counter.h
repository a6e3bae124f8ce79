#pragma once
// Counts the program's heap allocations: a test program that links allocation_counter.cpp
// replaces the global operator new with one that counts its calls.
#include <cstddef>

namespace vireo::test {

/// Calls of the global operator new so far.
std::size_t heapAllocations();

}  // namespace vireo::test
