// The game and its navigation: a tree of moves from a starting position (the empty board or a
// set-up), every variation kept. The line is the path through the tree that the page follows
// (each position's chosen continuation, to where it stops), with the place on it that the
// board shows and the values that searches gave its positions. Playing at an earlier place a
// move other than the line's next starts a new variation there; the old continuation stays in
// the tree, one step brings it back, and any variation can be chosen again.
import { BLACK, WHITE, defaultRule, replay } from "./game.js";

const sameCell = (a, b) => !!a && !!b && a[0] === b[0] && a[1] === b[1];

/** A position of the tree: the move that led there (null at the start), its value, its
 *  continuations and the one the line follows (-1: the line stops here). */
function node(cell, value = null) {
  return { cell: cell && [cell[0], cell[1]], value, children: [], next: -1 };
}

/** A plain copy of a tree for keeping, every cell and value taken through `map`. */
function copyTree(tree, map = (cell) => cell) {
  const value = tree.value && { ...tree.value, pv: tree.value.pv && tree.value.pv.map(map) };
  return { cell: tree.cell && map(tree.cell), value, best: tree.best ? map(tree.best) : null, next: tree.next,
    children: tree.children.map((c) => copyTree(c, map)) };
}

export class Line {
  /** setup: null, or {black: [[x, y]...], white: [...], toMove}. Throws when moves are not a
   *  legal game from the start. */
  constructor(size, setup = null, moves = [], place = moves.length, values = []) {
    this.size = size;
    this.rule = defaultRule(size);
    this.setup = setup;
    replay(moves, size, this.rule, setup);
    // values: the value of the position after n moves, from Black's view, as
    // {value, movesToEnd, depth, pv}; null where no search looked. pv: the search's best line
    // from that position, when it gave one.
    this.root = node(null, values[0] || null);
    let at = this.root;
    moves.forEach((cell, i) => {
      const child = node(cell, values[i + 1] || null);
      at.children.push(child);
      at.next = 0;
      at = child;
    });
    this.follow();
    this.place = Math.max(0, Math.min(place, moves.length));
    this.dropped = null;  // {from, index}: the continuation the last new variation replaced
  }

