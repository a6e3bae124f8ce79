// The page's readers of outside text: the position code of a link and a record file. Each
// gives a position the page can open ({size, setup, moves}, and from a record the other lines
// of its tree, variations) or throws an Error whose message is a plain sentence saying why it
// cannot (said after "could not be opened: " or "Could not load <file>: "); nothing else is
// thrown, whatever the text. A position read is one the page writes back to the same code or
// record.
import { defaultRule, formatRecord, parseRecords, replay } from "./game.js";
import { Line } from "./line.js";
import { parseCode } from "./storage.js";

/** The position is a legal game from its set-up (no five in the set-up, no move after a
 *  win); throws naming the fault. */
function checkPlayable({ size, setup, moves }) {
  const start = replay([], size, defaultRule(size), setup);
  if (setup && start.anyFive()) throw new Error("its set-up already holds a winning line");
  if (setup && start.isFull()) throw new Error("its set-up fills the board");
  replay(moves, size, defaultRule(size), setup);
}

/** Keeps an Error's message but never anything else: a fault of the reader itself becomes a
 *  plain sentence too. */
function plain(error, what) {
  if (error && error.constructor === Error && typeof error.message === "string" && error.message) return error;
  return new Error(`it is not a readable ${what}`);
}

/** The position of a link's code (with or without its '#'). */
export function positionOfCode(code) {
  try {
    const position = parseCode(code);
    checkPlayable(position);
    return position;
  } catch (error) {
    throw plain(error, "position code");
  }
}

/** The position of the first record of a file's text, checked for the page's two boards,
 *  with its variations as the page writes them (each once, in the order of its tree). */
export function positionOfRecord(text) {
  try {
    const records = parseRecords(text);
    if (records.length === 0) throw new Error("it holds no game ('board <size> [rule]' and moves)");
    const { size, rule, setup, moves, variations } = records[0];
    if (rule !== defaultRule(size) || (size !== 15 && size !== 20))
      throw new Error(`it is a ${size}x${size} ${rule} game; Vireo plays 15x15 standard and 20x20 freestyle`);
    checkPlayable({ size, setup, moves });
    variations.forEach((variation, i) => {
      try {
        checkPlayable({ size, setup, moves: variation });
      } catch (error) {
        throw new Error(`variation ${i + 1}: ${plain(error, "variation").message}`);
      }
    });
    return { size, setup, moves, variations: Line.withVariations(size, setup, moves, variations).variationPaths() };
  } catch (error) {
    throw plain(error, "record");
  }
}

/** The record of a position, as the page saves it (comments first), with its variations. */
export function recordOf({ size, setup, moves, variations = [] }, comments = []) {
  return formatRecord({ size, rule: defaultRule(size), setup, moves, comments, variations });
}
