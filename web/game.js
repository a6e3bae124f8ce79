// The game without the page: cells and their names, the board with its winning rules, and game
// records. The same rules and record format as tools/brainlib.py (vireo-play, vireo-match).
//
// A cell is [x, y]: x the column, y the row, both from 0, as the protocol writes them ("7,8").
// People see a column letter and a row number: a1 is 0,0, h8 is 7,7; rows count from the top.

export const FREESTYLE = "freestyle";
export const STANDARD = "standard";
export const EMPTY = 0;
export const BLACK = 1;
export const WHITE = 2;
export const LETTERS = "abcdefghijklmnopqrstuvwxyz";
const DIRECTIONS = [[1, 0], [0, 1], [1, 1], [1, -1]];
const MAX_SIZE = 26;  // one letter per column

/** The rule of a board size for our two engines: 15x15 standard, otherwise freestyle. */
export function defaultRule(size) {
  return size === 15 ? STANDARD : FREESTYLE;
}

export function other(colour) {
  return colour === BLACK ? WHITE : BLACK;
}

export function colourName(colour) {
  return colour === BLACK ? "black" : "white";
}

export function formatXY([x, y]) {
  return `${x},${y}`;
}

/** The human name of a cell: column letter and row number, [7, 7] -> "h8". */
export function cellName([x, y]) {
  return `${LETTERS[x]}${y + 1}`;
}

/** Outside text as a message quotes it: control characters shown as "?", at most 24
 *  characters ("…" after a cut). */
export function quoted(text) {
  const clean = String(text).replace(/[\u0000-\u001f\u007f-\u009f\u2028\u2029]/g, "?");
  const chars = [...clean];
  return `'${chars.length > 24 ? `${chars.slice(0, 23).join("")}…` : clean}'`;
}

/** A protocol cell "x,y" (blanks around the numbers allowed, no signs), or null. */
export function parseXY(text) {
  const m = /^\s*(\d{1,5})\s*,\s*(\d{1,5})\s*$/.exec(text);
  return m ? [Number(m[1]), Number(m[2])] : null;
}

/** The cell a person names: "h8" (column letter, row from 1), or null. Bounds unchecked. */
export function parseCellName(text) {
  const m = /^\s*([A-Za-z])(\d{1,3})\s*$/.exec(text);
  if (!m || Number(m[2]) === 0) return null;
  return [LETTERS.indexOf(m[1].toLowerCase()), Number(m[2]) - 1];
}

/** A move word of a record: the protocol's "x,y" or a cell name "h8"; null otherwise. */
export function parseRecordCell(word) {
  return parseXY(word) || parseCellName(word);
}

/** A square board: the stones of a set-up position (none in a game from the empty board), then
 *  the moves in the order played, the first by the set-up's side to move (Black by default). */
export class Board {
  constructor(size, rule = defaultRule(size), setup = null) {
    this.size = size;
    this.rule = rule;
    this.cells = new Uint8Array(size * size);  // y * size + x
    this.setup = setup;
    this.first = setup ? setup.toMove : BLACK;
    this.moves = [];
    if (setup) {
      for (const [x, y] of setup.black) this.cells[y * size + x] = BLACK;
      for (const [x, y] of setup.white) this.cells[y * size + x] = WHITE;
    }
  }

  onBoard([x, y]) {
    return x >= 0 && y >= 0 && x < this.size && y < this.size;
  }

  at([x, y]) {
    return this.cells[y * this.size + x];
  }

  toMove() {
    return this.moves.length % 2 === 0 ? this.first : other(this.first);
  }

  /** Every stone as [x, y, colour]: the set-up's, then the moves in order. */
  stones() {
    const all = [];
    if (this.setup) {
      for (const [x, y] of this.setup.black) all.push([x, y, BLACK]);
      for (const [x, y] of this.setup.white) all.push([x, y, WHITE]);
    }
    for (const cell of this.moves) all.push([cell[0], cell[1], this.at(cell)]);
    return all;
  }

  isFull() {
    return this.cells.every((c) => c !== EMPTY);
  }

  /** Why the side to move may not play cell, or null when it may. */
  refusal(cell) {
    if (!this.onBoard(cell)) return `${formatXY(cell)} is off the ${this.size}x${this.size} board`;
    if (this.at(cell) !== EMPTY) return `${cellName(cell)} is already taken`;
    return null;
  }

