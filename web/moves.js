// The move list beside the board: the line's moves two to a row (each colour in its column),
// each with its mark from a game review, and after a move the other variations from the
// position before it, each a button that follows it. The page's wiring answers the buttons
// (data-move: go to that move; data-branch "n:index": follow that variation).
import { cellName, colourName, formatXY } from "./game.js";
import { SYMBOLS } from "./review.js";

/** Draws the moves of `line` (a Line) into the list element `list`; marks[i]: the review's
 *  {mark, best} of move i + 1, or null; setup: a set-up is being made (no moves listed). The
 *  shown move stays in view. */
export function drawMoves(list, line, marks, setup) {
  const count = setup ? 0 : line.moves.length;
  const items = [];
  const variations = (n) => {
    const others = setup ? [] : line.variations(n);
    if (others.length === 0) return;
    const item = document.createElement("li");
    item.className = "variations";
    item.append(`${n + 1}… `);
    for (const { index, cell, length } of others) {
      const button = document.createElement("button");
      button.type = "button";
      button.dataset.branch = `${n}:${index}`;
      button.textContent = `${cellName(cell)} (${length})`;
      button.setAttribute("aria-label",
        `Variation at move ${n + 1}: ${colourName(line.colourOf(n))} ${cellName(cell)}, ${length} move${length === 1 ? "" : "s"}`);
      item.appendChild(button);
    }
    items.push(item);
  };
  for (let i = 0; i < count; i++) {
    variations(i);
    const cell = line.moves[i];
    const item = document.createElement("li");
    const button = document.createElement("button");
    button.type = "button";
    button.dataset.move = String(i + 1);
    const colour = colourName(line.colourOf(i));
    item.className = colour;
    item.style.gridColumn = String((i % 2) + 1);
    button.textContent = `${i + 1}. ${cellName(cell)} (${formatXY(cell)})`;
    const mark = marks[i];
    if (mark) {
      item.dataset.mark = mark.mark;
      button.textContent += SYMBOLS[mark.mark];
      const bad = mark.mark === "inaccuracy" || mark.mark === "mistake" || mark.mark === "blunder";
      if (bad) {
        const best = document.createElement("span");
        best.className = "best-move";
        best.textContent = ` best ${cellName(mark.best)}`;
        button.appendChild(best);
      }
      button.setAttribute("aria-label", `Move ${i + 1}, ${colour} ${cellName(cell)}, ${mark.mark}` +
        (bad ? `; best was ${cellName(mark.best)}` : ""));
    } else {
      button.setAttribute("aria-label", `Move ${i + 1}, ${colour} ${cellName(cell)}`);
    }
    if (i + 1 === line.place) item.setAttribute("aria-current", "step");
    if (i + 1 > line.place) item.classList.add("ahead");
    item.appendChild(button);
    items.push(item);
  }
  if (!setup) variations(count);
  list.replaceChildren(...items);
  shownMoveInView(list, line.place);
}

/** The shown move (after `place` moves; the first entry at the start) stays in view,
 *  scrolling the list only. */
export function shownMoveInView(list, place) {
  const current = list.querySelector('[aria-current="step"]') || (place === 0 && list.firstElementChild);
  if (current) {
    const box = list.getBoundingClientRect();
    const item = current.getBoundingClientRect();
    if (item.top < box.top) list.scrollTop -= box.top - item.top;
    else if (item.bottom > box.bottom) list.scrollTop += item.bottom - box.bottom;
  }
}
