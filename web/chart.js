// The evaluation chart: the value of each position of the line that a search looked at, from
// Black's view (up: good for Black), a point per position; clicking a point goes there. The
// value scale is the smallest of 100, 200, 500, 1000 or 2000 points that holds every undecided
// value, written on the left axis with its middle line (even); decided values sit on the top
// (Black wins) or bottom edge (White wins), beyond the scale. The move axis is numbered below.
import { svgElement } from "./svg.js";

const SCALES = [100, 200, 500, 1000, 2000];
const LEFT = 30;   // the value axis and its labels, in pixels
const BOTTOM = 13; // the move numbers
const TOP = 5;

/** The scale that holds the undecided values. */
export function chartScale(values) {
  const most = Math.max(0, ...values.filter((v) => v && !v.movesToEnd).map((v) => Math.abs(v.value)));
  return SCALES.find((scale) => most <= scale) || SCALES[SCALES.length - 1];
}

/** The numbers on the move axis: the first and last positions and a few round ones between. */
function moveTicks(last) {
  const step = [1, 2, 5, 10, 20, 50, 100].find((s) => last / s <= 6) || 100;
  const ticks = [];
  for (let n = 0; n <= last; n += step) ticks.push(n);
  if (ticks[ticks.length - 1] !== last) {
    if (last - ticks[ticks.length - 1] < step / 2 && ticks.length > 1) ticks.pop();
    ticks.push(last);
  }
  return ticks;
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
   *  position shown; marks[i]: a review's mark of move i + 1 ("best" ... "blunder"), drawn on
   *  the point after it. */
  draw(values, place, marks = []) {
    const svg = this.svg;
    // Drawn in the chart's own pixels, so that its dots and letters stay round at any width.
    const width = svg.clientWidth || 300;
    const tall = svg.clientHeight || 80;
    svg.setAttribute("viewBox", `0 0 ${width} ${tall}`);
    svg.replaceChildren();
    const scale = chartScale(values);
    const bottom = tall - BOTTOM;
    const middle = (TOP + bottom) / 2;
    const half = (bottom - TOP) / 2;
    const edge = 3;  // decided values, beyond the scale's ends
    const y = ({ value, movesToEnd }) => (movesToEnd ? middle - Math.sign(movesToEnd) * half
      : middle - Math.max(-1, Math.min(1, value / scale)) * (half - edge));
    const last = Math.max(values.length - 1, 1);
    const x = (n) => LEFT + 4 + (n / last) * (width - LEFT - 8);
    const axes = svgElement("g", { class: "axes", "aria-hidden": "true" }, svg);
    svgElement("rect", { class: "frame", x: LEFT, y: TOP, width: width - LEFT, height: bottom - TOP }, axes);
    for (const [value, label] of [[scale, `+${scale}`], [0, "0"], [-scale, `−${scale}`]]) {
      const at = y({ value, movesToEnd: 0 });
      svgElement("line", { class: value ? "tick" : "axis", x1: LEFT, y1: at, x2: width, y2: at }, axes);
      svgElement("text", { class: "value-label", x: LEFT - 3, y: at }, axes).textContent = label;
    }
    for (const n of moveTicks(values.length - 1)) {
      svgElement("line", { class: "tick", x1: x(n), y1: bottom, x2: x(n), y2: bottom + 3 }, axes);
      svgElement("text", { class: "move-label", x: x(n), y: tall - 1 }, axes).textContent = String(n);
    }
    svg.dataset.scale = String(scale);
    svgElement("line", { class: "place", x1: x(place), y1: TOP, x2: x(place), y2: bottom }, svg);
    const points = values.map((v, n) => (v ? [n, x(n), y(v)] : null)).filter(Boolean);
    svg.dataset.points = String(points.length);
    if (points.length > 1)
      svgElement("polyline", { class: "curve", points: points.map(([, px, py]) => `${px},${py}`).join(" ") }, svg);
    // Wider targets than the dots, for fingers, under them.
    for (const [n, px] of points)
      svgElement("rect", { class: "target", x: px - 6, y: 0, width: 12, height: tall, "data-move": n }, svg);
    for (const [n, px, py] of points) {
      const mark = n > 0 && marks[n - 1];
      const dot = svgElement("circle", { class: `point${n === place ? " shown" : ""}${mark ? ` ${mark}` : ""}`,
        cx: px, cy: py, r: mark === "mistake" || mark === "blunder" ? 4 : 3, "data-move": n }, svg);
      svgElement("title", {}, dot).textContent = (n === 0 ? "the start" : `after move ${n}`) + (mark ? `, ${mark}` : "");
    }
    svg.setAttribute("aria-label", this.words(values, place, scale));
  }

  /** The chart in words for assistive technology. */
  words(values, place, scale) {
    const known = values.map((v, n) => (v ? n : null)).filter((n) => n !== null);
    if (known.length === 0) return "Value chart: no position searched yet";
    const v = values[place];
    const shown = !v ? "the shown position has no value"
      : v.movesToEnd ? `the shown position is won by ${v.movesToEnd > 0 ? "Black" : "White"}`
        : `the shown position is ${v.value > 0 ? "+" : ""}${v.value} for Black`;
    return `Value chart, Black's view up, scale ±${scale}: ${known.length} position${known.length === 1 ? "" : "s"} searched; ${shown}`;
  }
}
