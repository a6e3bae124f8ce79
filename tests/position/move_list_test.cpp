// Move lists: root candidates, child lists and their neighbourhoods, and picking.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "board_helpers.h"
#include "position/move_list.h"

namespace vireo::test {
namespace {

std::vector<int> candidates(const MoveList& list) {
  return std::vector<int>(list.cells.begin(), list.cells.begin() + list.count);
}

// Holds occupied cells too, so callers filter out the stones themselves.
std::vector<int> neighbours(CellIndex cell) {
  const NeighbourRow& row = NeighbourTable[cell];
  return std::vector<int>(row.cells.begin(), row.cells.begin() + row.count());
}

TEST(BuildMoveList, EmptyBoardHasNoCandidates) {
  const Position position = positionWith({});
  MoveList list;
  buildMoveList(list, position);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(remainingMoves(list), 0);
}

TEST(BuildMoveList, CandidatesAroundOneStone) {
  // The centre stone has its full square of 24 neighbours, the corner stone only 8. Lists are
  // compared unsorted, so a root's candidates must come in the order of the neighbour row.
  for (const auto& [x, y, expected] : {std::tuple{N / 2, N / 2, 24}, std::tuple{0, 0, 8}}) {
    const Position position = positionWith({{x, y, Opponent}});
    MoveList list;
    buildMoveList(list, position);
    EXPECT_EQ(list.count, expected);
    EXPECT_EQ(candidates(list), neighbours(cellAt(x, y)));
    EXPECT_EQ(list.pickEnd, list.count);
    EXPECT_EQ(list.searchEnd, list.count);
    EXPECT_EQ(list.cursor, 0);
    EXPECT_EQ(remainingMoves(list), list.count);
  }
}

// Picking m from a root with stones on (5,5) and (6,5): m leaves the child, the parent's last
// candidate takes its slot, the cells new to every square follow in neighbour order, and the
// child's neighbourhood adds m's square while the parent's stays as it was.
TEST(ChildMoveList, ReplacesThePickedCellAndAppendsNewCells) {
  Position position = positionWith({{5, 5, Engine}, {6, 5, Opponent}});
  MoveList root;
  buildMoveList(root, position);
  const CellBits rootNeighbourhood = root.neighbourhood;
  const CellIndex move = cellAt(7, 7);
  ASSERT_TRUE(tryPickMove(root, move));
  position.board[move] = Engine;
  MoveList child;
  childMoveList(root, child);

  std::vector<int> expected = candidates(root);
  const int slot = root.lastPicked;
  expected[slot] = expected.back();
  expected.pop_back();
  for (int c : neighbours(move))
    if (!holdsCell(rootNeighbourhood, c) && position.board[c] == Empty) expected.push_back(c);
  EXPECT_EQ(candidates(child), expected);
  EXPECT_EQ(child.pickEnd, child.count);
  EXPECT_EQ(child.searchEnd, child.count);
  EXPECT_EQ(child.cursor, 0);
  EXPECT_EQ(child.lastPicked, 0);
  CellBits neighbourhood = rootNeighbourhood;
  addCell(neighbourhood, move);
  for (int c : neighbours(move)) addCell(neighbourhood, c);
  EXPECT_EQ(child.neighbourhood, neighbourhood);
  EXPECT_EQ(root.neighbourhood, rootNeighbourhood);
}

TEST(ChildMoveList, PickingTheLastCandidateMovesNothing) {
  Position position = positionWith({{0, 0, Engine}});
  MoveList root;
  buildMoveList(root, position);
  // Read before the loop below: nextMove takes cells in place, so this one is still in the last
  // slot when the list runs out, and removing it leaves no gap to fill.
  const CellIndex last = root.cells[root.count - 1];
  while (remainingMoves(root) > 0) nextMove(root);
  ASSERT_EQ(root.lastPicked, root.count - 1);
  position.board[last] = Opponent;
  MoveList child;
  childMoveList(root, child);
  // The move is (2,2), the last of 8 candidates. Seven stay and 16 new cells join them; the test c
  // != 0 keeps out the corner stone, which is a neighbour but not a candidate.
  std::vector<int> expected = candidates(root);
  expected.pop_back();
  for (int c : neighbours(last))
    if (c != 0 && std::count(expected.begin(), expected.end(), c) == 0) expected.push_back(c);
  EXPECT_EQ(candidates(child), expected);
}

// The cells a stone brings near, for a stone on every cell of the board (edges and corners
// included) against neighbourhoods of several densities: the cells of its square outside the
// neighbourhood, in ascending order.
TEST(EnteringCells, AreTheSquaresCellsOutsideTheNeighbourhood) {
  RandomGame game(11);
  for (const int density : {0, 1, 2, 4}) {
    for (int move = 0; move < CellCount; ++move) {
      MoveList list;
      list.neighbourhood = {};
      for (int c = 0; c < CellCount; ++c)
        if (density > 0 && game.uniform(density) == 0) addCell(list.neighbourhood, c);
      addCell(list.neighbourhood, move);
      std::vector<int> expected;
      for (int c : neighbours(CellIndex(move)))
        if (!holdsCell(list.neighbourhood, c)) expected.push_back(c);
      std::sort(expected.begin(), expected.end());
      std::array<CellIndex, 24> cells;
      const int count = enteringCells(list, CellIndex(move), cells.data());
      ASSERT_EQ(std::vector<int>(cells.begin(), cells.begin() + count), expected)
          << "move " << move << " density " << density;
    }
  }
}

// Each test gets a fresh fixture with 24 candidates around one stone, so picks do not carry over.
class Picking : public testing::Test {
 protected:
  void SetUp() override {
    position_ = positionWith({{N / 2, N / 2, Engine}});
    buildMoveList(list_, position_);
  }
  Position position_;
  MoveList list_;
};

TEST_F(Picking, PickMovesTheCellToTheCursor) {
  // The cells are read before any pick, because picking swaps slots. The first pick exchanges
  // slots 0 and 10 and leaves b in slot 3.
  const CellIndex a = list_.cells[10], b = list_.cells[3], atCursor = list_.cells[0];
  pickMove(list_, a);
  EXPECT_EQ(list_.cells[0], a);
  EXPECT_EQ(list_.cells[10], atCursor);
  EXPECT_EQ(list_.lastPicked, 0);
  EXPECT_EQ(list_.cursor, 1);
  EXPECT_TRUE(tryPickMove(list_, b));
  EXPECT_EQ(list_.cells[1], b);
  EXPECT_EQ(list_.lastPicked, 1);
  EXPECT_EQ(lastPickedCell(list_), b);
  EXPECT_EQ(nextMove(list_), list_.cells[2]);
  EXPECT_EQ(list_.lastPicked, 2);
  // Three of the 24 candidates have been picked, two by cell and one in list order.
  EXPECT_EQ(remainingMoves(list_), 21);
}

TEST_F(Picking, CellsOutsideTheUnpickedRangeAreLeftAlone) {
  const CellIndex first = nextMove(list_);
  // The cursor is 1, so only slots 1 to 11 can be picked. The three cells tried are one already
  // picked in slot 0, one beyond the limit in slot 15, and a stone's cell.
  list_.searchEnd = list_.pickEnd = 12;
  const MoveList before = list_;
  const CellIndex beyond = list_.cells[15];
  const CellIndex stone = CellIndex(centreCell);
  for (const CellIndex cell : {first, beyond, stone}) {
    EXPECT_FALSE(tryPickMove(list_, cell)) << cell;
    // Unlike tryPickMove, pickMove reports nothing when the cell is out of range; it must simply
    // change nothing.
    pickMove(list_, cell);
    EXPECT_EQ(candidates(list_), candidates(before)) << cell;
    EXPECT_EQ(list_.cursor, before.cursor);
    EXPECT_EQ(list_.lastPicked, before.lastPicked);
  }
}

TEST_F(Picking, RemainingMovesStopsAtZero) {
  for (int i = 0; i < 6; ++i) nextMove(list_);
  // The cursor stands at 6, past the new limit, and 4 - 6 must come out as 0 rather than -2.
  // Raising the limit to 9 gives 9 - 6 = 3 again.
  list_.pickEnd = 4;
  EXPECT_EQ(remainingMoves(list_), 0);
  list_.pickEnd = 9;
  EXPECT_EQ(remainingMoves(list_), 3);
  // Restarting resets the cursor and lastPicked but keeps pickEnd, so nine moves remain.
  restartPicking(list_);
  EXPECT_EQ(list_.cursor, 0);
  EXPECT_EQ(list_.lastPicked, 0);
  EXPECT_EQ(remainingMoves(list_), 9);
}

}  // namespace
}  // namespace vireo::test
