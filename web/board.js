// The board on the page: an SVG drawing that scales crisply to any size, with the coordinates
// in the margins (columns a.. along the top and bottom, rows 1.. down both sides, as vireo-play
// shows them), the last move marked and a winning line highlighted. Cells are played by click
// or tap, or from the keyboard: the arrow keys move a cursor, Enter or Space plays its cell.
import { EMPTY, BLACK, LETTERS, cellName } from "./game.js";

const SVG = "http://www.w3.org/2000/svg";
const MARGIN = 1.1;  // room for the coordinates, in cell widths

function element(name, attributes, parent) {
  const node = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
  if (parent) parent.appendChild(node);
  return node;
}

export class BoardView {
  /** Draws into the <svg> element `svg`; onPlay([x, y]) is called for a chosen cell. */
  constructor(svg, onPlay) {
    this.svg = svg;
    this.onPlay = onPlay;
    this.size = 0;
    this.cursor = null;
    svg.addEventListener("click", (event) => {
      const cell = event.target.closest("[data-cell]");
      if (!cell) return;
      const [x, y] = cell.dataset.cell.split(",").map(Number);
      this.cursor = [x, y];
      this.onPlay([x, y]);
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
  }

  /** The lines, coordinates and click targets of a board of `size`; drawn again only when the
   *  size changes. */
  layout(size) {
    if (size === this.size) return;
    this.size = size;
    this.cursor = null;
    const svg = this.svg;
    svg.replaceChildren();
    const span = size - 1 + 2 * MARGIN;
    svg.setAttribute("viewBox", `${-MARGIN} ${-MARGIN} ${span} ${span}`);
    element("rect", { class: "wood", x: -MARGIN / 2, y: -MARGIN / 2, width: size - 1 + MARGIN, height: size - 1 + MARGIN, rx: 0.2 }, svg);
    const grid = element("g", { class: "grid" }, svg);
    for (let i = 0; i < size; i++) {
      element("line", { x1: 0, y1: i, x2: size - 1, y2: i }, grid);
      element("line", { x1: i, y1: 0, x2: i, y2: size - 1 }, grid);
    }
    const labels = element("g", { class: "labels", "aria-hidden": "true" }, svg);
    const edge = MARGIN * 0.72;
    for (let i = 0; i < size; i++) {
      for (const y of [-edge, size - 1 + edge]) element("text", { x: i, y }, labels).textContent = LETTERS[i];
      for (const x of [-edge, size - 1 + edge]) element("text", { x, y: i }, labels).textContent = String(i + 1);
    }
    this.stones = element("g", { class: "stones" }, svg);
    this.marks = element("g", { class: "marks" }, svg);
    this.cursorMark = element("rect", { class: "cursor", width: 0.9, height: 0.9, rx: 0.15, visibility: "hidden" }, svg);
    const targets = element("g", { class: "targets" }, svg);
    for (let y = 0; y < size; y++)
      for (let x = 0; x < size; x++)
        element("rect", { x: x - 0.5, y: y - 0.5, width: 1, height: 1, "data-cell": `${x},${y}` }, targets);
  }

  /** The stones of `board`, its last move marked and `five` (a list of cells or null)
   *  highlighted. */
  draw(board, five) {
    this.layout(board.size);
    this.stones.replaceChildren();
    this.marks.replaceChildren();
    for (const [x, y] of board.moves) {
      const colour = board.at([x, y]);
      element("circle", { cx: x, cy: y, r: 0.44, class: colour === BLACK ? "black" : "white" }, this.stones);
    }
    if (five) {
      const ends = [...five].sort((a, b) => a[0] - b[0] || a[1] - b[1]);
      const [first, last] = [ends[0], ends[ends.length - 1]];
      element("line", { class: "five", x1: first[0], y1: first[1], x2: last[0], y2: last[1] }, this.marks);
      for (const [x, y] of five) element("circle", { class: "five-ring", cx: x, cy: y, r: 0.47 }, this.marks);
    }
    if (board.moves.length > 0) {
      const [x, y] = board.moves[board.moves.length - 1];
      element("circle", { class: "last", cx: x, cy: y, r: 0.14 }, this.marks);
    }
    this.board = board;
    this.drawCursor();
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
    const stone = this.board && this.board.at(this.cursor) !== EMPTY ? " (taken)" : "";
    this.svg.setAttribute("aria-label", `Board, cursor on ${cellName(this.cursor)}${stone}`);
  }
}
