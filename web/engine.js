// The page's engine: one EngineClient per board size owns the engine's Web Worker
// (engine-worker.js) and turns positions into game moves, hints, analyses and threat views.
//
//   const engine = new EngineClient(20, { onStateChange: (state, failure) => ... });
//   engine.state      "loading" | "ready" | "busy" | "failed"
//   engine.failure    a plain sentence for people when state is "failed", else null
//   engine.restart()  a fresh worker: after a failure, or to abandon what it does
//   engine.play(position, { seconds } | { level } | { depth }, plus { onProgress }?)
//                                                    -> Promise<{ move: [x, y] | null, report }>
//       a game move: `seconds` per move through the console programs' own move request (a
//       BOARD block after INFO timeout_turn, the table kept from move to move), or a level of
//       LEVELS (weaker in the ways a person notices), or a fixed `depth` in tenths of a ply
//       (30 and up, no clock); move null when there is none (a five on the board,
//       or a full board). Stones that no game reaches (a set-up) are searched as given.
//   engine.hint(position, the same options)          -> the same, for the player to move
//   engine.analyse(position, onIteration, { candidates, onProgress }?) -> Promise<report | null>
//       searches without playing until stop() or until the value is decided; onIteration(report)
//       after every completed iteration; resolves with the last completed report (null when
//       stopped before the first); `candidates` (1 to 5, default 1): how many of the best
//       moves get exact values (report.candidates)
//   onProgress(progress) while the search runs: at least four times a second where the page is
//       cross-origin isolated (engine.stopsInPlace), else as the root begins a move (at most
//       ten times a second); progress = { depth: plies of the iteration being searched,
//       move: [x, y] | null, the root move being searched, nodes, nps, ms: since it began }
//   engine.stop()     -> Promise, resolved once the search has stopped: an analysis resolves
//       with its last report; a play or hint means "move now": it resolves with the best move
//       found so far (report.stopped true; its depth and value those of the last completed
//       iteration, 0 before the first), or, without the shared memory, rejects with an Error
//       whose `stopped` is true when no iteration was complete.
//       engine.stopsInPlace true (a cross-origin isolated page: the module's memory is shared
//       with the page): the search is told to stop and ends within milliseconds, the engine
//       keeps its table and is ready at once. Else the worker is ended and the engine loads
//       afresh (state "loading", then "ready"); calls made meanwhile wait.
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
//
// Since the stop in place (all additions, nothing removed): onProgress for play, hint and
// analyse; engine.stopsInPlace; report.stopped. A stopped play or hint resolves with the best
// move found so far where it used to reject. restart() still rejects a running play or hint.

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
    // id -> { resolve, reject, done, onIteration, onProgress, last, side, started, stopping }
    this.requests = new Map();
    this.nextId = 1;
    this.shared = null;  // the module's shared memory: { bytes, words, live }
    this.progressTimer = null;
    this.restart();
  }

  /** Whether stop() ends a search in place, without a new worker. */
  get stopsInPlace() {
    return this.shared !== null;
  }

  setState(state, failure = null) {
    if (state === this.state && failure === this.failure) return;
    this.state = state;
    this.failure = failure;
    this.onStateChange(state, failure);
  }

  /** A fresh worker; what the old one was doing ends (a play or hint rejects). */
  restart() {
    this.endWorker();
    this.load();
  }

  load() {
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
    if (data.ready) {
      this.shared = data.memory ? { bytes: new Uint8Array(data.memory), words: new Int32Array(data.memory), live: data.live } : null;
      return;
    }
    const request = this.requests.get(data.id);
    if (!request) return;
    if (data.started) {
      request.started = data.started;
      if (request.onProgress && this.shared) this.watchProgress(request);
      return;
    }
    if (data.searching) {
      if (request.onProgress && !this.shared) request.onProgress(this.progress(request, data.searching));
      return;
    }
    if (data.iteration) {
      request.last = { side: request.side, ...data.iteration };
      if (request.onIteration) request.onIteration(request.last);
      return;
    }
    this.requests.delete(data.id);
    this.watchProgress(null);
    if (data.result) {
      if (data.result.error) request.reject(new Error(`Vireo's engine refused the position: ${data.result.error}.`));
      else if (request.stopping && request.analysis) request.resolve(request.last);
      else if (request.stopping) request.resolve({ side: request.side, ...data.result, stopped: true });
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

  /** Ends the worker: analyses resolve with their last report, other requests reject with
   *  `error`; without one (a stop) a play or hint resolves with its last completed iteration
   *  where it has one. */
  endWorker(error = null) {
    if (this.worker) this.worker.terminate();
    this.worker = null;
    this.shared = null;
    this.watchProgress(null);
    for (const request of this.requests.values()) {
      if (request.analysis) request.resolve(request.last);
      else if (!error && request.stopping && request.last) request.resolve({ ...request.last, stopped: true });
      else request.reject(error || stoppedError());
    }
    this.requests.clear();
  }

  request(message, extra = {}) {
    if (this.state === "failed") return Promise.reject(new Error(this.failure));
    const id = this.nextId++;
    const request = { id, last: null, ...extra };
    const answer = new Promise((resolve, reject) => Object.assign(request, { resolve, reject }));
    request.done = answer.then(() => {}, () => {});
    this.requests.set(id, request);
    this.worker.postMessage({ id, ...message });
    this.settle();
    return answer;
  }

  /** A search of the position: kind "move" ({ milliseconds }, { depth } or { level, seed }) or
   *  "analysis" ({ candidates }). */
  search(position, kind, limits, extra = {}) {
    if (position.size !== this.size) return Promise.reject(new Error(`This engine plays on the ${this.size}x${this.size} board.`));
    return this.request({ [kind]: { stones: stonesText(position), ...limits } }, { side: position.toMove, ...extra });
  }

  async play(position, { seconds = 2, level, depth, onProgress = null } = {}) {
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
    const report = await this.search(position, "move", limits, { onProgress });
    return { move: report.move, report };
  }

  hint(position, options) {
    return this.play(position, options);
  }

  analyse(position, onIteration, { candidates = 1, onProgress = null } = {}) {
    return this.search(position, "analysis", { candidates }, { analysis: true, onIteration, onProgress });
  }

  /** A request's progress from the root's iteration being searched (tenths of a ply), the
   *  root move being searched (a cell number) and the program's node count. */
  progress(request, { depth, move, nodes }) {
    const started = request.started || { nodes, at: performance.timeOrigin + performance.now() };
    const ms = Math.max(0, performance.timeOrigin + performance.now() - started.at);
    const searched = Math.max(0, nodes - started.nodes);
    return {
      depth: Math.floor(depth / 10),
      move: depth > 0 && move >= 0 && move < this.size * this.size ? [move % this.size, Math.floor(move / this.size)] : null,
      nodes: searched,
      nps: ms > 0 ? Math.round(searched * 1000 / ms) : 0,
      ms,
    };
  }

  /** With the shared memory: reads the running request's progress as it begins, then ten
   *  times a second (null: none). */
  watchProgress(request) {
    clearInterval(this.progressTimer);
    this.progressTimer = null;
    if (!request || !this.shared) return;
    const { words, live } = this.shared;
    const read = () => {
      if (this.requests.get(request.id) !== request) return this.watchProgress(null);
      const depth = Atomics.load(words, live.searchingDepth / 4);
      if (depth === 0) return;  // the root has not begun
      const nodes = (words[live.nodes / 4] >>> 0) + (words[live.nodes / 4 + 1] >>> 0) * 2 ** 32;
      request.onProgress(this.progress(request, { depth, move: Atomics.load(words, live.searchingMove / 4), nodes }));
    };
    this.progressTimer = setInterval(read, 100);
    read();
  }

  /** Stops whatever runs. With the shared memory the search is told to stop (the stop flag, and
   *  the number of the last request to stop, for one that has not begun); else the worker is
   *  ended (nothing can reach a worker inside a search without shared memory, which a page
   *  served without cross-origin isolation does not get) and a new one loads. */
  async stop() {
    const running = [...this.requests.values()].filter((request) => !request.start);
    if (running.length === 0) return;
    for (const request of running) request.stopping = true;
    if (this.shared) {
      const { bytes, words, live } = this.shared;
      Atomics.store(words, live.stopThrough / 4, this.nextId - 1);
      Atomics.store(bytes, live.stopFlag, 1);
      await Promise.all(running.map((request) => request.done));
    } else {
      this.endWorker();
      this.load();
    }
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
