// The page: a game between a person and the engine, which runs in a Web Worker and is spoken
// to in its own protocol (START, INFO, BEGIN, TURN, BOARD), as a game manager would.
import {
  BLACK, STANDARD, WHITE, cellName, colourName, defaultRule, formatRecord, formatXY, other,
  parseRecords, parseXY, replay,
} from "./game.js";
import { BoardView } from "./board.js";

const NO_CLOCK = 2147483647;  // time_left: the engine's time is per move only
const ENGINE = "Vireo";

/** One engine in its worker. Texts are answered in the order they were sent. */
class Engine {
  constructor(size) {
    this.size = size;
    this.worker = new Worker(`engine-worker.js?board=${size}`);
    this.pending = [];
    this.worker.onmessage = ({ data }) => {
      if (data.error) this.fail(new Error(`it could not be loaded (${data.error})`));
      else if (!data.ready) this.pending.shift().resolve(data);
    };
    this.worker.onerror = (event) => {
      event.preventDefault();
      this.fail(new Error(event.message || "the engine's worker failed"));
    };
  }

  fail(error) {
    for (const request of this.pending.splice(0)) request.reject(error);
  }

  /** Sends protocol lines; resolves to {replies, report}. */
  send(lines) {
    return new Promise((resolve, reject) => {
      this.pending.push({ resolve, reject });
      this.worker.postMessage({ text: lines.join("\n") + "\n" });
    });
  }

  stop() {
    this.worker.terminate();
    this.fail(new Error("stopped"));
  }
}

const page = {
  status: document.getElementById("status"),
  report: document.getElementById("report"),
  message: document.getElementById("message"),
  moves: document.getElementById("moves"),
  settings: document.getElementById("settings"),
  size: document.getElementById("size"),
  colour: document.getElementById("colour"),
  seconds: document.getElementById("seconds"),
  takeBack: document.getElementById("take-back"),
  save: document.getElementById("save"),
  load: document.getElementById("load"),
};

const game = {
  board: null,
  human: BLACK,
  seconds: 2,
  engine: null,
  engineKnows: 0,     // how many moves of the board the engine has been told; -1: none are sure
  thinking: false,
  result: "unfinished",
  five: null,
  note: "",           // what the last moves did not decide (long lines on the standard board)
  generation: 0,      // a new game makes the answers of the last one stale
};

const view = new BoardView(document.getElementById("board"), humanPlays);

function engineColour() {
  return other(game.human);
}

function say(text) {
  page.message.textContent = text;
}

/** Status line, move list, buttons and board from the game's state. */
function show() {
  const board = game.board;
  view.draw(board, game.five);
  page.moves.replaceChildren(...board.moves.map((cell, i) => {
    const item = document.createElement("li");
    item.textContent = `${cellName(cell)} (${formatXY(cell)})`;
    item.className = i % 2 === 0 ? "black" : "white";
    return item;
  }));
  page.moves.scrollTop = page.moves.scrollHeight;  // the list only: the page stays where it is
  const over = game.result !== "unfinished";
  page.takeBack.disabled = game.thinking || !board.moves.some((cell) => board.at(cell) === game.human);
  page.save.disabled = board.moves.length === 0;
  page.load.disabled = game.thinking;
  document.body.dataset.state = game.thinking ? "thinking" : over ? "over" : "ready";
  if (game.thinking) return;  // the thinking indicator owns the status line
  if (over) page.status.textContent = resultText();
  else page.status.textContent = `${game.note}Your move (${colourName(game.human)}).`;
}

function resultText() {
  if (game.five === null) return "The board is full: a draw.";
  const winner = game.board.at(game.board.moves[game.board.moves.length - 1]);
  const row = game.five.length === 5 ? "five" : String(game.five.length);
  return winner === game.human ? "Five in a row: you win!" : `${ENGINE} wins with ${row} in a row.`;
}