  /** Places the stone of the side to move; throws for a refused cell. */
  play(cell) {
    const why = this.refusal(cell);
    if (why) throw new Error(why);
    this.cells[cell[1] * this.size + cell[0]] = this.toMove();
    this.moves.push([cell[0], cell[1]]);
  }

  /** The unbroken line of the stone on cell in direction [dx, dy], as a list of cells. */
  lineThrough(cell, dx, dy) {
    const colour = this.at(cell);
    const line = [cell];
    for (const sign of [1, -1]) {
      let c = [cell[0] + sign * dx, cell[1] + sign * dy];
      while (this.onBoard(c) && this.at(c) === colour) {
        line.push(c);
        c = [c[0] + sign * dx, c[1] + sign * dy];
      }
    }
    return line;
  }

  /** The longest line through the stone on cell, in stones. */
  longestLine(cell) {
    return Math.max(...DIRECTIONS.map(([dx, dy]) => this.lineThrough(cell, dx, dy).length));
  }

  /** The winning line that the stone on cell belongs to, or null. Freestyle: five or more
   *  stones in a row. Standard: exactly five; a line of six or more does not win. */
  fiveAt(cell) {
    if (this.at(cell) === EMPTY) return null;
    for (const [dx, dy] of DIRECTIONS) {
      const line = this.lineThrough(cell, dx, dy);
      if (line.length === 5 || (line.length > 5 && this.rule === FREESTYLE)) return line;
    }
    return null;
  }

  /** A winning line anywhere on the board (a set-up may hold one), or null. */
  anyFive() {
    for (const [x, y] of this.stones()) {
      const line = this.fiveAt([x, y]);
      if (line) return line;
    }
    return null;
  }

  /** After the last move: {kind: "five", winner, line}, {kind: "full"} or null. */
  outcome() {
    if (this.moves.length === 0) return null;
    const last = this.moves[this.moves.length - 1];
    const line = this.fiveAt(last);
    if (line) return { kind: "five", winner: this.at(last), line };
    if (this.isFull()) return { kind: "full" };
    return null;
  }

  /** The position as the engine client takes it. */
  position() {
    const black = [];
    const white = [];
    for (const [x, y, colour] of this.stones()) (colour === BLACK ? black : white).push([x, y]);
    const position = { size: this.size, black, white, toMove: this.toMove() };
    if (!this.setup) position.moves = this.moves.map(([x, y]) => [x, y]);
    return position;
  }
}

/** Plays moves on a new board, checking that every move is legal and that no game is decided
 *  before the last move. Throws naming the first faulty move. */
export function replay(moves, size, rule, setup = null) {
  const board = new Board(size, rule, setup);
  moves.forEach((cell, i) => {
    if (board.outcome()) throw new Error(`move ${i + 1} (${formatXY(cell)}) follows the end of the game`);
    const why = board.refusal(cell);
    if (why) throw new Error(`move ${i + 1}: ${why}`);
    board.play(cell);
  });
  return board;
}

// Game records, one game each:
//   # comment lines start with '#', anywhere; blank lines are ignored
//   board 15 standard
//   7,7 8,7 8,8 6,6 9,9
// The header "board <size> [<rule>]" opens a record; the rule defaults to standard on 15x15
// and to freestyle otherwise. Then the moves as "x,y" (blanks beside the comma allowed) or as
// cell names "h8", separated by blanks or line ends. A record of a set-up position has a
// second header line right after the first, its stones and its side to move, before the moves
// played from it:
//   setup black 7,7 8,8 white 8,7 next white
// The other lines of a game studied with variations follow the moves, each a comment line
// "# variation" and its moves from the start (the set-up), so that readers that know no
// variations read the game's line alone:
//   # variation 7,7 8,7 6,6

/** The set-up line of a record: "setup black ... white ... next black|white". */
function setupLine({ black, white, toMove }) {
  const cells = (list) => list.map((cell) => ` ${formatXY(cell)}`).join("");
  return `setup black${cells(black)} white${cells(white)} next ${colourName(toMove)}`;
}

/** The record of a game as text: comment lines, the header (and set-up), then the moves ten
 *  a line, then a line for each variation. */
