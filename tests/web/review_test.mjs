// Game review under node: grades from the values around each move, decided values, and a
// review stopped and resumed that searches every position once.
import assert from "node:assert/strict";
import test from "node:test";
import { DECIDED, Review, gradeOf, scoreOf } from "../../web/review.js";

test("grades follow the value lost, and the engine's own move is best", () => {
  const cases = [
    [0, false, "best"], [10, false, "best"], [11, false, "good"], [50, false, "good"],
    [51, false, "inaccuracy"], [150, false, "inaccuracy"], [151, false, "mistake"],
    [400, false, "mistake"], [401, false, "blunder"], [2 * DECIDED, false, "blunder"],
    [900, true, "best"],
  ];
  for (const [loss, engineMove, grade] of cases) assert.equal(gradeOf(loss, engineMove), grade, `loss ${loss}`);
});

test("decided values and a five on the board count as ±DECIDED", () => {
  assert.equal(scoreOf({ value: 29990, movesToEnd: 3 }), DECIDED);
  assert.equal(scoreOf({ value: -29990, movesToEnd: -2 }), -DECIDED);
  assert.equal(scoreOf({ value: 0, movesToEnd: 0, forced: "game-over" }), -DECIDED);
  assert.equal(scoreOf({ value: 5000, movesToEnd: 0 }), DECIDED - 1);
  assert.equal(scoreOf({ value: -40, movesToEnd: 0 }), -40);
});

/** A game of three moves with the reports of its four positions. */
function game() {
  const moves = [[7, 7], [8, 8], [9, 9]];
  const reports = [
    { move: [7, 7], value: 10, movesToEnd: 0 },   // Black plays the engine's move
    { move: [6, 6], value: 30, movesToEnd: 0 },   // White's best keeps it at -30 ...
    { move: [1, 1], value: 600, movesToEnd: 0 },  // ... but 8,8 lets Black reach +600
    { move: [2, 2], value: 0, movesToEnd: -4 },   // 9,9 wins for Black: White loses
  ];
  return { moves, reports };
}

test("a review grades every move and says the better move", async () => {
  const { moves, reports } = game();
  const seen = [];
  const review = new Review(moves, async (i) => reports[i], { onEntry: (k) => seen.push(k) });
  await review.run();
  assert.ok(review.done);
  assert.deepEqual(review.entries.map((entry) => entry.grade), ["best", "blunder", "best"]);
  assert.deepEqual(review.entries[1], { best: [6, 6], loss: 630, grade: "blunder" });
  // 9,9 is not the engine's 1,1 but it wins: nothing lost.
  assert.equal(review.entries[2].loss, 0);
  assert.deepEqual(seen, [0, 1, 2]);
});

test("a stopped review resumes where it stopped and searches each position once", async () => {
  const { moves, reports } = game();
  const asked = [];
  let review;
  review = new Review(moves, async (i) => {
    asked.push(i);
    if (i === 2 && asked.length === 3) {
      review.stop();
      return null;  // the search under way was stopped
    }
    return reports[i];
  });
  await review.run();
  assert.deepEqual(review.progress, { searched: 2, of: 4 });
  assert.equal(review.entries[1], null);
  await review.run();
  assert.ok(review.done);
  assert.deepEqual(asked, [0, 1, 2, 2, 3]);
  assert.equal(review.entries[1].grade, "blunder");
});