  /** The line from the tree: path[n] the position after n moves, moves and values along it. */
  follow() {
    const path = [this.root];
    for (let at = this.root; at.next >= 0 && at.children[at.next];) {
      at = at.children[at.next];
      path.push(at);
    }
    this.path = path;
    this.moves = path.slice(1).map((n) => n.cell);
    this.values = path.map((n) => n.value);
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
   *  follows the variation of that move (a new one when there is none) and returns the number
   *  of moves of the old continuation, which stays in the tree. */
  play(cell) {
    const at = this.path[this.place];
    const next = this.moves[this.place];
    if (sameCell(next, cell)) {
      this.place++;
      return 0;
    }
    let index = at.children.findIndex((child) => sameCell(child.cell, cell));
    if (index < 0) {
      this.board().play(cell);  // throws for a refused cell
      at.children.push(node(cell));
      index = at.children.length - 1;
    }
    const kept = this.moves.length - this.place;
    this.dropped = kept > 0 ? { from: this.place, index: at.next } : null;
    at.next = index;
    this.follow();
    this.place++;
    return kept;
  }

  /** The other continuations of the position after n moves: [{index, cell, length}], the
   *  length in moves along each one's own line. */
  variations(n) {
    const at = this.path[n];
    if (!at) return [];
    return at.children.map((child, index) => {
      let length = 1;
      for (let c = child; c.next >= 0 && c.children[c.next]; c = c.children[c.next]) length++;
      return { index, cell: child.cell, length };
    }).filter(({ index }) => index !== at.next);
  }

  /** Follows continuation `index` of the position after n moves, and shows its first move. */
  choose(n, index) {
    const at = this.path[n];
    if (!at || !at.children[index]) return false;
    const kept = this.moves.length - n;
    this.dropped = kept > 0 && at.next !== index ? { from: n, index: at.next } : null;
    at.next = index;
    this.follow();
    this.place = n + 1;
    return true;
  }

  /** Brings back the continuation that the last new variation replaced, and shows its first
   *  move. */
  restore() {
    const { from, index } = this.dropped;
    this.choose(from, index);
  }

  /** Lifts the last n moves of the line up to the shown place for good, with the variations
   *  that start after them; the line stops there. */
  takeBack(n) {
    const from = Math.max(0, this.place - n);
    const at = this.path[from];
    if (at.next >= 0) at.children.splice(at.next, 1);
    at.next = -1;
    this.follow();
    this.place = from;
    this.dropped = null;
  }

  /** Keeps a search's value of the position after n moves, given for `side`, with its depth
   *  and its best line from that position (pv, when known). */
  setValue(n, side, { value, movesToEnd, depth }, pv = null) {
    if (n > this.moves.length) return;
    const sign = side === BLACK ? 1 : -1;
    this.path[n].value = { value: sign * value, movesToEnd: sign * movesToEnd, depth: depth || 0, pv };
    this.values[n] = this.path[n].value;
  }

  /** Keeps the engine's move from the position after n moves (a game review's search). */
  setBest(n, cell) {
    if (n <= this.moves.length) this.path[n].best = [cell[0], cell[1]];
  }

  /** Whether a game review searched the position after n moves. */
  reviewed(n) {
    const at = this.path[n];
    return !!(at && at.best && at.value);
  }

  /** The kept value of the position after n moves as a report for its side to move, or null. */
  keptReport(n) {
    const kept = this.values[n];
    if (!kept) return null;
    const side = this.colourOf(n);
    const sign = side === BLACK ? 1 : -1;
    return { side, value: sign * kept.value, movesToEnd: sign * kept.movesToEnd, depth: kept.depth, pv: kept.pv || [] };
  }

  /** The same tree with every cell taken through `map` ([x, y] -> [x, y], a symmetry of the
   *  board), its line, place and values kept. */
  mapped(map) {
    const setup = this.setup && { black: this.setup.black.map(map), white: this.setup.white.map(map), toMove: this.setup.toMove };
    return Line.fromJSON({ size: this.size, setup, place: this.place, tree: copyTree(this.root, map) });
  }

  /** Every other line of the tree, as a record keeps it: the moves from the start to each
   *  position where a variation ends, in the order of a walk that takes each position's
   *  chosen continuation first (the line's own end left out). Line.withVariations rebuilds
   *  the same tree from them. */
  variationPaths() {
    const paths = [];
    const walk = (at, moves, onLine) => {
      if (at.children.length === 0 && !onLine) paths.push(moves);
      const order = at.children.map((_, i) => i);
      if (at.next >= 0) order.unshift(...order.splice(at.next, 1));
      for (const i of order) walk(at.children[i], [...moves, at.children[i].cell], onLine && i === at.next);
    };
    walk(this.root, [], true);
    return paths;
  }

  /** The line of `moves` with the other lines `variations` (each its moves from the start) in
   *  its tree: each position's first continuation is chosen, the line's own ones along it,
   *  and the line stops where its moves end. Throws when a move is not legal where it
   *  stands. */
  static withVariations(size, setup, moves, variations) {
    const line = new Line(size, setup, moves);
    for (const variation of variations) {
      replay(variation, size, line.rule, setup);
      let at = line.root;
      for (const cell of variation) {
        let index = at.children.findIndex((child) => sameCell(child.cell, cell));
        if (index < 0) {
          at.children.push(node(cell));
          index = at.children.length - 1;
        }
        if (at.next < 0 && at !== line.path[line.path.length - 1]) at.next = index;
        at = at.children[index];
      }
    }
    line.follow();
    line.place = line.moves.length;
    return line;
  }

  /** A plain object for keeping; Line.fromJSON rebuilds the line from it. The line's moves
   *  and values are kept beside the tree, as older pages kept them. */
  toJSON() {
    return { size: this.size, setup: this.setup, moves: this.moves, place: this.place, values: this.values, tree: copyTree(this.root) };
  }

  /** A line from what toJSON gave (or an older page's {size, setup, moves, place, values});
   *  throws when a move of the tree is not legal where it stands. */
  static fromJSON({ size, setup, moves, place, values, tree }) {
    if (!tree) return new Line(size, setup || null, moves || [], place ?? (moves || []).length, values || []);
    const line = new Line(size, setup || null);
    const rebuild = (kept, made, path) => {
      made.value = kept.value || null;
      if (Array.isArray(kept.best) && kept.best.length === 2) made.best = [kept.best[0], kept.best[1]];
      for (const child of kept.children || []) {
        const moves = [...path, child.cell];
        replay(moves, size, line.rule, line.setup);
        const copy = node(child.cell);
        made.children.push(copy);
        rebuild(child, copy, moves);
      }
      const next = Number.isInteger(kept.next) ? kept.next : -1;
      made.next = next >= 0 && next < made.children.length ? next : -1;
    };
    rebuild(tree, line.root, []);
    line.follow();
    line.place = Math.max(0, Math.min(place ?? line.moves.length, line.moves.length));
    return line;
  }
}

/** A new set-up from the stones of a board (every stone kept, its order forgotten). */
export function setupOf(board) {
  const { black, white, toMove } = board.position();
  return { black, white, toMove };
}