/** What the last move decided: sets the result, or adds a note on a line too long to win. */
function judge() {
  const board = game.board;
  const outcome = board.outcome();
  if (outcome && outcome.kind === "five") {
    game.five = outcome.line;
    const row = outcome.line.length === 5 ? "five" : String(outcome.line.length);
    game.result = `${colourName(outcome.winner)} wins with ${row} in a row`;
  } else if (outcome) {
    game.result = "draw, the board is full";
  } else if (board.rule === STANDARD && board.moves.length > 0) {
    const last = board.moves[board.moves.length - 1];
    const longest = board.longestLine(last);
    if (longest > 5) {
      const colour = colourName(board.at(last));
      game.note += `${colour[0].toUpperCase()}${colour.slice(1)} makes a line of ${longest}, which does not win under the standard rule (exactly five). `;
    }
  }
}

function humanPlays(cell) {
  const board = game.board;
  if (!board || game.thinking || game.result !== "unfinished" || board.toMove() !== game.human) return;
  if (board.refusal(cell)) return;
  say("");
  game.note = "";
  board.play(cell);
  judge();
  show();
  if (game.result === "unfinished") engineMoves();
}

/** The report of the engine's last search, in words. */
function reportText(report) {
  if (report.depth === 0) return `${ENGINE} answered at once, without a search.`;
  let verdict;
  if (report.movesToEnd > 0) verdict = `${ENGINE} wins in ${report.movesToEnd} move${report.movesToEnd > 1 ? "s" : ""}`;
  else if (report.movesToEnd < 0) verdict = `${ENGINE} loses in ${-report.movesToEnd}`;
  else verdict = `score ${report.value > 0 ? "+" : ""}${report.value}`;
  const seconds = report.milliseconds / 1000;
  const rate = seconds > 0 ? Math.round(report.nodes / seconds) : 0;
  return `${verdict} · depth ${report.depth / 10} · ${report.nodes.toLocaleString("en")} nodes · ` +
    `${rate.toLocaleString("en")} nodes/s · ${seconds.toFixed(2)} s`;
}

/** Asks the engine for its move: BEGIN on an empty board, TURN when it knows every move but
 *  the last, else the whole position as a BOARD block. */
async function engineMoves() {
  const board = game.board;
  const n = board.moves.length;
  let lines;
  if (n === 0) lines = ["BEGIN"];
  else if (game.engineKnows === n - 1) lines = [`TURN ${formatXY(board.moves[n - 1])}`];
  else lines = ["BOARD", ...board.protocolStones(engineColour()), "DONE"];
  const generation = game.generation;
  const started = performance.now();
  game.thinking = true;
  show();
  const tick = () => {
    page.status.textContent = `${ENGINE} is thinking… ${((performance.now() - started) / 1000).toFixed(1)} s`;
  };
  tick();
  const timer = setInterval(tick, 100);
  let answer;
  try {
    answer = await game.engine.send(lines);
  } catch (error) {
    if (generation === game.generation) engineFailed(error.message);
    return;
  } finally {
    clearInterval(timer);
  }
  if (generation !== game.generation) return;
  game.thinking = false;
  const move = answer.replies.map(parseXY).find((cell) => cell !== null);
  const why = move ? board.refusal(move) : "no move";
  if (why) {
    engineFailed(`it answered ${answer.replies.join(" / ") || "nothing"} (${why})`);
    return;
  }
  board.play(move);
  game.engineKnows = board.moves.length;
  page.report.textContent = reportText(answer.report);
  judge();
  show();
}

function engineFailed(reason) {
  game.thinking = false;
  game.engineKnows = -1;
  show();
  page.status.textContent = `The engine failed: ${reason}. Start a new game to go on.`;
  game.result = "stopped: engine failed";
  document.body.dataset.state = "over";
}

/** Starts a game on a board of `size` from `moves` (checked by the caller) with the settings of
 *  the form. */
