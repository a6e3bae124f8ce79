// The page: Vireo's board with a game, an analysis or a set-up on it, the engine in its Web
// Worker behind engine.js. This module joins the parts: it reads what people do, decides when
// the engine searches, and keeps the state (storage.js) so that a reload resumes.
import {
  BLACK, WHITE, cellName, colourName, defaultRule, formatRecord, formatXY, parseRecords, replay,
} from "./game.js";
import { BoardView } from "./board.js";
import { Line, setupOf } from "./line.js";
import { AnalysisPanel, sideName, valueWords } from "./analysis.js";
import { Chart } from "./chart.js";
import { loadState, parseCode, positionCode, saveState, shareLink } from "./storage.js";
import * as engineModule from "./engine.js";

const { EngineClient } = engineModule;
const ENGINE = "Vireo";
const ROW_WORDS = { 5: "five", 6: "six", 7: "seven", 8: "eight", 9: "nine" };
/** A winning line's length in words: "five", ... "nine", else in figures. */
const rowWords = (n) => ROW_WORDS[n] || String(n);

const $ = (id) => document.getElementById(id);
const page = {
  status: $("status"), clock: $("clock"), message: $("message"), moves: $("moves"),
  size: $("size"), vireoPlays: $("vireo-plays"), seconds: $("seconds"), level: $("level"),
  modePlay: $("mode-play"), modeAnalyse: $("mode-analyse"), modeSetup: $("mode-setup"),
  stop: $("stop"), hint: $("hint"), threats: $("threats"),
  first: $("first"), back: $("back"), forward: $("forward"), last: $("last"), takeBack: $("take-back"),
  newGame: $("new-game"), save: $("save"), load: $("load"), loadButton: $("load-button"),
  copyLink: $("copy-link"), shareLink: $("share-link"),
  setupTools: $("setup-tools"), setupColour: $("setup-colour"), setupToMove: $("setup-to-move"),
  setupClear: $("setup-clear"), setupDone: $("setup-done"),
  confirm: $("confirm"), confirmText: $("confirm-text"), confirmYes: $("confirm-yes"), confirmNo: $("confirm-no"),
};

const settings = { size: 15, vireoPlays: "white", seconds: 2, level: "" };
const app = {
  line: new Line(15),
  mode: "play",          // "play" | "analyse" | "setup"
  engine: null,
  search: null,          // the running search: {kind: "move" | "analyse" | "hint", token, started}
  token: 0,              // a newer search or position makes the answers of older ones stale
  analysed: null,        // the code of the position whose analysis ended (not started again)
  showThreats: false,
  threatView: null,
  hint: null,
  pvLine: null,
  live: false,           // whether the line's last move was played here, now (who won is told)
  draft: null,           // the set-up being made
  before: "play",        // the mode that the set-up was entered from
  shownKey: undefined,   // the position drawn last
  reportFor: null,       // the position that the report in the panel is of
};

const view = new BoardView($("board"), cellChosen);
const panel = new AnalysisPanel($("analysis"), (line) => { app.pvLine = line; overlay(); });
const chart = new Chart($("chart"), (n) => goTo(n));

function say(text) {
  page.message.textContent = text;
}

/** The colours the engine plays in a game. */
function engineSides() {
  return { white: [WHITE], black: [BLACK], both: [BLACK, WHITE], neither: [] }[settings.vireoPlays];
}

function enginePlays(colour) {
  return engineSides().includes(colour);
}

function personPlaysOne() {
  return engineSides().length === 1;
}

function board() {
  return app.line.board();
}

function failed() {
  return app.engine.state === "failed";
}

// ----------------------------------------------------------------------------------------------
// The engine's searches

function newEngine(size) {
  if (app.engine) app.engine.dispose();
  let engine = null;
  engine = new EngineClient(size, {
    onStateChange: (state) => {
      if (state === "ready" && performance.getEntriesByName("vireo-engine-ready").length === 0)
        performance.mark("vireo-engine-ready");
      if (engine !== null && engine === app.engine) show();
    },
  });
  app.engine = engine;
}

