// What the threats view draws: the engine's fours and threes of both sides sorted as a player
// sorts them. The engine lists every four (four stones in a five-cell window of its owner,
// completed by the one empty cell) and every three with the cells that make it a four, and
// marks a three `open` when one stone on it makes two fours at once: an open four, or two
// fours on crossing or overlapping windows. That is the one rule the page reads: an open three
// is live (it must be answered now), a three that is not open is closed (its fours can each be
// blocked in turn; under the standard rule this takes in the threes whose open four would make
// a line of six). The cells where one stone makes two fours are kept too, as threats of their
// own where no live three names them already.
import { cellName } from "./game.js";

/** The threats of one side of the engine's view: {fours, live, closed, doubleFours}. */
function sortSide(side) {
  const live = side.threes.filter((three) => three.open);
  const closed = side.threes.filter((three) => !three.open);
  const named = new Set(live.flatMap((three) => three.complete.map(String)));
  const doubleFours = (side.doubleFours || []).filter((cell) => !named.has(String(cell)));
  return { fours: side.fours, live, closed, doubleFours };
}

/** The engine's threat view ({black, white}) sorted for the board and its words. */
export function sortThreats(view) {
  return { black: sortSide(view.black), white: sortSide(view.white) };
}

const names = (cells) => cells.map(cellName).join(" ");

/** The sorted threats in words, for people who do not see the board: one sentence a side. */
export function threatWords(sorted, closed) {
  const sentences = [];
  for (const [owner, name] of [["black", "Black"], ["white", "White"]]) {
    const side = sorted[owner];
    const parts = [];
    for (const four of side.fours) parts.push(`four ${names(four.stones)} (five at ${names(four.complete)})`);
    for (const three of side.live) parts.push(`live three ${names(three.stones)} (answer at ${names(three.answer)})`);
    if (side.doubleFours.length) parts.push(`two fours at once at ${names(side.doubleFours)}`);
    if (closed) for (const three of side.closed) parts.push(`closed three ${names(three.stones)}`);
    sentences.push(`${name}: ${parts.length ? parts.join("; ") : "no threats"}.`);
  }
  return sentences.join(" ");
}
