// The evaluation chart: the value of each position of the line that a search looked at, from
// Black's view (up: good for Black), a point per position; clicking a point goes there.
// Decided values sit on the top or bottom edge.
import { svgElement } from "./svg.js";

const SCALE = 400;  // values beyond this many points are drawn on the edge

/** The height of a value in a chart `tall` pixels high, 0 at the top (Black wins) to `tall`
 *  (White wins). */
function height({ value, movesToEnd }, tall) {
  const share = movesToEnd ? Math.sign(movesToEnd) : Math.max(-1, Math.min(1, value / SCALE));
  return tall / 2 - share * (tall / 2 - 4);
}

export class Chart {
  /** Draws into the <svg> element `svg`; onGo(n) goes to the position after n moves. */
  constructor(svg, onGo) {
    this.svg = svg;
    svg.addEventListener("click", (event) => {
      const point = event.target.closest("[data-move]");
      if (point) onGo(Number(point.dataset.move));
    });
  }

  /** values[n] ({value, movesToEnd} from Black's view, or null) for n = 0..; place: the
   *  position shown. */
  draw(values, place) {
    const svg = this.svg;
    // Drawn in the chart's own pixels, so that its dots stay round at any width.
    const width = svg.clientWidth || 300;
    const tall = svg.clientHeight || 72;
    svg.setAttribute("viewBox", `0 0 ${width} ${tall}`);
    svg.replaceChildren();
    svgElement("line", { class: "axis", x1: 0, y1: tall / 2, x2: width, y2: tall / 2 }, svg);
    const last = Math.max(values.length - 1, 1);
    const x = (n) => 4 + (n / last) * (width - 8);
    svgElement("line", { class: "place", x1: x(place), y1: 0, x2: x(place), y2: tall }, svg);
    const points = values.map((v, n) => (v ? [n, x(n), height(v, tall)] : null)).filter(Boolean);
    svg.dataset.points = String(points.length);
    if (points.length > 1)
      svgElement("polyline", { class: "curve", points: points.map(([, px, py]) => `${px},${py}`).join(" ") }, svg);
    // Wider targets than the dots, for fingers, under them.
    for (const [n, px] of points)
      svgElement("rect", { class: "target", x: px - 6, y: 0, width: 12, height: tall, "data-move": n }, svg);
    for (const [n, px, py] of points) {
      const dot = svgElement("circle", { class: n === place ? "point shown" : "point", cx: px, cy: py, r: 3, "data-move": n }, svg);
      svgElement("title", {}, dot).textContent = n === 0 ? "the start" : `after move ${n}`;
    }
  }
}