/** A threats view still unanswered when the engine's worker restarts is lost with the
 *  worker: forgotten, so that the next think() asks the new worker again. */
function forgetPendingThreats() {
  if (app.threatView && !app.threatView.view) app.threatView = null;
}

/** Stops the running search, if any; its answer will be ignored. */
function dropSearch() {
  if (!app.search) return;
  app.token++;
  app.search = null;
  panel.progress(null);
  forgetPendingThreats();
  app.engine.stop();
}

function searchEnded(token) {
  if (token !== app.token) return false;
  app.search = null;
  stopClock();
  panel.progress(null);
  return true;
}

/** The running search's progress, shown while it is the page's current search. */
function progressOf(token) {
  return (progress) => { if (token === app.token) panel.progress(progress); };
}

function searchFailed(token, error) {
  if (!searchEnded(token)) return;
  if (!failed() && !error.stopped) say(`${ENGINE}'s answer could not be used: ${error.message}`);
  show();
}

function startSearch(kind) {
  app.token++;
  app.search = { kind, token: app.token, started: performance.now() };
  startClock();
  return app.token;
}

function playOptions() {
  return settings.level !== "" ? { level: Number(settings.level) } : { seconds: settings.seconds };
}

async function engineMove() {
  const b = board();
  const n = app.line.place;
  const token = startSearch("move");
  show();
  let answer;
  try {
    answer = await app.engine.play(b.position(), { ...playOptions(), onProgress: progressOf(token) });
  } catch (error) {
    searchFailed(token, error);
    return;
  }
  if (!searchEnded(token)) return;
  const { move, report } = answer;
  const why = move ? b.refusal(move) : "no move";
  if (why) {
    say(`${ENGINE} answered ${move ? formatXY(move) : "no move"}, which cannot be played (${why}). Press Hint or take back to go on.`);
    settings.vireoPlays = "neither";
    update();
    return;
  }
  app.line.play(move);
  app.line.setValue(n + 1, report.side, report);
  panel.show(report, `${ENGINE} (${sideName(report.side)})`);
  app.live = true;
  app.reportFor = positionKey();
  update();
}

async function analyse() {
  const b = board();
  const n = app.line.place;
  const side = b.toMove();
  const code = positionKey();
  const token = startSearch("analyse");
  show();
  const iteration = (report) => {
    if (token !== app.token) return;
    app.line.setValue(n, side, report);
    app.reportFor = code;
    panel.show(report, "Analysis");
    chart.draw(app.line.values, app.line.place);
  };
  let last;
  try {
    last = await app.engine.analyse(b.position(), iteration, { onProgress: progressOf(token) });
  } catch (error) {
    if (token === app.token) app.analysed = code;
    searchFailed(token, error);
    return;
  }
  if (!searchEnded(token)) return;
  app.analysed = code;
  if (last) iteration(last);
  update();
}

async function hint() {
  if (app.search || failed() || over()) return;
  const b = board();
  const token = startSearch("hint");
  show();
  let answer;
  try {
    answer = await app.engine.hint(b.position(), { ...playOptions(), onProgress: progressOf(token) });
  } catch (error) {
    searchFailed(token, error);
    return;
  }
  if (!searchEnded(token)) return;
  if (!answer.move) return show();
  app.hint = answer.move;
  app.reportFor = positionKey();
  panel.show(answer.report, "Hint");
  say(`Hint for ${sideName(b.toMove())}: ${cellName(answer.move)}. ${valueWords(answer.report)}.`);
  show();
}

/** Stop: an analysis keeps its last completed result; a move of the engine's in a game or a
 *  hint is answered at once with the best move found so far ("move now"). A move stopped
 *  before the engine found one is abandoned, and the engine plays on only when asked. */
