// The board on the page: an SVG drawing that scales crisply to any size, with the coordinates
// in the margins (columns a.. along the top and bottom, rows 1.. down both sides, as vireo-play
// shows them), star points, the last move marked and a winning line highlighted. Over the
// stones it can show a line of moves as numbered stones, a hinted cell, the threats of both
// sides (fours and live threes; closed threes only when asked) and, for a finger, the cell a
// first tap chose. The coordinates sit in the margins, clear of the stones on the edge lines.
// Cells are played by click or tap (a tap chooses, a second tap on the same cell plays), or
// from the keyboard: the arrow keys move a cursor, Enter or Space plays its cell.
import { EMPTY, BLACK, LETTERS, cellName } from "./game.js";
import { svgElement } from "./svg.js";

const MARGIN = 1.25;  // room for the coordinates beside the stones on the edge lines, in cell widths
const LABEL_GAP = 0.86;  // from an edge line to the middle of its coordinates

/** The star points: the centre (the engine's first move) and the crossings of the fourth
 *  lines from the edges. */
function starPoints(size) {
  const far = size - 4;
  return [[3, 3], [far, 3], [3, far], [far, far], [size >> 1, size >> 1]];
}

export class BoardView {
  /** Draws into the <svg> element `svg`; onPlay([x, y]) is called for a chosen cell. */
  constructor(svg, onPlay) {
    this.svg = svg;
    this.onPlay = onPlay;
    this.size = 0;
    this.cursor = null;
    this.preview = null;   // the cell a first tap chose
    this.touch = false;    // whether the last press was a finger's
    this.overlay = {};
    svg.addEventListener("pointerdown", (event) => { this.touch = event.pointerType === "touch"; });
    svg.addEventListener("click", (event) => {
      const target = event.target.closest("[data-cell]");
      if (!target) return;
      const cell = target.dataset.cell.split(",").map(Number);
      this.cursor = cell;
      if (this.touch && !(this.preview && this.preview[0] === cell[0] && this.preview[1] === cell[1])
          && this.board && this.board.at(cell) === EMPTY) {
        this.preview = cell;  // a finger hides the cell it taps: a second tap confirms
        this.drawMarks();
        return;
      }
      this.preview = null;
      this.onPlay(cell);
    });
    svg.addEventListener("keydown", (event) => this.key(event));
  }

  key(event) {
    const steps = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
    const half = this.size >> 1;
    if (event.key in steps) {
      const [dx, dy] = steps[event.key];
      const [x, y] = this.cursor || [half, half];
      this.cursor = [Math.min(this.size - 1, Math.max(0, x + dx)), Math.min(this.size - 1, Math.max(0, y + dy))];
      this.drawCursor();
    } else if (event.key === "Enter" || event.key === " ") {
      this.onPlay(this.cursor || [half, half]);
    } else {
      return;
    }
    event.preventDefault();
    event.stopPropagation();
  }

  /** The lines, star points, coordinates and click targets of a board of `size`; drawn again
   *  only when the size changes. */
  layout(size) {
    if (size === this.size) return;
    this.size = size;
    this.cursor = null;
    const svg = this.svg;
    svg.replaceChildren();
    const span = size - 1 + 2 * MARGIN;
    svg.setAttribute("viewBox", `${-MARGIN} ${-MARGIN} ${span} ${span}`);
    svgElement("rect", { class: "wood", x: -MARGIN, y: -MARGIN, width: span, height: span, rx: 0.2 }, svg);
    const grid = svgElement("g", { class: "grid" }, svg);
    for (let i = 0; i < size; i++) {
      svgElement("line", { x1: 0, y1: i, x2: size - 1, y2: i }, grid);
      svgElement("line", { x1: i, y1: 0, x2: i, y2: size - 1 }, grid);
    }
    for (const [x, y] of starPoints(size)) svgElement("circle", { class: "star", cx: x, cy: y, r: 0.1 }, grid);
    const labels = svgElement("g", { class: "labels", "aria-hidden": "true" }, svg);
    const edge = LABEL_GAP;
    for (let i = 0; i < size; i++) {
      for (const y of [-edge, size - 1 + edge]) svgElement("text", { x: i, y }, labels).textContent = LETTERS[i];
      for (const x of [-edge, size - 1 + edge]) svgElement("text", { x, y: i }, labels).textContent = String(i + 1);
    }
    this.stones = svgElement("g", { class: "stones" }, svg);
    this.marks = svgElement("g", { class: "marks" }, svg);
    this.over = svgElement("g", { class: "overlay" }, svg);
    this.cursorMark = svgElement("rect", { class: "cursor", width: 0.9, height: 0.9, rx: 0.15, visibility: "hidden" }, svg);
    const targets = svgElement("g", { class: "targets" }, svg);
    for (let y = 0; y < size; y++)
      for (let x = 0; x < size; x++)
        svgElement("rect", { x: x - 0.5, y: y - 0.5, width: 1, height: 1, "data-cell": `${x},${y}` }, targets);
  }

