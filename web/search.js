// The engine's search life cycle, apart from what the page shows: the page is idle, or one
// search runs ("move": the engine's move in a game, "hint", "analyse", "review"). Each search
// has a token; a newer search, or a change of position that drops the running one, makes the
// answers of older ones stale, and a stale answer is ignored where it arrives.

export const IDLE = "idle";

export class Searches {
  /** engine(): the engine client now in use; onClock(on): the page's clock starts or stops. */
  constructor(engine, onClock) {
    this.engine = engine;
    this.onClock = onClock;
    this.running = null;  // {kind, token, started}
    this.token = 0;
  }

  /** "idle" or the running search's kind. */
  get kind() {
    return this.running ? this.running.kind : IDLE;
  }

  is(kind) {
    return this.kind === kind;
  }

  /** Starts a search of `kind`; returns its token. */
  start(kind) {
    this.token++;
    this.running = { kind, token: this.token, started: performance.now() };
    this.onClock(true);
    return this.token;
  }

  /** Whether the search of `token` is still the page's. */
  current(token) {
    return token === this.token;
  }

  /** The search of `token` has answered: true when its answer is to be used (the page is
   *  idle again), false when it is stale. */
  finish(token) {
    if (!this.current(token)) return false;
    this.running = null;
    this.onClock(false);
    return true;
  }

  /** Forgets the running search without waiting for the engine; its answer will be stale. */
  drop() {
    if (!this.running) return false;
    this.token++;
    this.running = null;
    this.onClock(false);
    this.engine().stop();
    return true;
  }

  /** Stops the running search and waits for the engine; returns the milliseconds it took, or
   *  null when nothing ran. An analysis resolves with its last report and a move or hint with
   *  the best move so far (used by their own callers: the search's `answered` says so); else
   *  the search is forgotten after the engine's stop. */
  async stop() {
    const search = this.running;
    if (!search) return null;
    const started = performance.now();
    await this.engine().stop();
    // A stopped move or hint is answered with the best move found so far: its caller takes
    // the answer in the task that follows, and the search is then no longer running.
    await new Promise((resolve) => setTimeout(resolve, 0));
    search.answered = this.running !== search;
    if (this.running === search) {
      this.token++;
      this.running = null;
      this.onClock(false);
    }
    return performance.now() - started;
  }
}