async function stop() {
  const search = app.search;
  if (!search) return;
  const started = performance.now();
  if (search.kind === "analyse") app.analysed = positionKey();
  forgetPendingThreats();
  await app.engine.stop();
  document.body.dataset.stopMs = String(Math.round(performance.now() - started));
  // The stopped move or hint has been answered (and played or shown) by the next task.
  await new Promise((resolve) => setTimeout(resolve, 0));
  if (!app.engine.stopsInPlace)
    say(`Stop restarted ${ENGINE}'s engine: this page is not cross-origin isolated, so a search cannot be stopped in place.`);
  if (app.search === search) {
    app.token++;
    app.search = null;
    stopClock();
    panel.progress(null);
    if (search.kind === "move") {
      settings.vireoPlays = "neither";
      say(`Stopped: ${ENGINE} now plays neither side. Choose its side under “Vireo plays” to go on.`);
    }
  }
  update();
}

function threatsWanted() {
  if (!app.showThreats || failed() || app.mode === "setup") return;
  const key = positionKey();
  if (app.threatView && app.threatView.key === key) return;
  app.threatView = { key, view: null };
  app.engine.threats(board().position()).then((threats) => {
    if (app.threatView && app.threatView.key === key) {
      app.threatView.view = threats;
      document.body.dataset.threats = key;
      overlay();
    }
  }, () => {});
}

/** Starts what the position asks of the engine, if anything. */
function think() {
  if (app.search || failed() || app.mode === "setup") return;
  threatsWanted();
  if (over()) return;
  const b = board();
  if (app.mode === "play" && app.line.atEnd() && enginePlays(b.toMove())) engineMove();
  else if (app.mode === "analyse" && app.analysed !== positionKey()) analyse();
}

// The clock: shown beside the status while the engine thinks, outside the live region, so that
// a screen reader announces the thinking once.
let clockTimer = null;
function startClock() {
  stopClock();
  const started = performance.now();
  const tick = () => { page.clock.textContent = `${((performance.now() - started) / 1000).toFixed(1)} s`; };
  tick();
  clockTimer = setInterval(tick, 100);
}
function stopClock() {
  clearInterval(clockTimer);
  clockTimer = null;
  page.clock.textContent = "";
}

// ----------------------------------------------------------------------------------------------
// The position and what people do with it

function positionKey() {
  return positionCode(app.line.shown());
}

function over() {
  return board().outcome() !== null;
}

/** Every change of position, mode or settings ends here: stale searches stop, the page is
 *  drawn, the state kept, and the engine asked for what the position needs. */
function update() {
  const key = positionKey();
  if (app.shownKey !== key) {
    app.hint = null;
    if (app.search && app.search.kind !== "move") dropSearch();
    if (app.reportFor !== key) panel.show(null);
    app.shownKey = key;
  }
  show();
  keep();
  think();
  show();
}

function cellChosen(cell) {
  if (app.mode === "setup") return setupCell(cell);
  const b = board();
  if (failed()) return say(`${app.engine.failure} Press Restart the engine to go on.`);
  if (b.outcome()) return say("The game is over: take back, go back through the moves, or start a new game.");
  if (b.at(cell)) return say(`${cellName(cell)} is already taken.`);
  if (app.search && app.search.kind === "move") return say(`${ENGINE} is thinking: wait for its move, or press Stop.`);
  if (app.mode === "play" && enginePlays(b.toMove()))
    return say(`It is ${ENGINE}'s move (${colourName(b.toMove())}) here: go back to a move of yours, or analyse.`);
  const dropped = app.line.play(cell);
  app.live = true;
  if (dropped > 0) {
    say(`A new line from move ${app.line.place}: the old continuation (${dropped} move${dropped > 1 ? "s" : ""}) ` +
      "is kept aside until the next new line.");
    showRestore(true);
  } else {
    say("");
  }
  update();
}

function showRestore(on) {
  let button = $("restore-line");
  if (!on) { if (button) button.remove(); return; }
  if (!button) {
    button = document.createElement("button");
    button.id = "restore-line";
    button.type = "button";
    button.textContent = "Bring back the old line";
    button.addEventListener("click", () => {
      if (!app.line.dropped || app.search?.kind === "move") return;
      app.line.restore();
      app.live = false;
      showRestore(false);
      say("The old line is back.");
      update();
    });
    page.message.after(button);
  }
}