export function formatRecord({ size, rule, moves, setup = null, comments = [], variations = [] }) {
  const lines = comments.map((c) => (c ? `# ${c}` : "#"));
  lines.push(`board ${size} ${rule}`);
  if (setup) lines.push(setupLine(setup));
  for (let i = 0; i < moves.length; i += 10) lines.push(moves.slice(i, i + 10).map(formatXY).join(" "));
  for (const variation of variations) lines.push(["# variation", ...variation.map(formatXY)].join(" "));
  return lines.join("\n") + "\n";
}

/** A variation line of a record: "# variation" (any case) at the start of the line. */
const VARIATION = /^\s*#\s*variation(?:\s|$)/i;

/** A cell word of a record on the board of `record`, checked against the cells already named;
 *  throws naming the fault. */
function recordCell(word, record, where, taken) {
  const cell = parseRecordCell(word);
  if (cell === null) throw new Error(`${where}: ${quoted(word)} is not a move (x,y or a cell name such as h8)`);
  if (cell[0] >= record.size || cell[1] >= record.size)
    throw new Error(`${where}: ${word} is off the ${record.size}x${record.size} board`);
  if (taken.has(String(cell))) throw new Error(`${where}: ${word} is played twice`);
  taken.add(String(cell));
  return cell;
}

/** The set-up of the words of a "setup" line (its first word left out). */
function readSetup(words, record, where, taken) {
  const setup = { black: [], white: [], toMove: null };
  const form = `${where}: the set-up is 'setup black <cells> white <cells> next black|white'`;
  if (words[0]?.toLowerCase() !== "black") throw new Error(form);
  let list = setup.black;
  for (let i = 1; i < words.length; i++) {
    const word = words[i].toLowerCase();
    if (word === "white" && list === setup.black) {
      list = setup.white;
    } else if (word === "next" && list === setup.white) {
      const side = (words[i + 1] || "").toLowerCase();
      if (i + 2 !== words.length || (side !== "black" && side !== "white")) throw new Error(form);
      setup.toMove = side === "black" ? BLACK : WHITE;
      break;
    } else {
      list.push(recordCell(words[i], record, where, taken));
    }
  }
  if (setup.toMove === null) throw new Error(form);
  return setup;
}

/** Every record of a text as {size, rule, setup (null or {black, white, toMove}), moves,
 *  variations (lists of moves from the start, as written)}. Throws an Error naming the line
 *  of the first fault. */
export function parseRecords(text) {
  const records = [];
  let current = null;
  let taken = null;
  text.split(/\r\n|\n|\r/).forEach((raw, index) => {
    const where = `line ${index + 1}`;
    if (VARIATION.test(raw)) {
      if (current === null) throw new Error(`${where}: a variation before any 'board' header`);
      // Its own cells, apart from the game's moves: a variation leaves the game somewhere.
      const own = new Set();
      const words = raw.replace(VARIATION, "").split("#")[0].replace(/\s*,\s*/g, ",").trim().split(/\s+/).filter((w) => w !== "");
      current.variations.push(words.map((word) => recordCell(word, current, where, own)));
      return;
    }
    const words = raw.split("#")[0].replace(/\s*,\s*/g, ",").trim().split(/\s+/).filter((w) => w !== "");
    if (words.length === 0) return;
    if (words[0].toLowerCase() === "board") {
      if ((words.length !== 2 && words.length !== 3) || !/^\d+$/.test(words[1]))
        throw new Error(`${where}: the header is 'board <size> [freestyle|standard]'`);
      const size = Number(words[1]);
      if (size < 5 || size > MAX_SIZE) throw new Error(`${where}: board size ${size} is outside 5..${MAX_SIZE}`);
      const rule = words.length === 3 ? words[2].toLowerCase() : defaultRule(size);
      if (rule !== FREESTYLE && rule !== STANDARD)
        throw new Error(`${where}: unknown rule ${quoted(words[2])} (freestyle or standard)`);
      current = { size, rule, setup: null, moves: [], variations: [] };
      taken = new Set();
      records.push(current);
      return;
    }
    if (current === null) throw new Error(`${where}: moves before any 'board' header`);
    if (words[0].toLowerCase() === "setup") {
      if (current.setup || current.moves.length)
        throw new Error(`${where}: a set-up comes once, right after its 'board' header`);
      current.setup = readSetup(words.slice(1), current, where, taken);
      return;
    }
    for (const word of words) current.moves.push(recordCell(word, current, where, taken));
  });
  return records;
}
