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
// cell names "h8", separated by blanks or line ends.

/** The record of a game as text: comment lines, the header, then the moves ten a line. */
export function formatRecord({ size, rule, moves, comments = [] }) {
  const lines = comments.map((c) => (c ? `# ${c}` : "#"));
  lines.push(`board ${size} ${rule}`);
  for (let i = 0; i < moves.length; i += 10) lines.push(moves.slice(i, i + 10).map(formatXY).join(" "));
  return lines.join("\n") + "\n";
}

/** Every record of a text as {size, rule, moves}. Throws an Error naming the line of the first
 *  fault. */
export function parseRecords(text) {
  const records = [];
  let current = null;
  text.split(/\r\n|\n|\r/).forEach((raw, index) => {
    const where = `line ${index + 1}`;
    const words = raw.split("#")[0].replace(/\s*,\s*/g, ",").trim().split(/\s+/).filter((w) => w !== "");
    if (words.length === 0) return;
    if (words[0].toLowerCase() === "board") {
      if ((words.length !== 2 && words.length !== 3) || !/^\d+$/.test(words[1]))
        throw new Error(`${where}: the header is 'board <size> [freestyle|standard]'`);
      const size = Number(words[1]);
      if (size < 5 || size > MAX_SIZE) throw new Error(`${where}: board size ${size} is outside 5..${MAX_SIZE}`);
      const rule = words.length === 3 ? words[2].toLowerCase() : defaultRule(size);
      if (rule !== FREESTYLE && rule !== STANDARD)
        throw new Error(`${where}: unknown rule '${words[2]}' (freestyle or standard)`);
      current = { size, rule, moves: [] };
      records.push(current);
      return;
    }
    if (current === null) throw new Error(`${where}: moves before any 'board' header`);
    for (const word of words) {
      const cell = parseRecordCell(word);
      if (cell === null) throw new Error(`${where}: '${word}' is not a move (x,y or a cell name such as h8)`);
      if (cell[0] >= current.size || cell[1] >= current.size)
        throw new Error(`${where}: ${word} is off the ${current.size}x${current.size} board`);
      if (current.moves.some(([x, y]) => x === cell[0] && y === cell[1]))
        throw new Error(`${where}: ${word} is played twice`);
      current.moves.push(cell);
    }
  });
  return records;
}