function goTo(n) {
  if (app.mode === "setup" || (app.search && app.search.kind === "move")) return;
  if (app.line.go(n)) {
    app.live = false;
    update();
  }
}

function takeBack() {
  const line = app.line;
  if (!canTakeBack()) return;
  let n = 1;
  if (app.mode === "play" && personPlaysOne()) {
    // Back to before the person's last move: a pair, or one after a winning move of theirs.
    const b = board();
    n = 0;
    do {
      n++;
    } while (n < line.place && enginePlays(b.at(line.moves[line.place - n])));
  }
  line.takeBack(n);
  app.live = false;
  showRestore(false);
  say("");
  update();
}

function canTakeBack() {
  const line = app.line;
  if (app.mode === "setup" || failed() || line.place === 0 || !line.atEnd()) return false;
  if (app.search && app.search.kind === "move") return false;
  if (app.mode === "play" && settings.vireoPlays === "both") return false;
  if (app.mode === "play" && personPlaysOne())
    return line.moves.slice(0, line.place).some((cell) => !enginePlays(board().at(cell)));
  return true;
}

// ----------------------------------------------------------------------------------------------
// Drawing the page

function resultText(b) {
  const outcome = b.outcome();
  if (!outcome) return null;
  if (outcome.kind === "full") return "The board is full: a draw.";
  const row = rowWords(outcome.line.length);
  const winner = outcome.winner;
  if (app.live && app.mode === "play" && app.line.atEnd() && personPlaysOne())
    return enginePlays(winner) ? `${ENGINE} wins with ${row} in a row.` : `You win with ${row} in a row!`;
  return `${sideName(winner)} wins with ${row} in a row.`;
}

function statusText(b) {
  const toMove = sideName(b.toMove());
  if (failed()) return `${app.engine.failure}`;
  if (app.mode === "setup") return `Set up: click cells to place or lift stones; ${toMove} to move.`;
  const result = resultText(b);
  if (result) return result;
  const note = standardSixNote(b);
  const search = app.search;
  if (search && search.kind === "move") return `${note}${ENGINE} (${toMove}) is thinking…`;
  if (search && search.kind === "hint") return `${note}${ENGINE} looks for a hint…`;
  if (app.mode === "analyse") return `${note}${search ? "Analysing" : "Analysis stopped"}: ${toMove} to move.`;
  if (!app.line.atEnd())
    return `Move ${app.line.place} of ${app.line.moves.length} shown: play here to start a new line, or go to the last move.`;
  if (settings.vireoPlays === "neither") return `${note}${toMove} to move; ${ENGINE} plays neither side.`;
  if (!enginePlays(b.toMove())) return `${note}Your move (${colourName(b.toMove())}).`;
  return `${note}${toMove} to move.`;
}

/** Under the standard rule a line longer than five does not win: say so after such a move
 *  (the last, or the one the engine has just answered). */
function standardSixNote(b) {
  if (b.rule !== "standard") return "";
  for (const cell of b.moves.slice(-2).reverse()) {
    const longest = b.longestLine(cell);
    if (longest > 5)
      return `${sideName(b.at(cell))} makes a line of ${longest}, which does not win under the standard rule (exactly five). `;
  }
  return "";
}

function overlay() {
  const threats = app.showThreats && app.threatView && app.threatView.key === positionKey() ? app.threatView.view : null;
  view.show({ line: app.pvLine, hint: app.hint, threats });
}

