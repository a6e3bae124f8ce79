// The analysis panel: a search report in words for people (the value for the side to move,
// depth, nodes, nodes per second, time) and the best line as text, which shows its moves as
// numbered stones on the board while the pointer rests on it or after a tap. The line on the
// board follows every new report, also while the pointer rests on the text.
import { BLACK, cellName } from "./game.js";

function plural(n, word) {
  return `${n} ${word}${n === 1 ? "" : "s"}`;
}

export function sideName(side) {
  return side === BLACK ? "Black" : "White";
}

/** The value of a report in words, for its side to move: "Black wins in 7 moves", "White is
 *  ahead (+66)". Values are the engine's: positive is good for the side to move. */
export function valueWords({ side, value, movesToEnd, forced, depth }) {
  const name = sideName(side);
  if (forced && !depth && !movesToEnd && !value) return `${name}'s move was forced`;
  const otherName = sideName(3 - side);
  if (movesToEnd > 0) return `${name} wins in ${plural(movesToEnd, "move")}`;
  if (movesToEnd < 0) return `${name} loses in ${plural(-movesToEnd, "move")}`;
  if (Math.abs(value) < 20) return `Even (${value > 0 ? "+" : ""}${value} for ${name})`;
  return `${value > 0 ? name : otherName} is ahead (+${Math.abs(value)} for ${value > 0 ? name : otherName})`;
}

/** Depth, nodes, rate and time of a report; a report kept from an earlier search has its
 *  depth only. */
export function searchFigures(report) {
  if (report.nodes === undefined) return report.depth ? `depth ${report.depth} · from an earlier search` : "from an earlier search";
  if (report.forced && !report.depth) return "answered at once, without a search";
  return `depth ${report.depth} · ${report.nodes.toLocaleString("en")} nodes · ` +
    `${report.nps.toLocaleString("en")} nodes/s · ${(report.ms / 1000).toFixed(2)} s`;
}

/** A running search's progress: the iteration, the root move being searched, time, nodes and
 *  rate (the line is cut at its end where the panel is narrow). */
export function progressWords(progress) {
  return `searching depth ${progress.depth}${progress.move ? ` at ${cellName(progress.move)}` : ""} · ` +
    `${(progress.ms / 1000).toFixed(1)} s · ${progress.nodes.toLocaleString("en")} nodes · ` +
    `${progress.nps.toLocaleString("en")} nodes/s`;
}

export class AnalysisPanel {
  /** Fills the elements of `root` (#analysis); onLine(line or null) shows the best line on
   *  the board or clears it. */
  constructor(root, onLine) {
    this.root = root;
    this.value = root.querySelector("#value");
    this.figures = root.querySelector("#figures");
    this.line = root.querySelector("#best-line");
    this.onLine = onLine;
    this.progressLine = document.createElement("p");
    this.progressLine.id = "progress";
    this.progressLine.className = "figures progress";
    this.progressLine.setAttribute("aria-hidden", "true");
    this.figures.after(this.progressLine);
    this.report = null;
    this.pinned = false;
    this.hovered = false;  // the pointer rests on the line, or the keyboard's focus is on it
    const show = () => { this.hovered = true; this.onLine(this.boardLine()); };
    const hide = () => { this.hovered = false; if (!this.pinned) this.onLine(null); };
    this.line.addEventListener("mouseenter", show);
    this.line.addEventListener("focus", show);
    this.line.addEventListener("mouseleave", hide);
    this.line.addEventListener("blur", hide);
    this.line.addEventListener("click", () => {
      this.pinned = !this.pinned;
      this.line.setAttribute("aria-pressed", String(this.pinned));
      this.onLine(this.pinned || this.hovered ? this.boardLine() : null);
    });
  }

  /** Shows a running search's progress under the report (null: none), in a line of its own
   *  (one line always, so that nothing below it moves) that changes several times a second,
   *  so kept from assistive technology. */
  progress(progress) {
    this.progressLine.textContent = progress ? progressWords(progress) : "";
  }

  /** The line as the board draws it: its cells from the colour that plays the first. */
  boardLine() {
    const report = this.report;
    const cells = report && report.pv;
    return cells && cells.length ? { cells, first: report.lineFirst || report.side } : null;
  }

  /** Shows a report (null clears the panel); `who` says whose search it was ("Analysis",
   *  "Vireo (White)", "Hint"). A report may name its line's first colour (lineFirst) when the
   *  line starts after the move it was for; `words` replaces its value in words. */
  show(report, who = "", words = null) {
    this.report = report;
    this.root.dataset.depth = report ? String(report.depth) : "";
    if (!report) {
      this.value.textContent = "";
      this.figures.textContent = "";
      this.line.textContent = "";
      this.line.hidden = true;
      this.pinned = false;
      this.line.setAttribute("aria-pressed", "false");
      this.onLine(null);
      return;
    }
    this.value.textContent = `${who ? `${who}: ` : ""}${words || valueWords(report)}`;
    this.figures.textContent = searchFigures(report);
    const pv = report.pv || [];
    this.line.hidden = pv.length === 0;
    this.line.textContent = pv.length ? `Best line: ${pv.map(cellName).join(" ")}` : "";
    if (pv.length === 0) {
      this.pinned = false;
      this.line.setAttribute("aria-pressed", "false");
    }
    // The numbered stones follow the text, report after report.
    if (this.pinned || this.hovered) this.onLine(this.boardLine());
  }
}
