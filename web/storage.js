// Keeping and sharing: the page's state in localStorage, so that a reload resumes the game with
// its settings, and a position as a code in the address's # fragment.
//
// A code names the board, then the stones in the notation of the manager's opening files: the
// column letter from a and the row number from 1, as the page shows them, one cell after the
// other ("h8i9j10"). A game from the empty board is its moves, Black's first:
//     #15:h8i9j10
// A set-up position adds its black stones (B), its white stones (W) and its side to move
// (b or w) before the moves played from it:
//     #20:Bh8i9:Wj10:w:k11
import { BLACK, LETTERS, WHITE, cellName, parseCellName, quoted } from "./game.js";

const KEY = "vireo-page";
const VERSION = 1;

/** The text of a list of cells, "h8i9j10". */
function cellsText(cells) {
  return cells.map(cellName).join("");
}

/** The cells of "h8i9j10" on a board of size; throws naming the first fault. */
function parseCells(text, size) {
  const cells = [];
  const seen = new Set();
  const pattern = /([a-z])(\d{1,2})/y;
  while (pattern.lastIndex < text.length) {
    const at = pattern.lastIndex;
    const m = pattern.exec(text);
    if (!m) throw new Error(`${quoted(text.slice(at))} is not a list of cells such as h8i9`);
    const cell = parseCellName(m[0]);
    if (!cell || cell[0] >= size || cell[1] >= size)
      throw new Error(`${m[0]} is not a cell of the ${size}x${size} board (a1 to ${LETTERS[size - 1]}${size})`);
    if (seen.has(`${cell}`)) throw new Error(`${m[0]} is named twice`);
    seen.add(`${cell}`);
    cells.push(cell);
  }
  return cells;
}

/** The code of a position: {size, setup (null or {black, white, toMove}), moves}. */
export function positionCode({ size, setup, moves }) {
  const parts = [String(size)];
  if (setup) parts.push(`B${cellsText(setup.black)}`, `W${cellsText(setup.white)}`, setup.toMove === BLACK ? "b" : "w");
  parts.push(cellsText(moves));
  return parts.join(":");
}

/** The position of a code (with or without its '#'); throws an Error saying what is wrong. A
 *  cell named twice anywhere is refused; whether the moves make a legal game is the caller's
 *  to check. */
export function parseCode(code) {
  let text;
  try {
    text = decodeURIComponent(code.replace(/^#/, ""));
  } catch {
    throw new Error("it holds a broken %-escape");
  }
  const parts = text.trim().toLowerCase().split(":");
  const size = Number(parts[0]);
  if (size !== 15 && size !== 20) throw new Error(`it names a board of ${quoted(parts[0])}; Vireo plays on 15 and 20`);
  let setup = null;
  let rest = parts.slice(1);
  if (rest.length === 4 && rest[0].startsWith("b") && rest[1].startsWith("w")) {
    if (rest[2] !== "b" && rest[2] !== "w") throw new Error(`the side to move is ${quoted(rest[2])}, not b or w`);
    setup = { black: parseCells(rest[0].slice(1), size), white: parseCells(rest[1].slice(1), size),
      toMove: rest[2] === "b" ? BLACK : WHITE };
    rest = rest.slice(3);
  }
  if (rest.length !== 1) throw new Error("it is not '<board>:<moves>' or '<board>:B<stones>:W<stones>:<b|w>:<moves>'");
  const moves = parseCells(rest[0], size);
  if (setup) {
    const taken = new Set([...setup.black, ...setup.white].map(String));
    if (taken.size !== setup.black.length + setup.white.length) throw new Error("a cell holds two stones");
    const twice = moves.find((cell) => taken.has(String(cell)));
    if (twice) throw new Error(`${cellName(twice)} is played on a stone of the set-up`);
  }
  return { size, setup, moves };
}

/** The address of the page showing a position. */
export function shareLink(position, location = window.location) {
  return `${location.origin}${location.pathname}#${positionCode(position)}`;
}

/** The kept state, or null when there is none or it cannot be read. */
export function loadState() {
  try {
    const state = JSON.parse(localStorage.getItem(KEY));
    return state && state.version === VERSION ? state : null;
  } catch {
    return null;
  }
}

/** Keeps the state (a plain object); a full or refused storage loses only the keeping. */
export function saveState(state) {
  try {
    localStorage.setItem(KEY, JSON.stringify({ ...state, version: VERSION }));
    return true;
  } catch {
    return false;
  }
}