function show() {
  const line = app.line;
  const b = app.mode === "setup" ? draftBoard() : board();
  const outcome = b.outcome();
  view.draw(b, outcome && outcome.kind === "five" ? outcome.line : null);
  overlay();
  showMoves();
  chart.draw(line.values, line.place);
  const search = app.search;
  const broken = failed();
  const thinking = search && search.kind === "move";
  const setup = app.mode === "setup";
  const status = statusText(b);
  if (page.status.textContent !== status) page.status.textContent = status;  // announced once
  document.body.dataset.state = broken ? "failed" : setup ? "setup" : thinking ? "thinking"
    : search ? "analysing" : outcome ? "over" : "ready";
  document.body.dataset.mode = app.mode;
  document.body.dataset.engine = app.engine.state;
  document.body.dataset.search = search ? search.kind : "";
  for (const [button, mode] of [[page.modePlay, "play"], [page.modeAnalyse, "analyse"], [page.modeSetup, "setup"]]) {
    button.setAttribute("aria-pressed", String(app.mode === mode));
    button.disabled = broken || thinking;
  }
  page.vireoPlays.value = settings.vireoPlays;
  page.modeAnalyse.textContent = app.mode === "analyse" && !search && app.analysed === positionKey() ? "Analyse again" : "Analyse";
  page.modeAnalyse.disabled = broken || thinking || (app.mode === "analyse" && !!search);
  page.stop.disabled = !search;
  page.hint.disabled = broken || !!search || !!outcome || setup;
  page.threats.disabled = broken || setup;
  page.threats.setAttribute("aria-pressed", String(app.showThreats));
  const still = broken || thinking || setup;
  page.first.disabled = still || line.place === 0;
  page.back.disabled = still || line.place === 0;
  page.forward.disabled = still || line.atEnd();
  page.last.disabled = still || line.atEnd();
  page.takeBack.disabled = !canTakeBack();
  page.takeBack.textContent = app.mode === "play" && personPlaysOne() ? "Take back" : "Take back one";
  page.save.disabled = line.moves.length === 0 || line.setup !== null || setup;
  page.save.title = line.setup ? "A set-up position is shared by its link; records hold games from the empty board." : "";
  page.load.disabled = thinking || setup;
  page.loadButton.classList.toggle("disabled", page.load.disabled);
  page.setupTools.hidden = !setup;
  page.shareLink.value = shareLink(line.shown());
  let restart = $("restart");
  if (broken && !restart) {
    restart = document.createElement("button");
    restart.id = "restart";
    restart.type = "button";
    restart.textContent = "Restart the engine";
    restart.addEventListener("click", () => {
      forgetPendingThreats();
      app.engine.restart();
      app.analysed = null;
      say("");
      update();
    });
    page.status.parentElement.after(restart);
  } else if (!broken && restart) {
    restart.remove();
  }
}

function showMoves() {
  const line = app.line;
  const items = line.moves.map((cell, i) => {
    const item = document.createElement("li");
    const button = document.createElement("button");
    button.type = "button";
    button.dataset.move = String(i + 1);
    const colour = (line.setup ? (i % 2 === 0 ? line.setup.toMove : 3 - line.setup.toMove) : (i % 2 === 0 ? BLACK : WHITE));
    item.className = colourName(colour);
    button.textContent = `${i + 1}. ${cellName(cell)} (${formatXY(cell)})`;
    if (i + 1 === line.place) item.setAttribute("aria-current", "step");
    if (i + 1 > line.place) item.classList.add("ahead");
    item.appendChild(button);
    return item;
  });
  page.moves.replaceChildren(...items);
  // The shown move (the newest, in play) stays in view, scrolling the list only.
  const current = page.moves.querySelector('[aria-current="step"]') || (line.place === 0 && page.moves.firstElementChild);
  if (current) {
    const list = page.moves;
    const box = list.getBoundingClientRect();
    const item = current.getBoundingClientRect();
    if (item.top < box.top) list.scrollTop -= box.top - item.top;
    else if (item.bottom > box.bottom) list.scrollTop += item.bottom - box.bottom;
  }
}

function keep() {
  saveState({
    settings, mode: app.mode === "setup" ? "play" : app.mode, threats: app.showThreats, line: app.line.toJSON(),
  });
}

// ----------------------------------------------------------------------------------------------
// Set-up

function draftBoard() {
  return replay([], settings.size, defaultRule(settings.size), app.draft);
}

function enterSetup() {
  if (app.mode === "setup") return;
  dropSearch();
  app.draft = setupOf(board());
  app.before = app.mode;
  app.mode = "setup";
  page.setupToMove.value = colourName(app.draft.toMove);
  say("Place stones of either colour; Done starts from the position (its move order is not kept).");
  update();
}

