// The game and its navigation: a line of moves from a starting position (the empty board or a
// set-up), the place on it that the board shows, and the values that searches gave the
// positions on it. Playing at an earlier place starts a new line; the old continuation is kept
// aside once, so that one step can bring it back.
import { BLACK, WHITE, defaultRule, replay } from "./game.js";

export class Line {
  /** setup: null, or {black: [[x, y]...], white: [...], toMove}. Throws when moves are not a
   *  legal game from the start. */
  constructor(size, setup = null, moves = [], place = moves.length, values = []) {
    this.size = size;
    this.rule = defaultRule(size);
    this.setup = setup;
    replay(moves, size, this.rule, setup);
    this.moves = moves.map(([x, y]) => [x, y]);
    this.place = Math.max(0, Math.min(place, moves.length));
    // values[n]: the value of the position after n moves, from Black's view, as
    // {value, movesToEnd, depth, pv}; null where no search looked. pv: the search's best line
    // from that position, when it gave one.
    this.values = Array.from({ length: moves.length + 1 }, (_, n) => values[n] || null);
    this.dropped = null;  // {moves, values, from}: the continuation the last new line replaced
  }

  /** The board at the shown place. */
  board() {
    return replay(this.moves.slice(0, this.place), this.size, this.rule, this.setup);
  }

  /** The shown position as records, links and position codes take it: the board size, the
   *  set-up and the moves up to the place. */
  shown() {
    return { size: this.size, setup: this.setup, moves: this.moves.slice(0, this.place) };
  }

  /** The colour of move n + 1 of the line (n from 0): the side rule, the set-up's side to
   *  move first, else Black's. */
  colourOf(n) {
    const first = this.setup ? this.setup.toMove : BLACK;
    return n % 2 === 0 ? first : (first === BLACK ? WHITE : BLACK);
  }

  atEnd() {
    return this.place === this.moves.length;
  }

  /** Goes to the place after n moves (clamped); returns whether it moved. */
  go(n) {
    const place = Math.max(0, Math.min(n, this.moves.length));
    if (place === this.place) return false;
    this.place = place;
    return true;
  }

  /** Plays cell at the shown place: the next move of the line goes forward; another move
   *  starts a new line and returns the number of moves of the old continuation kept aside. */
  play(cell) {
    const next = this.moves[this.place];
    if (next && next[0] === cell[0] && next[1] === cell[1]) {
      this.place++;
      return 0;
    }
    this.board().play(cell);  // throws for a refused cell
    const dropped = this.moves.length - this.place;
    if (dropped > 0) {
      this.dropped = { moves: this.moves.slice(this.place), values: this.values.slice(this.place + 1), from: this.place };
    }
    this.moves.length = this.place;
    this.values.length = this.place + 1;
    this.moves.push([cell[0], cell[1]]);
    this.values.push(null);
    this.place++;
    return dropped;
  }

  /** Brings back the continuation that the last new line replaced, and shows its first move. */
  restore() {
    const { moves, values, from } = this.dropped;
    this.moves.length = from;
    this.values.length = from + 1;
    this.moves.push(...moves);
    this.values.push(...values);
    this.place = from + 1;
    this.dropped = null;
  }

  /** Lifts the last n moves of the line up to the shown place for good. */
  takeBack(n) {
    this.place = Math.max(0, this.place - n);
    this.moves.length = this.place;
    this.values.length = this.place + 1;
    this.dropped = null;
  }

  /** Keeps a search's value of the position after n moves, given for `side`, with its depth
   *  and its best line from that position (pv, when known). */
  setValue(n, side, { value, movesToEnd, depth }, pv = null) {
    if (n > this.moves.length) return;
    const sign = side === BLACK ? 1 : -1;
    this.values[n] = { value: sign * value, movesToEnd: sign * movesToEnd, depth: depth || 0, pv };
  }

  /** The kept value of the position after n moves as a report for its side to move, or null. */
  keptReport(n) {
    const kept = this.values[n];
    if (!kept) return null;
    const side = this.colourOf(n);
    const sign = side === BLACK ? 1 : -1;
    return { side, value: sign * kept.value, movesToEnd: sign * kept.movesToEnd, depth: kept.depth, pv: kept.pv || [] };
  }

  /** The same line with every cell taken through `map` ([x, y] -> [x, y], a symmetry of the
   *  board), its place and values kept. */
  mapped(map) {
    const cells = (list) => list.map((cell) => map(cell));
    const setup = this.setup && { black: cells(this.setup.black), white: cells(this.setup.white), toMove: this.setup.toMove };
    const values = this.values.map((v) => v && { ...v, pv: v.pv && cells(v.pv) });
    return new Line(this.size, setup, cells(this.moves), this.place, values);
  }

  /** A plain object for keeping; Line.fromJSON rebuilds the line from it. */
  toJSON() {
    return { size: this.size, setup: this.setup, moves: this.moves, place: this.place, values: this.values };
  }

  static fromJSON({ size, setup, moves, place, values }) {
    return new Line(size, setup || null, moves || [], place ?? (moves || []).length, values || []);
  }
}

/** A new set-up from the stones of a board (every stone kept, its order forgotten). */
export function setupOf(board) {
  const { black, white, toMove } = board.position();
  return { black, white, toMove };
}
