// A root search takes its stack from the heap once, whatever the depth; the nodes below it
// allocate nothing.
#include <gtest/gtest.h>

#include "search/search.h"
#include "search_helpers.h"
#include "tests/allocation_counter.h"

namespace vireo::test {
namespace {

using StackTest = SearchTest;

TEST_F(StackTest, RootSearchAllocatesItsStackOnly) {
  Position position;
  loadPosition(position, quietMiddleGame());
  for (const int depth : {30, 70, 110}) {
    clearTable();
    searchControl.nodes = 0;
    const std::size_t before = heapAllocations();
    const RootResult result = searchRoot(position, SearchLimits::toDepth(depth));
    EXPECT_EQ(heapAllocations() - before, 1u) << "depth " << depth;
    EXPECT_GT(result.depth, 0);
    EXPECT_GT(searchControl.nodes, 100u);
  }
}

}  // namespace
}  // namespace vireo::test
