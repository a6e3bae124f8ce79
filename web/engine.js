// The page's engine: one EngineClient per board size owns the engine's Web Worker
// (engine-worker.js) and turns positions into game moves, hints, analyses and threat views.
//
//   const engine = new EngineClient(20, { onStateChange: (state, failure) => ... });
//   engine.state      "loading" | "ready" | "busy" | "failed"
//   engine.failure    a plain sentence for people when state is "failed", else null
//   engine.restart()  a fresh worker: after a failure, or to abandon what it does
//   engine.play(position, { seconds } | { level } | { depth }) -> Promise<{ move: [x, y] | null, report }>
//       a game move: `seconds` per move through the console programs' own move request (a
//       BOARD block after INFO timeout_turn, the table kept from move to move), or a level of
//       LEVELS (weaker in the ways a person notices), or a fixed `depth` in tenths of a ply
//       (30 and up, no clock); move null when there is none (a five on the board,
//       or a full board). Stones that no game reaches (a set-up) are searched as given.
//   engine.hint(position, { seconds } | { level })  -> the same, for the player to move
//   engine.analyse(position, onIteration, { candidates }) -> Promise<report | null>
//       searches without playing until stop() or until the value is decided; onIteration(report)
//       after every completed iteration; resolves with the last completed report (null when
//       stopped before the first); `candidates` (1 to 5, default 1): how many of the best
//       moves get exact values (report.candidates)
//   engine.stop()     -> Promise, resolved once the search has stopped: an analysis resolves
//       with its last report, a play or hint rejects with an Error whose `stopped` is true.
//       The engine then loads afresh (state "loading", then "ready"); calls made meanwhile wait.
//       On a failure too an analysis resolves with its last report (the state says "failed").
//   engine.threats(position)                        -> Promise<threat view>
//   engine.dispose()  ends the worker for good
//
// position = { size, black: [[x, y], ...], white: [[x, y], ...], toMove: 1 (black) | 2 (white),
//              moves?: [[x, y], ...] (the game's order, when there is one) }
//   Any stones: the counts need not match, and either side may be to move.
//   Cells are [x, y]: x the column from 0, y the row from 0 (the protocol's x,y).
//
// report = { side: 1 | 2, the side to move, whose view the value is;
//            move: [x, y] | null, the move it would play;
//            depth: plies searched (the last completed iteration, plus the forced moves
//              before it; 0: none);
//            value: signed, the side to move's view (decided values are 29000 or more in size);
//            movesToEnd: > 0 that side completes a five with its n-th move, < 0 the other side
//              does with its n-th, 0 undecided;
//            nodes, nps, ms: since the search began;
//            pv: [[x, y], ...] the best line from the side to move, checked legal move by move;
//            forced: null after a search, else why the move needed none: "five" (it completes
//              a five), "block" (it blocks a four), "double-four" (two fours at once), "known"
//              (the value was found before), "partial-defence" (nothing answers every double
//              four), "only-move", "first-stone" (the centre of an empty board) or "game-over"
//              (a five is on the board: no move). A forced move's value, movesToEnd and pv are
//              those of what follows it: in an analysis the search of the position after it;
//              in a game move the moves that follow as far as they need no search (value,
//              movesToEnd and depth 0 when that leaves the outcome open);
//            candidates: [{ move, value, movesToEnd, pv }], the best moves of an analysis that
//              asked for more than one, best first, with their exact values; else []. }
// The worker's messages and the JSON of a report are written in protocol/page_messages.h.
//
// threat view = { black: side, white: side }, side = { fours: [shape], threes: [shape],
//              doubleFours: [[x, y], ...] (cells where one stone makes two fours) },
//              shape = { stones, complete, answer: [[x, y], ...], open: bool }:
//              a four's complete cells make five and must all be taken (answer); a three's
//              complete cells make a four, its answer cells defuse it, and it is open when one
//              stone on it makes two fours. Threes inside a four are not listed.
//
// Calls are answered in order. In the "failed" state every call rejects with an Error whose
// message is `failure`; restart() leaves it.

export const BLACK = 1;
export const WHITE = 2;

/** The playing levels, weakest first (search/levels.h): each searches a few plies and now
 *  and then plays a move that only looks good. Measured in 48 games a pair on both boards
 *  (tools/levels): Beginner scores 42-58% against a greedy bot that completes fives, blocks
 *  fours and else lengthens its longest line; Casual 77-92% against that bot; Club 85-90%
 *  against Casual; the full engine at 1 s a move 83-90% against Club. */
export const LEVELS = [
  { name: "Beginner" },
  { name: "Casual" },
  { name: "Club" },
];
/** time_left: the engine's time is per move only. */
export const NO_CLOCK = 2147483647;

const LOAD_FAILURE = "Vireo's engine could not be loaded: a file of the page is missing or " +
  "damaged. Reload the page, or restart the engine, to try again.";
const CRASH = "Vireo's engine stopped working, perhaps for want of memory. Restart the engine to go on.";
const NO_MEMORY = "Vireo's engine could not get the memory it needs. Close other tabs, then restart the engine.";

/** The stones as the worker takes them: "x,y,side;" with side 1 for the side to move. */
function stonesText(position) {
  const colour = new Map();
  for (const [x, y] of position.black) colour.set(`${x},${y}`, BLACK);
  for (const [x, y] of position.white) colour.set(`${x},${y}`, WHITE);
  // The game's order first, then any stone it does not hold.
  const seen = new Set();
  let text = "";
  for (const [x, y] of [...(position.moves || []), ...position.black, ...position.white]) {
    const key = `${x},${y}`;
    if (seen.has(key) || !colour.has(key)) continue;
    seen.add(key);
    text += `${key},${colour.get(key) === position.toMove ? 1 : 2};`;
  }
  return text;
}

