// Game review: every position of a game searched in turn, and each move graded by what it
// lost against the engine's best move there.
//
//   const review = new Review(count, evaluate, { onEntry });
//   count        the number of moves; positions 0 .. count are searched (0: before the first
//                move, count: after the last)
//   evaluate(i)  -> Promise<report | null>: the search of position i (a report as the engine
//                gives it: side, move, value, movesToEnd, forced); null when it was stopped
//   review.run()     searches what is not searched yet, in order; resolves when all is done
//                    or stopped; run() again resumes where it stopped
//   review.stop()    ends the run after the search under way (which its caller stops)
//   review.entries[k] for move k once positions k and k + 1 are searched:
//                { best: [x, y] | null, loss, grade } (see GRADES)
//
// The value of a position is the side to move's; a move's value is minus the value of the
// position it leads to. Decided values count as ±DECIDED, so that missing a win or walking
// into a lost line is a blunder whatever the engine's figure was before.

export const DECIDED = 1000;

/** Grades by the value a move lost, in the engine's units (an even position is within ±20;
 *  the chart's scale reaches ±400): at most `upTo` for the grade. */
export const GRADES = [
  { name: "best", upTo: 10 },
  { name: "good", upTo: 50 },
  { name: "inaccuracy", upTo: 150 },
  { name: "mistake", upTo: 400 },
  { name: "blunder", upTo: Infinity },
];

/** A report's value for its side to move, decided values as ±DECIDED. A position with a
 *  five on the board is lost for the side to move. */
export function scoreOf(report) {
  if (report.forced === "game-over") return -DECIDED;
  if (report.movesToEnd > 0) return DECIDED;
  if (report.movesToEnd < 0) return -DECIDED;
  return Math.max(-DECIDED + 1, Math.min(DECIDED - 1, report.value));
}

/** The grade of a move that lost `loss`; the engine's own move is always "best". */
export function gradeOf(loss, engineMove) {
  if (engineMove) return "best";
  return GRADES.find((grade) => loss <= grade.upTo).name;
}

function sameCell(a, b) {
  return Boolean(a && b && a[0] === b[0] && a[1] === b[1]);
}

export class Review {
  constructor(moves, evaluate, { onEntry = () => {} } = {}) {
    this.moves = moves;  // [[x, y], ...] the game's moves
    this.evaluate = evaluate;
    this.onEntry = onEntry;
    this.reports = new Array(moves.length + 1).fill(null);
    this.entries = new Array(moves.length).fill(null);
    this.stopped = false;
    this.running = false;
  }

  get done() {
    return this.reports.every((report) => report !== null);
  }

  /** The positions searched so far, of all there are. */
  get progress() {
    return { searched: this.reports.filter((report) => report !== null).length, of: this.reports.length };
  }

  async run() {
    if (this.running) return;
    this.running = true;
    this.stopped = false;
    try {
      for (let i = 0; i < this.reports.length && !this.stopped; ++i) {
        if (this.reports[i]) continue;
        const report = await this.evaluate(i);
        if (!report || this.stopped) break;
        this.reports[i] = report;
        for (const k of [i - 1, i]) this.grade(k);
      }
    } finally {
      this.running = false;
    }
  }

  stop() {
    this.stopped = true;
  }

  grade(k) {
    if (k < 0 || k >= this.moves.length || this.entries[k]) return;
    const before = this.reports[k], after = this.reports[k + 1];
    if (!before || !after) return;
    const played = -scoreOf(after);
    const loss = Math.max(0, scoreOf(before) - played);
    const engineMove = sameCell(before.move, this.moves[k]);
    this.entries[k] = { best: before.move, loss: engineMove ? 0 : loss, grade: gradeOf(loss, engineMove) };
    this.onEntry(k, this.entries[k]);
  }
}
