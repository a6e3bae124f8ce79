// Game review: the marks of the moves of a line from the values of its positions, each
// searched from the side to move (the engine's best move there and its value). A move's loss
// is the value of the best move less the value of the move played, both from the mover's side,
// in the engine's points; a decided position counts as 10000 points less the moves to the
// five (a win) or as -10000 plus them (a loss), so losing a win, or walking into a lost
// position, is always a blunder.
//
//   best        the engine's own move there, or a loss of at most 10 points
//   good        a loss of at most 50
//   inaccuracy  at most 150
//   mistake     at most 400
//   blunder     more than 400
export const MARKS = [["best", 10], ["good", 50], ["inaccuracy", 150], ["mistake", 400], ["blunder", Infinity]];
export const SYMBOLS = { best: "", good: "", inaccuracy: "?!", mistake: "?", blunder: "??" };

const WIN = 10000;

/** A kept value ({value, movesToEnd} from Black's view) as points for `colour` (1 Black). */
function points(kept, colour) {
  const sign = colour === 1 ? 1 : -1;
  const toEnd = sign * kept.movesToEnd;
  if (toEnd > 0) return WIN - toEnd;
  if (toEnd < 0) return -WIN - toEnd;
  return Math.max(-WIN / 2, Math.min(WIN / 2, sign * kept.value));
}

const sameCell = (a, b) => !!a && !!b && a[0] === b[0] && a[1] === b[1];

/** The mark of move n + 1 of the line, or null where its review is not complete: {mark,
 *  loss, best} with the engine's move there. `over(n)` tells whether the position after n
 *  moves is a finished game. */
export function markOf(line, n, over) {
  const before = line.path[n];
  const after = line.path[n + 1];
  if (!before || !after || !before.best || !before.value) return null;
  const mover = line.colourOf(n);
  const played = over(n + 1) ? WIN : after.best && after.value ? -points(after.value, 3 - mover) : null;
  if (played === null) return null;
  const loss = sameCell(before.best, after.cell) ? 0 : Math.max(0, points(before.value, mover) - played);
  const mark = sameCell(before.best, after.cell) ? "best" : MARKS.find(([, most]) => loss <= most)[0];
  return { mark, loss, best: before.best };
}
