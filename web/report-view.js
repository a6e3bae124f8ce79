// The status line and the words of the reports: whose move it is, what the engine is doing,
// how a game ended, with the clock beside the status while the engine thinks; the words the
// report panel shows after a move of the engine's, and the candidates' values in short as the
// board draws them.
import { cellName, colourName } from "./game.js";
import { sideName } from "./analysis.js";

/** The engine's name in the page's texts. */
export const ENGINE = "Vireo";

const ROW_WORDS = { 5: "five", 6: "six", 7: "seven", 8: "eight", 9: "nine" };
/** A winning line's length in words: "five", ... "nine", else in figures. */
export const rowWords = (n) => ROW_WORDS[n] || String(n);

/** The end of a game in the report's words. */
export function endWords(outcome) {
  if (outcome.kind === "full") return "the board is full: a draw";
  return `${sideName(outcome.winner)} has won with ${rowWords(outcome.line.length)} in a row`;
}

/** The report's words for a move the engine played at a level (one of engine.js's LEVELS). */
export function levelMoveWords(move, level) {
  return `played ${cellName(move)} at ${level.name} strength`;
}

/** A candidate's value in short for the side to move, as the board draws it beside its cell:
 *  "+66", "W3" (wins with its 3rd move), "L2" (loses). */
export function candidateLabel({ value, movesToEnd }) {
  return movesToEnd > 0 ? `W${movesToEnd}` : movesToEnd < 0 ? `L${-movesToEnd}` : `${value > 0 ? "+" : ""}${value}`;
}

/** The game's result on board `b` for the status line, or null while it goes on. */
function resultText(b, session) {
  const outcome = b.outcome();
  if (!outcome) return null;
  if (outcome.kind === "full") return "The board is full: a draw.";
  const row = rowWords(outcome.line.length);
  const winner = outcome.winner;
  if (session.live && session.mode === "play" && session.atEnd && session.personPlaysOne)
    return session.enginePlays(winner) ? `${ENGINE} wins with ${row} in a row.` : `You win with ${row} in a row!`;
  return `${sideName(winner)} wins with ${row} in a row.`;
}

/** The strength the engine plays at, when it is not full strength (level: null). */
function levelNote(level) {
  return level ? ` ${ENGINE} plays at ${level.name} strength.` : "";
}

/** Under the standard rule a line longer than five does not win: say so after such a move
 *  (the last, or the one the engine has just answered). */
function standardSixNote(b) {
  if (b.rule !== "standard") return "";
  for (const cell of b.moves.slice(-2).reverse()) {
    const longest = b.longestLine(cell);
    if (longest > 5)
      return `${sideName(b.at(cell))} makes a line of ${longest}, which does not win under the standard rule (exactly five). `;
  }
  return "";
}

/** The status line for board `b` (the shown position, or the draft of a set-up) in the
 *  session: {broken, failure, mode, search (the running one, or null), reviewing ({done,
 *  count} or null), live, atEnd, place, count (the line's moves), vireoPlays, enginePlays
 *  (colour), personPlaysOne, level (null at full strength)}. */
export function statusText(b, session) {
  const toMove = sideName(b.toMove());
  if (session.broken) return `${session.failure}`;
  if (session.mode === "setup") return `Set up: click cells to place or lift stones; ${toMove} to move.`;
  const result = resultText(b, session);
  if (result) return result;
  const note = standardSixNote(b);
  const { search, level } = session;
  if (search && search.kind === "move") return `${note}${ENGINE} (${toMove}) is thinking…${levelNote(level)}`;
  if (search && search.kind === "hint") return `${note}${ENGINE} looks for a hint…`;
  if (search && search.kind === "review" && session.reviewing)
    return `Reviewing the game: position ${session.reviewing.done + 1} of ${session.reviewing.count}…`;
  if (session.mode === "analyse") return `${note}${search ? "Analysing" : "Analysis stopped"}: ${toMove} to move.`;
  if (!session.atEnd)
    return `Move ${session.place} of ${session.count} shown: play here to start a new line, or go to the last move.`;
  if (session.vireoPlays === "neither") return `${note}${toMove} to move; ${ENGINE} plays neither side.`;
  if (!session.enginePlays(b.toMove())) return `${note}Your move (${colourName(b.toMove())}).${levelNote(level)}`;
  return `${note}${toMove} to move.${levelNote(level)}`;
}

export class StatusLine {
  /** The status element (a live region) and the clock beside it, outside the live region, so
   *  that a screen reader announces the thinking once. */
  constructor(status, clock) {
    this.status = status;
    this.clock = clock;
    this.timer = null;
  }

  /** Shows a status text; an unchanged text is not written again, so it is announced once. */
  show(text) {
    if (this.status.textContent !== text) this.status.textContent = text;
  }

  /** The clock counts the engine's thinking from now, in tenths of a second. */
  startClock() {
    this.stopClock();
    const started = performance.now();
    const tick = () => { this.clock.textContent = `${((performance.now() - started) / 1000).toFixed(1)} s`; };
    tick();
    this.timer = setInterval(tick, 100);
  }

  stopClock() {
    clearInterval(this.timer);
    this.timer = null;
    this.clock.textContent = "";
  }
}