async function startGame(size, moves = []) {
  game.generation++;
  const generation = game.generation;
  game.human = page.colour.value === "white" ? WHITE : BLACK;
  game.seconds = Number(page.seconds.value) || 2;
  // A fresh worker for every game: START in a running engine would hold its old table and the
  // new one at once for a moment, and the module's memory never shrinks back.
  if (game.engine) game.engine.stop();
  game.engine = new Engine(size);
  game.board = replay(moves, size, defaultRule(size));
  game.thinking = false;
  game.result = "unfinished";
  game.five = null;
  game.note = "";
  game.engineKnows = 0;
  page.report.textContent = "";
  judge();
  show();
  performance.mark("vireo-board-shown");
  const engine = game.engine;
  let answer;
  try {
    answer = await engine.send([
      `START ${size}`,
      `INFO timeout_turn ${Math.max(1, Math.round(game.seconds * 1000))}`,
      `INFO time_left ${NO_CLOCK}`,
      `INFO rule ${defaultRule(size) === STANDARD ? 1 : 0}`,
    ]);
  } catch (error) {
    if (generation === game.generation && error.message !== "stopped") engineFailed(error.message);
    return;
  }
  if (generation !== game.generation) return;
  if (answer.replies[0] !== "OK") {
    engineFailed(`it answered START with ${answer.replies.join(" / ") || "nothing"}`);
    return;
  }
  performance.mark("vireo-engine-ready");
  if (game.result === "unfinished" && !game.thinking && game.board.toMove() === engineColour()) engineMoves();
}

/** Takes back moves up to and including the person's last: a pair, or one after a winning
 *  move of theirs. The engine gets the position as a BOARD block at its next move. */
function takeBack() {
  const board = game.board;
  if (game.thinking || !board.moves.some((cell) => board.at(cell) === game.human)) return;
  do board.undo(); while (board.toMove() !== game.human);
  game.engineKnows = -1;
  game.result = "unfinished";
  game.five = null;
  game.note = "";
  page.report.textContent = "";
  say("");
  judge();
  show();
}

function timestamp(date, dateSeparator, middle, timeSeparator) {
  const two = (n) => String(n).padStart(2, "0");
  return [date.getFullYear(), two(date.getMonth() + 1), two(date.getDate())].join(dateSeparator) + middle +
    [two(date.getHours()), two(date.getMinutes()), two(date.getSeconds())].join(timeSeparator);
}

function saveGame() {
  const board = game.board;
  const now = new Date();
  const player = (colour) => (colour === game.human ? "human" : `${ENGINE} in the browser`);
  const text = formatRecord({
    size: board.size, rule: board.rule, moves: board.moves,
    comments: [`vireo web ${timestamp(now, "-", " ", ":")}`, `black: ${player(BLACK)}`,
      `white: ${player(WHITE)}`, `${game.seconds} s per engine move`, `result: ${game.result}`],
  });
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([text], { type: "text/plain" }));
  link.download = `vireo-game-${timestamp(now, "", "-", "")}.txt`;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  say(`Saved as ${link.download}.`);
}

/** Reads the first game of a record file; a file that is not a playable record leaves the game
 *  on the board as it is. */
async function loadGame(file) {
  let record;
  try {
    const records = parseRecords(await file.text());
    if (records.length === 0) throw new Error("it holds no game ('board <size> [rule]' and moves)");
    record = records[0];
    if (record.rule !== defaultRule(record.size) || (record.size !== 15 && record.size !== 20))
      throw new Error(`it is a ${record.size}x${record.size} ${record.rule} game; Vireo plays 15x15 standard and 20x20 freestyle`);
    replay(record.moves, record.size, record.rule);
  } catch (error) {
    say(`Could not load ${file.name}: ${error.message}. The game on the board is unchanged.`);
    return;
  }
  page.size.value = String(record.size);
  say(`Loaded ${file.name}: ${record.moves.length} moves.`);
  startGame(record.size, record.moves);
}

page.settings.addEventListener("submit", (event) => {
  event.preventDefault();
  say("");
  startGame(Number(page.size.value));
});
page.takeBack.addEventListener("click", takeBack);
page.save.addEventListener("click", saveGame);
page.load.addEventListener("change", () => {
  const file = page.load.files[0];
  page.load.value = "";
  if (file) loadGame(file);
});

startGame(Number(page.size.value));
