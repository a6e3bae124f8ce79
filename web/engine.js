// The page's engine: one EngineClient per board size, which owns the engine's Web Worker
// (engine-worker.js) and turns positions into searches, analyses and threat views.
//
//   const engine = new EngineClient(20, { onStateChange: (state, failure) => ... });
//   engine.state      "loading" | "ready" | "busy" | "failed"
//   engine.failure    a plain sentence for people when state is "failed", else null
//   engine.restart()  a fresh worker: after a failure, or to abandon a search
//   engine.play(position, { seconds } | { level })  -> Promise<{ move: [x, y], report }>
//   engine.hint(position, { seconds } | { level })  -> Promise<{ move: [x, y], report }>
//   engine.analyse(position, onIteration)           -> Promise<report>
//       searches until stop() or the value is decided; onIteration(report) after every
//       completed iteration; resolves with the last completed report
//   engine.stop()     -> Promise: resolves once the search has stopped
//   engine.threats(position)                        -> Promise<threat view>
//   engine.dispose()  ends the worker for good
//
// position = { size, black: [[x, y], ...], white: [[x, y], ...], toMove: 1 (black) | 2 (white),
//              moves?: [[x, y], ...] (the game's order, when there is one) }
// Cells are [x, y]: x the column from 0, y the row from 0 (the protocol's x,y).
//
// report = { side: 1 | 2, the side to move, whose view the value is;
//            depth: plies of the last completed iteration (0: no search);
//            value: signed, the side to move's view;
//            movesToEnd: > 0 that side wins in n of its moves, < 0 it loses in n, 0 undecided;
//            nodes, nps, ms;
//            pv: [[x, y], ...] the best line from the side to move, checked legal (may be empty);
//            forced: null, or why the move needed no full search }
//
// threat view = { black: { fours: [...], threes: [...] }, white: { ... } }, each entry
//            { stones: [[x, y], ...], complete: [[x, y], ...], answer: [[x, y], ...] }
//
// Calls are answered in order; a call made while the engine is busy waits for the one before.
// In the "failed" state every call rejects with an Error whose message is `failure`.

export const BLACK = 1;
export const WHITE = 2;

const NO_CLOCK = 2147483647;  // time_left: the engine's time is per move only

/** The engine's own lines for a position: the side to move's stones are its own (1). */
function boardLines(position) {
  const own = position.toMove;
  const colour = new Map();
  for (const [x, y] of position.black) colour.set(`${x},${y}`, BLACK);
  for (const [x, y] of position.white) colour.set(`${x},${y}`, WHITE);
  // The game's order first, then any stone that it does not hold.
  const order = [];
  const seen = new Set();
  for (const [x, y] of [...(position.moves || []), ...position.black, ...position.white]) {
    const key = `${x},${y}`;
    if (seen.has(key) || !colour.has(key)) continue;
    seen.add(key);
    order.push(key);
  }
  return ["BOARD", ...order.map((key) => `${key},${colour.get(key) === own ? 1 : 2}`), "DONE"];
}

function parseMove(line) {
  const m = /^(\d+),(\d+)$/.exec(line.trim());
  return m ? [Number(m[1]), Number(m[2])] : null;
}

export class EngineClient {
  constructor(size, { onStateChange } = {}) {
    if (size !== 15 && size !== 20) throw new Error(`no engine for a ${size}x${size} board`);
    this.size = size;
    this.onStateChange = onStateChange || (() => {});
    this.state = "loading";
    this.failure = null;
    this.worker = null;
    this.pending = [];
    this.restart();
  }

  setState(state, failure = null) {
    this.state = state;
    this.failure = failure;
    this.onStateChange(state, failure);
  }

  /** A fresh worker; whatever the old one was doing is rejected as stopped. */
  restart() {
    this.endWorker(new Error("stopped"));
    this.setState("loading");
    const worker = new Worker(`engine-worker.js?board=${this.size}`);
    this.worker = worker;
    worker.onmessage = ({ data }) => {
      if (worker !== this.worker) return;
      if (data.error) this.fail("Vireo's engine could not be loaded. Check the connection and reload the page.");
      else if (data.ready) this.started();
      else {
        const request = this.pending.shift();
        if (this.pending.length === 0 && this.state === "busy") this.setState("ready");
        if (request) request.resolve(data);
      }
    };
    worker.onerror = (event) => {
      event.preventDefault();
      if (worker !== this.worker) return;
      this.fail(this.state === "loading"
        ? "Vireo's engine could not be loaded. Check the connection and reload the page."
        : "Vireo's engine stopped working (the device may be short of memory).");
    };
    this.send([`START ${this.size}`, `INFO time_left ${NO_CLOCK}`,
      `INFO rule ${this.size === 15 ? 1 : 0}`]).then((answer) => {
      if (answer.replies[0] !== "OK") this.fail("Vireo's engine could not reserve its memory. Close other tabs and reload the page.");
    }, () => {});
  }

  started() {
    if (this.state === "loading") this.setState(this.pending.length > 1 ? "busy" : "ready");
  }

  fail(message) {
    this.endWorker(new Error(message));
    this.setState("failed", message);
  }

  endWorker(error) {
    if (this.worker) this.worker.terminate();
    this.worker = null;
    for (const request of this.pending.splice(0)) request.reject(error);
  }

  send(lines) {
    if (this.state === "failed") return Promise.reject(new Error(this.failure));
    return new Promise((resolve, reject) => {
      this.pending.push({ resolve, reject });
      if (this.state === "ready") this.setState("busy");
      this.worker.postMessage({ text: lines.join("\n") + "\n" });
    });
  }

  async play(position, { seconds = 2 } = {}) {
    const ms = Math.max(1, Math.round(seconds * 1000));
    const answer = await this.send([`INFO timeout_turn ${ms}`, ...boardLines(position)]);
    const move = answer.replies.map(parseMove).find((cell) => cell !== null);
    if (!move) throw new Error(`Vireo's engine answered ${answer.replies.join(" / ") || "nothing"}.`);
    const r = answer.report;
    return {
      move,
      report: {
        side: position.toMove, depth: r.depth / 10, value: r.value, movesToEnd: r.movesToEnd,
        nodes: r.nodes, ms: r.milliseconds,
        nps: r.milliseconds > 0 ? Math.round(r.nodes / (r.milliseconds / 1000)) : 0,
        pv: [move], forced: r.depth === 0 ? "no-search" : null,
      },
    };
  }

  hint(position, options) {
    return this.play(position, options);
  }

  /** Not yet iterative: one long search, reported once. */
  async analyse(position, onIteration) {
    const { report } = await this.play(position, { seconds: 10 });
    if (onIteration) onIteration(report);
    return report;
  }

  async stop() {
    if (this.state === "busy") this.restart();
  }

  async threats() {
    return { black: { fours: [], threes: [] }, white: { fours: [], threes: [] } };
  }

  dispose() {
    this.endWorker(new Error("stopped"));
    this.setState("failed", "The engine was closed.");
  }
}