function setupCell(cell) {
  const draft = app.draft;
  const key = String(cell);
  const without = (list) => list.filter((c) => String(c) !== key);
  const had = draft.black.some((c) => String(c) === key) ? "black" : draft.white.some((c) => String(c) === key) ? "white" : null;
  draft.black = without(draft.black);
  draft.white = without(draft.white);
  const colour = page.setupColour.value;
  if (colour !== "erase" && had !== colour) draft[colour].push(cell);
  show();
}

function finishSetup() {
  const draft = app.draft;
  const b = draftBoard();
  const five = b.anyFive();
  if (five) return say(`This position already holds a winning line (${five.map(cellName).join(" ")}): lift a stone first.`);
  if (b.isFull()) return say("The board is full: lift a stone first.");
  const plain = draft.black.length === 0 && draft.white.length === 0 && draft.toMove === BLACK;
  app.line = new Line(settings.size, plain ? null : { ...draft });
  app.mode = app.before === "analyse" ? "analyse" : "play";
  app.draft = null;
  app.analysed = null;
  app.live = false;
  showRestore(false);
  say(`Position set up: ${sideName(draft.toMove)} to move.`);
  update();
}

// ----------------------------------------------------------------------------------------------
// Settings, games, records and links

/** Asks in the page before a game in progress is discarded; Enter keeps the game. */
function confirmDiscard(text, yes, no = () => {}) {
  const line = app.line;
  if ((line.moves.length === 0 && line.setup === null) || (over() && line.atEnd())) return yes();
  page.confirmText.textContent = text;
  page.confirm.hidden = false;
  page.confirmNo.focus();
  const close = (action) => {
    page.confirm.hidden = true;
    page.confirmYes.onclick = page.confirmNo.onclick = null;
    action();
  };
  page.confirmYes.onclick = () => close(yes);
  page.confirmNo.onclick = () => close(no);
}

function newGame(size, setup = null, moves = []) {
  dropSearch();
  if (size !== app.line.size || !app.engine || failed()) newEngine(size);
  settings.size = size;
  page.size.value = String(size);
  app.line = new Line(size, setup, moves);
  if (app.mode === "setup") app.mode = "play";
  app.analysed = null;
  app.threatView = null;
  app.live = false;
  showRestore(false);
  panel.show(null);
  update();
}

function gameWords() {
  const line = app.line;
  const moves = `${line.moves.length} move${line.moves.length === 1 ? "" : "s"}`;
  return `the ${line.size} × ${line.size} game in progress (${line.setup ? `set up, ${moves}` : moves})`;
}

function sizeChosen() {
  const size = Number(page.size.value);
  if (size === app.line.size) return;
  page.size.value = String(app.line.size);
  confirmDiscard(`Start a new ${size} × ${size} game? This discards ${gameWords()}.`, () => {
    newGame(size);
    say(`A new ${size} × ${size} game.`);
  }, () => say(`The ${app.line.size} × ${app.line.size} game goes on.`));
}

function sidesChosen() {
  settings.vireoPlays = page.vireoPlays.value;
  if (app.search && app.search.kind === "move" && !enginePlays(board().toMove())) dropSearch();
  const words = { white: "White", black: "Black", both: "both sides", neither: "neither side" }[settings.vireoPlays];
  say(`${ENGINE} plays ${words} from now on.`);
  update();
}

function secondsChosen(final) {
  const seconds = Number(page.seconds.value);
  if (page.seconds.value !== "" && seconds >= 0.1 && seconds <= 600) {
    if (seconds !== settings.seconds) {
      settings.seconds = seconds;
      say(`${seconds} s per move from ${ENGINE}'s next move.`);
      keep();
    }
  } else if (final) {
    page.seconds.value = String(settings.seconds);
    say(`Seconds per move run from 0.1 to 600; it stays ${settings.seconds} s.`);
  }
}