function stoppedError() {
  const error = new Error("The search was stopped.");
  error.stopped = true;
  return error;
}

export class EngineClient {
  constructor(size, { onStateChange } = {}) {
    if (size !== 15 && size !== 20) throw new Error(`Vireo plays on 15x15 and 20x20 boards, not ${size}x${size}.`);
    this.size = size;
    this.onStateChange = onStateChange || (() => {});
    this.state = "loading";
    this.failure = null;
    this.worker = null;
    this.requests = new Map();  // id -> { resolve, reject, onIteration, last, side }
    this.nextId = 1;
    this.restart();
  }

  setState(state, failure = null) {
    if (state === this.state && failure === this.failure) return;
    this.state = state;
    this.failure = failure;
    this.onStateChange(state, failure);
  }

  /** A fresh worker; what the old one was doing ends as after stop(). */
  restart() {
    this.endWorker();
    this.setState("loading");
    const worker = new Worker(`engine-worker.js?board=${this.size}`);
    this.worker = worker;
    worker.onmessage = ({ data }) => {
      if (worker === this.worker) this.received(data);
    };
    worker.onerror = (event) => {
      event.preventDefault();
      if (worker === this.worker) this.fail(this.state === "loading" ? LOAD_FAILURE : CRASH);
    };
    this.started = false;
    this.request({ text: [`START ${this.size}`, `INFO timeout_turn 1000`, `INFO time_left ${NO_CLOCK}`,
      `INFO rule ${this.size === 15 ? 1 : 0}`].join("\n") + "\n" }, { start: true }).then((answer) => {
      if (answer.replies[0] !== "OK") return this.fail(NO_MEMORY);
      this.started = true;
      this.settle();
    }, () => {});
  }

  received(data) {
    if (data.error) return this.fail(LOAD_FAILURE);
    if (data.ready) return;
    const request = this.requests.get(data.id);
    if (!request) return;
    if (data.iteration) {
      request.last = { side: request.side, ...data.iteration };
      if (request.onIteration) request.onIteration(request.last);
      return;
    }
    this.requests.delete(data.id);
    if (data.result) {
      if (data.result.error) request.reject(new Error(`Vireo's engine refused the position: ${data.result.error}.`));
      else request.resolve({ side: request.side, ...data.result });
    } else if (data.threats) {
      request.resolve(data.threats);
    } else {
      request.resolve(data);
    }
    this.settle();
  }

  /** "loading" until START is answered, then "busy" while a request is out, else "ready". */
  settle() {
    if (this.state === "failed") return;
    this.setState(!this.started ? "loading" : this.requests.size > 0 ? "busy" : "ready");
  }

  fail(message) {
    this.endWorker(new Error(message));
    this.setState("failed", message);
  }

  /** Ends the worker: analyses resolve with their last report, other requests reject. */
  endWorker(error = stoppedError()) {
    if (this.worker) this.worker.terminate();
    this.worker = null;
    for (const request of this.requests.values()) {
      if (request.analysis) request.resolve(request.last);
      else request.reject(error);
    }
    this.requests.clear();
  }

  request(message, extra = {}) {
    if (this.state === "failed") return Promise.reject(new Error(this.failure));
    return new Promise((resolve, reject) => {
      const id = this.nextId++;
      this.requests.set(id, { resolve, reject, last: null, ...extra });
      this.worker.postMessage({ id, ...message });
      this.settle();
    });
  }

  /** A search of the position: kind "move" ({ milliseconds }, { depth } or { level, seed }) or
   *  "analysis" ({ candidates }). */
  search(position, kind, limits, extra = {}) {
    if (position.size !== this.size) return Promise.reject(new Error(`This engine plays on the ${this.size}x${this.size} board.`));
    return this.request({ [kind]: { stones: stonesText(position), ...limits } }, { side: position.toMove, ...extra });
  }

  async play(position, { seconds = 2, level, depth } = {}) {
    let limits;
    if (level !== undefined) {
      const chosen = LEVELS[level];
      if (!chosen) throw new Error(`There is no level ${level}.`);
      // The slips of a level come from the page's own dice, a new seed every move.
      limits = { level, seed: Math.floor(Math.random() * 0x7fffffff) };
    } else if (depth !== undefined) {
      limits = { depth: Math.max(30, Math.round(depth)) };
    } else {
      limits = { milliseconds: Math.max(0, Math.round(seconds * 1000)) };
    }
    const report = await this.search(position, "move", limits);
    return { move: report.move, report };
  }

  hint(position, options) {
    return this.play(position, options);
  }

  analyse(position, onIteration, { candidates = 1 } = {}) {
    return this.search(position, "analysis", { candidates }, { analysis: true, onIteration });
  }

  /** Stops whatever runs by ending the worker (nothing can reach a worker inside a search
   *  without shared memory, which a page served without special headers does not get). */
  async stop() {
    if ([...this.requests.values()].some((request) => !request.start)) this.restart();
  }

  async threats(position) {
    if (position.size !== this.size) throw new Error(`This engine plays on the ${this.size}x${this.size} board.`);
    const view = await this.request({ threats: { stones: stonesText(position) } });
    if (view.error) throw new Error(`Vireo's engine refused the position: ${view.error}.`);
    const own = position.toMove;
    return { black: own === BLACK ? view.own : view.other, white: own === WHITE ? view.own : view.other };
  }

  dispose() {
    this.endWorker();
    this.setState("failed", "The engine was closed.");
  }
}
