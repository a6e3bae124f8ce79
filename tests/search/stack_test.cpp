// A root search takes its stack from the heap once, whatever the depth; the nodes below it
// allocate nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "search/search.h"
#include "search_helpers.h"

namespace {
std::size_t allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace vireo::test {
namespace {

using StackTest = SearchTest;

TEST_F(StackTest, RootSearchAllocatesItsStackOnly) {
  Position position = positionWith({{7, 7, Engine}, {8, 8, Opponent}, {8, 6, Engine}, {6, 8, Opponent},
                                    {9, 7, Engine}, {7, 9, Opponent}, {6, 6, Engine}, {9, 9, Opponent}});
  for (const int depth : {30, 70, 110}) {
    clearTable();
    searchControl.maxDepth = depth;
    searchControl.nodes = 0;
    const std::size_t before = allocations;
    const RootResult result = searchRoot(position);
    EXPECT_EQ(allocations - before, 1u) << "depth " << depth;
    EXPECT_GT(result.depth, 0);
    EXPECT_GT(searchControl.nodes, 100u);
  }
}

}  // namespace
}  // namespace vireo::test