function timestamp(date, dateSeparator, middle, timeSeparator) {
  const two = (n) => String(n).padStart(2, "0");
  return [date.getFullYear(), two(date.getMonth() + 1), two(date.getDate())].join(dateSeparator) + middle +
    [two(date.getHours()), two(date.getMinutes()), two(date.getSeconds())].join(timeSeparator);
}

function saveGame() {
  const line = app.line;
  const b = replay(line.moves, line.size, line.rule);
  const outcome = b.outcome();
  const result = !outcome ? "unfinished" : outcome.kind === "full" ? "draw, the board is full"
    : `${colourName(outcome.winner)} wins with ${rowWords(outcome.line.length)} in a row`;
  const now = new Date();
  const player = (colour) => (enginePlays(colour) ? `${ENGINE} in the browser` : "human");
  const text = formatRecord({
    size: b.size, rule: b.rule, moves: b.moves,
    comments: [`vireo web ${timestamp(now, "-", " ", ":")}`, `black: ${player(BLACK)}`,
      `white: ${player(WHITE)}`, `${settings.seconds} s per engine move`, `result: ${result}`],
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
  confirmDiscard(`Load ${file.name}? This discards ${gameWords()}.`, () => {
    newGame(record.size, null, record.moves);
    say(`Loaded ${file.name}: ${record.moves.length} moves.`);
  }, () => say(`${file.name} was not loaded; the game goes on.`));
}

/** The position of the address's code, or null (with a message) when it cannot be used. */
function linkedPosition(hash) {
  try {
    const position = parseCode(hash);
    new Line(position.size, position.setup, position.moves);
    const b = replay([], position.size, defaultRule(position.size), position.setup);
    const five = position.setup && b.anyFive();
    if (five) throw new Error("its set-up already holds a winning line");
    return position;
  } catch (error) {
    say(`The link's position could not be opened: ${error.message}.`);
    return null;
  }
}

async function copyLink() {
  const link = page.shareLink.value;
  try {
    await navigator.clipboard.writeText(link);
    say("The link to this position is copied.");
  } catch {
    page.shareLink.select();
    say("Copy the selected link (the browser refused to copy it for the page).");
  }
}

// ----------------------------------------------------------------------------------------------
// Wiring

function setMode(mode) {
  if (mode === "setup") return enterSetup();
  if (app.mode === "setup") {
    app.mode = mode;
    app.draft = null;
    say("The set-up was left; the position is as before.");
    update();
    return;
  }
  if (mode === "analyse" && app.mode === "analyse") app.analysed = null;  // analyse again
  if (mode !== app.mode) dropSearch();
  app.mode = mode;
  app.analysed = null;
  update();
}

page.modePlay.addEventListener("click", () => setMode("play"));
page.modeAnalyse.addEventListener("click", () => setMode("analyse"));
page.modeSetup.addEventListener("click", () => setMode("setup"));
page.stop.addEventListener("click", stop);
page.hint.addEventListener("click", hint);
page.threats.addEventListener("click", () => {
  app.showThreats = !app.showThreats;
  if (app.showThreats && app.search && app.search.kind === "analyse") {
    dropSearch();   // the threats are read first; the analysis starts again after them
    app.analysed = null;
  }
  app.threatView = null;
  update();
});
page.first.addEventListener("click", () => goTo(0));
page.back.addEventListener("click", () => goTo(app.line.place - 1));
page.forward.addEventListener("click", () => goTo(app.line.place + 1));
page.last.addEventListener("click", () => goTo(app.line.moves.length));
page.takeBack.addEventListener("click", takeBack);
page.moves.addEventListener("click", (event) => {
  const button = event.target.closest("[data-move]");
  if (button) goTo(Number(button.dataset.move));
});
page.size.addEventListener("change", sizeChosen);
page.vireoPlays.addEventListener("change", sidesChosen);
page.seconds.addEventListener("input", () => secondsChosen(false));
page.seconds.addEventListener("change", () => secondsChosen(false));
page.seconds.addEventListener("blur", () => secondsChosen(true));
page.seconds.addEventListener("keydown", (event) => {
  if (event.key === "Enter") {
    event.preventDefault();
    secondsChosen(true);
  }
});
page.level.addEventListener("change", () => {
  settings.level = page.level.value;
  keep();
});
page.newGame.addEventListener("click", () =>
  confirmDiscard(`Start a new game? This discards ${gameWords()}.`, () => { newGame(app.line.size); say("A new game."); },
    () => say("The game goes on.")));
page.save.addEventListener("click", saveGame);
page.load.addEventListener("change", () => {
  const file = page.load.files[0];
  page.load.value = "";
  if (file) loadGame(file);
});
page.copyLink.addEventListener("click", copyLink);
page.setupClear.addEventListener("click", () => {
  app.draft.black = [];
  app.draft.white = [];
  show();
});
page.setupToMove.addEventListener("change", () => {
  app.draft.toMove = page.setupToMove.value === "white" ? WHITE : BLACK;
  show();
});
page.setupDone.addEventListener("click", finishSetup);

function typing(target) {
  return target.closest && target.closest("input, select, textarea, [role=alertdialog]");
}

document.addEventListener("keydown", (event) => {
  if (event.key === " " && app.search && !typing(event.target)) {
    event.preventDefault();
    event.stopPropagation();
    stop();
    return;
  }
  if (typing(event.target) || event.altKey || event.ctrlKey || event.metaKey) return;
  const onBoard = event.target.closest && event.target.closest("#board");
  const keys = {
    Home: () => goTo(0), End: () => goTo(app.line.moves.length),
    ArrowLeft: onBoard ? null : () => goTo(app.line.place - 1),
    ArrowRight: onBoard ? null : () => goTo(app.line.place + 1),
  };
  if (keys[event.key]) {
    event.preventDefault();
    keys[event.key]();
  }
}, true);

if (Array.isArray(engineModule.LEVELS) && engineModule.LEVELS.length) {
  const full = new Option("full strength (seconds per move)", "");
  page.level.replaceChildren(full, ...engineModule.LEVELS.map((level, i) => new Option(level.name, String(i))));
  $("level-label").hidden = false;
}

/** The address without its position code, so that a reload resumes the kept game. */
function forgetHash() {
  history.replaceState(null, "", window.location.pathname + window.location.search);
}

/** A link opened in the running page (pasted into its address, say). */
window.addEventListener("hashchange", () => {
  if (window.location.hash.length <= 1) return;
  const position = linkedPosition(window.location.hash);
  forgetHash();
  if (!position) return;
  confirmDiscard(`Open the position of the link? This discards ${gameWords()}.`, () => {
    newGame(position.size, position.setup, position.moves);
    say("The position of the link is on the board.");
  }, () => say("The link was not opened; the game goes on."));
});

function start() {
  const kept = loadState();
  let line = null;
  if (kept) {
    Object.assign(settings, kept.settings);
    app.mode = kept.mode === "analyse" ? "analyse" : "play";
    app.showThreats = !!kept.threats;
    try {
      line = Line.fromJSON(kept.line);
    } catch {
      line = null;
    }
  }
  if (window.location.hash.length > 1) {
    const position = linkedPosition(window.location.hash);
    forgetHash();
    if (position) {
      const same = line && positionCode(line.shown()) === positionCode(position);
      if (!same) {
        line = new Line(position.size, position.setup, position.moves);
        say(line.moves.length || line.setup ? "The position of the link is on the board." : "");
      }
    }
  }
  line = line || new Line(settings.size);
  settings.size = line.size;
  page.size.value = String(settings.size);
  page.vireoPlays.value = settings.vireoPlays;
  page.seconds.value = String(settings.seconds);
  page.level.value = settings.level;
  if (page.level.value !== settings.level) settings.level = "";
  app.line = line;
  newEngine(line.size);
  update();
  performance.mark("vireo-board-shown");
}

start();

if ("serviceWorker" in navigator && window.isSecureContext) {
  navigator.serviceWorker.register("sw.js").then(() => navigator.serviceWorker.ready).then(() => {
    document.body.dataset.offline = "ready";
  }, () => {
    document.body.dataset.offline = "unavailable";
  });
}