  /** The stones of `board`, its last move marked and `five` (a list of cells or null)
   *  highlighted; numbers: the moves' numbers written on their stones (a set-up's stones
   *  have none). */
  draw(board, five, numbers = false) {
    this.layout(board.size);
    this.board = board;
    this.five = five;
    const stones = board.stones();
    const key = `${board.size}:${board.toMove()}:${stones.join(";")}`;
    if (key !== this.drawn) this.preview = null;  // a tap chose a cell of another position
    this.drawn = key;
    this.stones.replaceChildren();
    for (const [x, y, colour] of stones)
      svgElement("circle", { cx: x, cy: y, r: 0.45, class: colour === BLACK ? "black" : "white" }, this.stones);
    this.numbers = numbers;
    if (numbers) {
      const last = board.moves.length;
      board.moves.forEach(([x, y], i) => {
        const colour = board.at([x, y]) === BLACK ? "black" : "white";
        const text = svgElement("text", { x, y, class: `number ${colour}${i + 1 === last ? " newest" : ""}` }, this.stones);
        text.textContent = String(i + 1);
      });
    }
    this.drawMarks();
    this.drawCursor();
  }

  /** What is drawn over the stones: {line: {cells, first} numbered stones from the colour
   *  `first`, hint: a cell, threats: the threats as threats.js sorts them, closed: whether
   *  closed threes are drawn too, candidates: [{cell, label}] the best moves with their
   *  values, best first (hidden while a line is drawn)}; a field left out is cleared. */
  show(overlay) {
    this.overlay = overlay;
    if (this.board) this.drawMarks();
  }

  drawMarks() {
    const board = this.board;
    this.marks.replaceChildren();
    this.over.replaceChildren();
    if (this.five) {
      const ends = [...this.five].sort((a, b) => a[0] - b[0] || a[1] - b[1]);
      const [first, last] = [ends[0], ends[ends.length - 1]];
      svgElement("line", { class: "five", x1: first[0], y1: first[1], x2: last[0], y2: last[1] }, this.marks);
      for (const [x, y] of this.five) svgElement("circle", { class: "five-ring", cx: x, cy: y, r: 0.47 }, this.marks);
    }
    if (board.moves.length > 0 && !this.numbers) {  // numbered, the newest is drawn in the accent
      const [x, y] = board.moves[board.moves.length - 1];
      svgElement("circle", { class: "last", cx: x, cy: y, r: 0.14 }, this.marks);
    }
    const { line, hint, threats, closed, candidates } = this.overlay;
    if (threats) this.drawThreats(threats, closed);
    if (candidates && !line) {
      candidates.forEach(({ cell: [x, y], label }, i) => {
        const group = svgElement("g", { class: `candidate${i === 0 ? " first" : ""}`, "data-cell": `${x},${y}` }, this.over);
        svgElement("circle", { cx: x, cy: y, r: 0.44 }, group);
        svgElement("text", { x, y }, group).textContent = label;
      });
    }
    if (hint) svgElement("circle", { class: "hint", cx: hint[0], cy: hint[1], r: 0.4 }, this.over);
    if (line) {
      let colour = line.first;
      line.cells.forEach(([x, y], i) => {
        const group = svgElement("g", { class: `numbered ${colour === BLACK ? "black" : "white"}`, "data-cell": `${x},${y}` }, this.over);
        svgElement("circle", { cx: x, cy: y, r: 0.45 }, group);
        svgElement("text", { x, y }, group).textContent = String(i + 1);
        colour = 3 - colour;
      });
    }
    if (this.preview) {
      const [x, y] = this.preview;
      svgElement("circle", { class: `preview ${board.toMove() === BLACK ? "black" : "white"}`, cx: x, cy: y, r: 0.45 }, this.over);
    }
  }

  /** Fours and live threes of both sides, in the owner's colour: their stones ringed (a
   *  four's thickly), the cells that complete them dotted, the cells that answer them
   *  crossed; a cell where one stone makes two fours in a square; closed threes, when asked,
   *  with dashed rings and their completing cells as hollow dots. */
  drawThreats(threats, closed) {
    for (const owner of ["black", "white"]) {
      const side = threats[owner];
      const kinds = [["four", side.fours], ["three", side.live]];
      if (closed) kinds.push(["closed", side.closed]);
      for (const [kind, list] of kinds) {
        for (const threat of list) {
          const group = svgElement("g", { class: `threat ${kind} ${owner}` }, this.over);
          for (const [x, y] of threat.stones) svgElement("circle", { class: "ring", cx: x, cy: y, r: 0.48 }, group);
          for (const [x, y] of threat.complete) svgElement("circle", { class: "complete", cx: x, cy: y, r: 0.16 }, group);
          if (kind === "closed") continue;
          for (const [x, y] of threat.answer)
            svgElement("path", { class: "answer", d: `M${x - 0.2} ${y - 0.2}L${x + 0.2} ${y + 0.2}M${x + 0.2} ${y - 0.2}L${x - 0.2} ${y + 0.2}` }, group);
        }
      }
      if (side.doubleFours.length) {
        const group = svgElement("g", { class: `threat double-four ${owner}` }, this.over);
        for (const [x, y] of side.doubleFours)
          svgElement("rect", { class: "square", x: x - 0.22, y: y - 0.22, width: 0.44, height: 0.44 }, group);
      }
    }
  }

  drawCursor() {
    const mark = this.cursorMark;
    if (!this.cursor) {
      mark.setAttribute("visibility", "hidden");
      return;
    }
    const [x, y] = this.cursor;
    mark.setAttribute("x", x - 0.45);
    mark.setAttribute("y", y - 0.45);
    mark.setAttribute("visibility", "visible");
    const colour = this.board ? this.board.at(this.cursor) : EMPTY;
    const stone = colour === EMPTY ? ", empty" : `, ${colour === BLACK ? "black" : "white"} stone`;
    this.svg.setAttribute("aria-label", `Board, cursor on ${cellName(this.cursor)}${stone}`);
  }
}
