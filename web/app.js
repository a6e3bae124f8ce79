// The page: Vireo's board with a game, an analysis or a set-up on it, the engine in its Web
// Worker behind engine.js. This module joins the parts: it reads what people do, decides when
// the engine searches, and keeps the state (storage.js) so that a reload resumes.
import { BLACK, WHITE, cellName, colourName, defaultRule, formatXY, replay } from "./game.js";
import { BoardView } from "./board.js";
import { Line, setupOf } from "./line.js";
import { AnalysisPanel, sideName, valueWords } from "./analysis.js";
import { Chart } from "./chart.js";
import { loadState, positionCode, saveState, shareLink } from "./storage.js";
import { positionOfCode, positionOfRecord, recordOf } from "./readers.js";
import { Searches } from "./search.js";
import { sortThreats, threatWords } from "./threats.js";
import { markOf } from "./review.js";
import { drawMoves, shownMoveInView } from "./moves.js";
import { boardPicture, download, timestamp } from "./files.js";
import { ENGINE, StatusLine, candidateLabel, endWords, levelMoveWords, rowWords, statusText } from "./report-view.js";
import { ConfirmBox } from "./confirm.js";
import * as engineModule from "./engine.js";

const { EngineClient } = engineModule;

const $ = (id) => document.getElementById(id);
const page = {
  status: $("status"), clock: $("clock"), message: $("message"), moves: $("moves"),
  size: $("size"), vireoPlays: $("vireo-plays"), seconds: $("seconds"), level: $("level"),
  modePlay: $("mode-play"), modeAnalyse: $("mode-analyse"), modeSetup: $("mode-setup"),
  stop: $("stop"), hint: $("hint"), threats: $("threats"), review: $("review"),
  first: $("first"), back: $("back"), forward: $("forward"), last: $("last"), takeBack: $("take-back"),
  newGame: $("new-game"), save: $("save"), load: $("load"), loadButton: $("load-button"),
  copyLink: $("copy-link"), shareLink: $("share-link"), settingsBox: $("settings-box"),
  rotate: $("rotate"), flip: $("flip"), picture: $("picture"), threatsClosed: $("threats-closed"),
  numbers: $("numbers"), candidates: $("candidates"),
  setupTools: $("setup-tools"), setupColour: $("setup-colour"), setupToMove: $("setup-to-move"),
  setupClear: $("setup-clear"), setupDone: $("setup-done"),
};

const settings = { size: 15, vireoPlays: "white", seconds: 2, level: "", numbers: false, candidates: 3 };
const app = {
  line: new Line(15),
  mode: "play",          // "play" | "analyse" | "setup"
  engine: null,
  analysed: null,        // the code of the position whose analysis ended (not started again)
  showThreats: false,
  showClosed: false,     // closed threes drawn too
  threatView: null,      // {key, view}: the threats of the position of key, sorted (threats.js)
  hint: null,
  pvLine: null,
  candidates: null,      // {key, list}: the best moves of the analysis of the position of key
  reviewing: null,       // {done, count}: the positions of the running review
  live: false,           // whether the line's last move was played here, now (who won is told)
  draft: null,           // the set-up being made
  before: "play",        // the mode that the set-up was entered from
  shownKey: undefined,   // the position drawn last
  reportFor: null,       // the position that the report in the panel is of
};

const view = new BoardView($("board"), cellChosen);
const panel = new AnalysisPanel($("analysis"), (line) => { app.pvLine = line; overlay(); });
const chart = new Chart($("chart"), (n) => goTo(n));
const statusLine = new StatusLine(page.status, page.clock);
const confirmBox = new ConfirmBox($("confirm"), $("confirm-text"), $("confirm-yes"), $("confirm-no"));
const searches = new Searches(() => app.engine, (on) => {
  if (on) return statusLine.startClock();
  statusLine.stopClock();
  panel.progress(null);
});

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
  if (searches.drop()) forgetPendingThreats();
}

/** The running search's progress, shown while it is the page's current search. */
function progressOf(token) {
  return (progress) => { if (searches.current(token)) panel.progress(progress); };
}

function searchFailed(token, error) {
  if (!searches.finish(token)) return;
  if (!failed() && !error.stopped) say(`${ENGINE}'s answer could not be used: ${error.message}`);
  show();
}

function playOptions() {
  return settings.level !== "" ? { level: Number(settings.level) } : { seconds: settings.seconds };
}

/** What the engine's move and a hint share: a search of `kind` for a move of the shown
 *  position by ask(position); the board searched with the answer ({move, report}), or null
 *  when the answer failed or is stale. */
async function askMove(kind, ask) {
  const b = board();
  const token = searches.start(kind);
  show();
  let answer;
  try {
    answer = await ask(b.position(), progressOf(token));
  } catch (error) {
    searchFailed(token, error);
    return null;
  }
  return searches.finish(token) ? { b, ...answer } : null;
}

const sameCell = (a, b) => !!a && !!b && a[0] === b[0] && a[1] === b[1];

/** The line of a report on a move, from the position after the move: its first cell is
 *  the move itself, unless the move was forced and the line is already the one after it. */
function lineAfter(report, move) {
  const pv = report.pv || [];
  return sameCell(pv[0], move) ? pv.slice(1) : pv;
}

async function engineMove() {
  const n = app.line.place;
  const got = await askMove("move", (position, onProgress) =>
    app.engine.play(position, { ...playOptions(), onProgress }));
  if (!got) return;
  const { b, move, report } = got;
  const why = move ? b.refusal(move) : "no move";
  if (why) {
    say(`${ENGINE} answered ${move ? formatXY(move) : "no move"}, which cannot be played (${why}). Press Hint or take back to go on.`);
    settings.vireoPlays = "neither";
    update();
    return;
  }
  app.line.play(move);
  const after = lineAfter(report, move);
  const outcome = board().outcome();
  const level = playOptions().level !== undefined ? engineModule.LEVELS[playOptions().level] : null;
  if (level) {
    // A level's shallow search, or its slip, says nothing worth keeping of the position.
    panel.show({ ...report, pv: [] }, `${ENGINE} (${sideName(report.side)})`,
      outcome ? endWords(outcome) : levelMoveWords(move, level));
  } else {
    // Kept as the value of the position after the move: a win of the mover's is one move nearer.
    const toEnd = report.movesToEnd > 1 ? report.movesToEnd - 1 : report.movesToEnd;
    app.line.setValue(n + 1, report.side, { ...report, movesToEnd: toEnd }, after);
    panel.show({ ...report, pv: outcome ? [] : after, lineFirst: 3 - report.side },
      `${ENGINE} (${sideName(report.side)})`, outcome ? endWords(outcome) : null);
  }
  app.live = true;
  app.reportFor = positionKey();
  update();
}

async function analyse() {
  const b = board();
  const n = app.line.place;
  const side = b.toMove();
  const code = positionKey();
  const token = searches.start("analyse");
  show();
  const iteration = (report) => {
    if (!searches.current(token)) return;
    app.line.setValue(n, side, report, report.pv || []);
    app.reportFor = code;
    app.candidates = { key: code, list: report.candidates || [] };
    panel.show(report, "Analysis");
    chart.draw(app.line.values, app.line.place);
    overlay();
  };
  let last;
  try {
    last = await app.engine.analyse(b.position(), iteration,
      { candidates: settings.candidates, onProgress: progressOf(token) });
  } catch (error) {
    if (searches.current(token)) app.analysed = code;
    searchFailed(token, error);
    return;
  }
  if (!searches.finish(token)) return;
  app.analysed = code;
  if (last) iteration(last);
  update();
}

/** A hint searches at full strength, whatever the engine's level in the game. */
async function hint() {
  if (searches.running || failed() || over()) return;
  const got = await askMove("hint", (position, onProgress) =>
    app.engine.hint(position, { seconds: settings.seconds, onProgress }));
  if (!got) return;
  const { b, move, report } = got;
  if (!move) return show();
  app.hint = move;
  app.reportFor = positionKey();
  panel.show(report, "Hint");
  say(`Hint for ${sideName(b.toMove())}: ${cellName(move)}. ${valueWords(report)}.`);
  show();
}

/** Whether the position after n moves of the line is a finished game. */
function overAfter(n) {
  const line = app.line;
  return replay(line.moves.slice(0, n), line.size, line.rule, line.setup).outcome() !== null;
}

/** The marks of the line's moves from a review (null where a move's review is not done). */
function moveMarks() {
  return app.line.moves.map((_, i) => markOf(app.line, i, overAfter));
}

/** Reviews the game on the board: every position of the line searched for the seconds per
 *  move, from the first not yet reviewed (so a stopped review resumes), each move then marked
 *  from the value it lost. Going to another position or Stop ends it; Review goes on. */
async function review() {
  if (searches.running || failed() || app.mode === "setup") return;
  const line = app.line;
  const todo = [];
  for (let n = 0; n <= line.moves.length; n++) if (!line.reviewed(n) && !overAfter(n)) todo.push(n);
  if (todo.length === 0) return say(reviewSummary());
  const token = searches.start("review");
  document.body.dataset.reviewFrom = String(todo[0]);
  app.reviewing = { done: 0, count: todo.length };
  show();
  for (const n of todo) {
    const b = replay(line.moves.slice(0, n), line.size, line.rule, line.setup);
    let answer;
    try {
      answer = await app.engine.hint(b.position(), { seconds: settings.seconds });
    } catch (error) {
      app.reviewing = null;
      searchFailed(token, error);
      return;
    }
    // A stopped search answers with what it had: not a review of the position.
    if (!searches.current(token) || app.line !== line || answer.report.stopped) return;
    if (answer.move) {
      line.setValue(n, b.toMove(), answer.report, answer.report.pv || []);
      line.setBest(n, answer.move);
    }
    app.reviewing.done++;
    show();
  }
  app.reviewing = null;
  searches.finish(token);
  say(reviewSummary());
  if (app.reportFor !== positionKey()) showKept();
  update();
}

/** The review's marks in words: how many of each, for the message line. */
function reviewSummary() {
  const marks = moveMarks().filter(Boolean);
  if (marks.length === 0) return "No move is reviewed yet.";
  const count = (mark, one, many) => {
    const n = marks.filter((m) => m.mark === mark).length;
    return `${n} ${n === 1 ? one : many}`;
  };
  return `Review: ${marks.length} move${marks.length === 1 ? "" : "s"}: ${count("best", "best", "best")}, ` +
    `${count("good", "good", "good")}, ${count("inaccuracy", "inaccuracy", "inaccuracies")}, ` +
    `${count("mistake", "mistake", "mistakes")}, ${count("blunder", "blunder", "blunders")}.`;
}

/** Stop: an analysis keeps its last completed result; a move of the engine's in a game or a
 *  hint is answered at once with the best move found so far ("move now"); a review stops and
 *  goes on from where it stopped. A move stopped before the engine found one is abandoned,
 *  and the engine plays on only when asked. */
async function stop() {
  const search = searches.running;
  if (!search) return;
  if (search.kind === "analyse") {
    app.analysed = positionKey();
  } else if (search.kind === "review") {
    app.reviewing = null;
    say("The review is stopped: Review goes on from where it stopped.");
  }
  forgetPendingThreats();
  const ms = await searches.stop();
  document.body.dataset.stopMs = String(Math.round(ms));
  if (!app.engine.stopsInPlace)
    say(`Stop restarted ${ENGINE}'s engine: this page is not cross-origin isolated, so a search cannot be stopped in place.`);
  if (search.kind === "move" && !search.answered) {
    settings.vireoPlays = "neither";
    say(`Stopped: ${ENGINE} now plays neither side. Choose its side under “Vireo plays” to go on.`);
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
      app.threatView.view = sortThreats(threats);
      document.body.dataset.threats = key;
      overlay();
    }
  }, () => {});
}

/** Starts what the position asks of the engine, if anything. */
function think() {
  if (searches.running || failed() || app.mode === "setup") return;
  threatsWanted();
  if (over()) return;
  const b = board();
  if (app.mode === "play" && app.line.atEnd() && enginePlays(b.toMove())) engineMove();
  else if (app.mode === "analyse" && app.analysed !== positionKey()) analyse();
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
    if (searches.running && !searches.is("move")) dropSearch();
    if (app.reportFor !== key) showKept();
    app.shownKey = key;
  }
  show();
  keep();
  think();
  show();
}

/** The report of an earlier search of the shown position, from the values kept on its line
 *  (those the chart draws), or a blank report where nothing is known. */
function showKept() {
  const kept = app.mode === "setup" || over() ? null : app.line.keptReport(app.line.place);
  app.reportFor = kept ? positionKey() : null;
  panel.show(kept, kept ? "Earlier search" : "");
}

function cellChosen(cell) {
  if (app.mode === "setup") return setupCell(cell);
  const b = board();
  if (failed()) return say(`${app.engine.failure} Press Restart the engine to go on.`);
  if (b.outcome()) return say("The game is over: take back, go back through the moves, or start a new game.");
  if (b.at(cell)) return say(`${cellName(cell)} is already taken.`);
  if (searches.is("move")) return say(`${ENGINE} is thinking: wait for its move, or press Stop.`);
  if (app.mode === "play" && enginePlays(b.toMove()))
    return say(`It is ${ENGINE}'s move (${colourName(b.toMove())}) here: go back to a move of yours, or analyse.`);
  const dropped = app.line.play(cell);
  app.live = true;
  if (dropped > 0) {
    say(`A new line from move ${app.line.place}: the old continuation (${dropped} move${dropped > 1 ? "s" : ""}) ` +
      "stays as a variation.");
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
      if (!app.line.dropped || searches.is("move")) return;
      app.line.restore();
      app.live = false;
      showRestore(false);
      say("The old line is back.");
      update();
    });
    page.message.after(button);
  }
}

/** Follows a variation of the move list and shows its first move. */
function chooseVariation(n, index) {
  if (app.mode === "setup" || searches.is("move")) return;
  if (!app.line.choose(n, index)) return;
  app.live = false;
  showRestore(!!app.line.dropped);
  say(`The variation from move ${n + 1} is on the board.`);
  update();
}

function goTo(n) {
  if (app.mode === "setup" || searches.is("move")) return;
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
  if (searches.is("move")) return false;
  if (app.mode === "play" && settings.vireoPlays === "both") return false;
  if (app.mode === "play" && personPlaysOne())
    return line.moves.slice(0, line.place).some((cell) => !enginePlays(board().at(cell)));
  return true;
}

// ----------------------------------------------------------------------------------------------
// Drawing the page

/** The level Vireo plays at (one of engine.js's LEVELS), or null at full strength. */
function chosenLevel() {
  return settings.level !== "" && engineModule.LEVELS ? engineModule.LEVELS[Number(settings.level)] : null;
}

/** The session as the status line tells it (report-view.js). */
function statusSession() {
  const line = app.line;
  return { broken: failed(), failure: app.engine.failure, mode: app.mode, search: searches.running,
    reviewing: app.reviewing, live: app.live, atEnd: line.atEnd(), place: line.place, count: line.moves.length,
    vireoPlays: settings.vireoPlays, enginePlays, personPlaysOne: personPlaysOne(), level: chosenLevel() };
}

function shownThreats() {
  return app.showThreats && app.threatView && app.threatView.key === positionKey() ? app.threatView.view : null;
}

/** The candidates of the analysis of the shown position, as the board draws them: each
 *  cell with its value in short (candidateLabel), best first; null when there are none. */
function shownCandidates() {
  const kept = app.candidates;
  if (app.mode !== "analyse" || !kept || kept.key !== positionKey() || kept.list.length < 2) return null;
  return kept.list.map((candidate) => ({ cell: candidate.move, label: candidateLabel(candidate) }));
}

function overlay() {
  const threats = app.mode === "setup" ? null : shownThreats();
  const candidates = shownCandidates();
  view.show({ line: app.pvLine, hint: app.hint, threats, closed: app.showClosed, candidates });
  const legend = $("threat-legend");
  legend.hidden = !app.showThreats || app.mode === "setup";
  $("threats-closed").checked = app.showClosed;
  const words = threats ? threatWords(threats, app.showClosed) : app.showThreats ? "Reading the threats…" : "";
  if ($("threat-words").textContent !== words) $("threat-words").textContent = words;
  // What the board shows beside its stones, for those who do not see it.
  const notes = [];
  if (app.hint) notes.push(`Hint: ${cellName(app.hint)}.`);
  if (candidates) notes.push(`Candidates: ${candidates.map((c) => `${cellName(c.cell)} ${c.label}`).join(", ")}.`);
  if (app.pvLine) notes.push(`Numbered stones: ${app.pvLine.cells.map(cellName).join(" ")}.`);
  if (threats) notes.push(`Threats. ${words}`);
  const text = notes.join(" ");
  if ($("board-notes").textContent !== text) $("board-notes").textContent = text;
}

/** When each control is disabled, from the state of the session: the mode, whether the
 *  engine failed, what search runs, and where the shown position stands in its line. */
const DISABLED = {
  modePlay: (s) => s.broken || s.thinking,
  modeAnalyse: (s) => s.broken || s.thinking || (s.mode === "analyse" && s.searching),
  modeSetup: (s) => s.broken || s.thinking,
  stop: (s) => !s.searching,
  hint: (s) => s.broken || s.searching || s.over || s.setup,
  review: (s) => s.broken || s.searching || s.setup || s.moves === 0,
  threats: (s) => s.broken || s.setup,
  first: (s) => s.broken || s.thinking || s.setup || s.place === 0,
  back: (s) => s.broken || s.thinking || s.setup || s.place === 0,
  forward: (s) => s.broken || s.thinking || s.setup || s.atEnd,
  last: (s) => s.broken || s.thinking || s.setup || s.atEnd,
  takeBack: () => !canTakeBack(),
  save: (s) => (s.moves === 0 && !s.hasSetup) || s.setup,
  load: (s) => s.thinking || s.setup,
  rotate: (s) => s.broken || s.thinking || s.setup,
  flip: (s) => s.broken || s.thinking || s.setup,
};

function show() {
  const line = app.line;
  const setup = app.mode === "setup";
  const b = setup ? draftBoard() : board();
  const outcome = b.outcome();
  view.draw(b, outcome && outcome.kind === "five" ? outcome.line : null, settings.numbers && !setup);
  overlay();
  showMoves();
  // A set-up is a new start: the line's moves and values are not those of the draft.
  chart.draw(setup ? [null] : line.values, setup ? 0 : line.place, setup ? [] : moveMarks().map((m) => m && m.mark));
  const search = searches.running;
  const broken = failed();
  const thinking = searches.is("move");
  statusLine.show(statusText(b, statusSession()));
  document.body.dataset.state = broken ? "failed" : setup ? "setup" : thinking ? "thinking"
    : search ? "analysing" : outcome ? "over" : "ready";
  document.body.dataset.mode = app.mode;
  document.body.dataset.engine = app.engine.state;
  document.body.dataset.search = search ? search.kind : "";
  for (const [button, mode] of [[page.modePlay, "play"], [page.modeAnalyse, "analyse"], [page.modeSetup, "setup"]])
    button.setAttribute("aria-pressed", String(app.mode === mode));
  const session = { mode: app.mode, setup, broken, thinking, searching: !!search, over: !!outcome,
    place: line.place, atEnd: line.atEnd(), moves: line.moves.length, hasSetup: line.setup !== null };
  for (const [name, disabled] of Object.entries(DISABLED)) page[name].disabled = disabled(session);
  page.vireoPlays.value = settings.vireoPlays;
  page.modeAnalyse.textContent = app.mode === "analyse" && !search && app.analysed === positionKey() ? "Analyse again" : "Analyse";
  page.threats.setAttribute("aria-pressed", String(app.showThreats));
  page.takeBack.textContent = app.mode === "play" && personPlaysOne() ? "Take back" : "Take back one";
  page.save.textContent = line.setup ? "Save position" : "Save game";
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
    page.message.after(restart);
  } else if (!broken && restart) {
    restart.remove();
  }
}

/** The move list, with the review's marks; none in set-up. */
function showMoves() {
  const setup = app.mode === "setup";
  drawMoves(page.moves, app.line, setup || app.line.moves.length === 0 ? [] : moveMarks(), setup);
}

function keep() {
  saveState({
    settings, mode: app.mode === "setup" ? "play" : app.mode, threats: app.showThreats, closed: app.showClosed,
    settingsOpen: page.settingsBox.open, line: app.line.toJSON(),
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
  showRestore(false);
  panel.show(null);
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

/** Asks in the page (confirm.js) before a game in progress is discarded; a game not begun,
 *  or over at its last move, is discarded without a question. */
function confirmDiscard(text, yes, no = () => {}) {
  const line = app.line;
  if ((line.moves.length === 0 && line.setup === null) || (over() && line.atEnd())) return yes();
  confirmBox.ask(text, yes, no);
}

function newGame(size, setup = null, moves = [], variations = []) {
  dropSearch();
  if (size !== app.line.size || !app.engine || failed()) newEngine(size);
  settings.size = size;
  page.size.value = String(size);
  app.line = Line.withVariations(size, setup, moves, variations);
  if (app.mode === "setup") app.mode = "play";
  app.analysed = null;
  app.threatView = null;
  app.live = false;
  app.reportFor = null;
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
  if (searches.is("move") && !enginePlays(board().toMove())) dropSearch();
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

/** Saves the line as a record: a game from the empty board, or a set-up position with the
 *  moves played from it. */
function saveGame() {
  const line = app.line;
  const b = replay(line.moves, line.size, line.rule, line.setup);
  const outcome = b.outcome();
  const result = !outcome ? "unfinished" : outcome.kind === "full" ? "draw, the board is full"
    : `${colourName(outcome.winner)} wins with ${rowWords(outcome.line.length)} in a row`;
  const now = new Date();
  const player = (colour) => (enginePlays(colour) ? `${ENGINE} in the browser` : "human");
  const text = recordOf({ size: line.size, setup: line.setup, moves: line.moves, variations: line.variationPaths() }, [
    `vireo web ${timestamp(now, "-", " ", ":")}`, `black: ${player(BLACK)}`,
    `white: ${player(WHITE)}`, `${settings.seconds} s per engine move`, `result: ${result}`]);
  const name = `vireo-${line.setup ? "position" : "game"}-${timestamp(now, "", "-", "")}.txt`;
  download(new Blob([text], { type: "text/plain" }), name);
  say(`Saved as ${name}.`);
}

/** A PNG picture of the board as drawn, saved. */
async function savePicture() {
  const png = await boardPicture($("board"), 1200);
  if (!png) {
    say("The browser could not draw the picture of the board.");
    return;
  }
  const name = `vireo-board-${timestamp(new Date(), "", "-", "")}.png`;
  download(png, name);
  say(`The picture of the board is saved as ${name}.`);
}

/** Turns or mirrors the board with everything on it (the line, its values and best lines). */
function transform(map, words) {
  if (searches.is("move") || app.mode === "setup") return;
  dropSearch();
  app.line = app.line.mapped(map);
  app.analysed = null;
  app.threatView = null;
  app.reportFor = null;
  app.pvLine = null;
  say(words);
  update();
}

/** Reads the first game of a record file (a set-up position too); a file that is not a
 *  playable record leaves the game on the board as it is. */
async function loadGame(file) {
  let position;
  try {
    position = positionOfRecord(await file.text());
  } catch (error) {
    say(`Could not load ${file.name}: ${error.message}. The game on the board is unchanged.`);
    return;
  }
  confirmDiscard(`Load ${file.name}? This discards ${gameWords()}.`, () => {
    newGame(position.size, position.setup, position.moves, position.variations);
    const count = position.variations.length;
    const variations = count ? ` and ${count} variation${count === 1 ? "" : "s"}` : "";
    say(`Loaded ${file.name}: ${position.setup ? "a set-up position and " : ""}${position.moves.length} moves${variations}.`);
  }, () => say(`${file.name} was not loaded; the game goes on.`));
}

/** The position of the address's code, or null (with a message) when it cannot be used. */
function linkedPosition(hash) {
  try {
    return positionOfCode(hash);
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
    showKept();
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
page.review.addEventListener("click", review);
page.threats.addEventListener("click", () => {
  app.showThreats = !app.showThreats;
  if (app.showThreats && searches.is("analyse")) {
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
  const branch = event.target.closest("[data-branch]");
  if (branch) chooseVariation(...branch.dataset.branch.split(":").map(Number));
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
  show();
});
page.candidates.addEventListener("change", () => {
  settings.candidates = Number(page.candidates.value);
  keep();
  // A running analysis starts again with the new count.
  if (searches.is("analyse")) {
    searches.drop();
    app.analysed = null;
    think();
  }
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
page.rotate.addEventListener("click", () => transform(([x, y]) => [app.line.size - 1 - y, x],
  "The board is turned a quarter to the right."));
page.flip.addEventListener("click", () => transform(([x, y]) => [app.line.size - 1 - x, y],
  "The board is mirrored left to right."));
page.picture.addEventListener("click", savePicture);
page.numbers.addEventListener("change", () => {
  settings.numbers = page.numbers.checked;
  keep();
  show();
});
page.settingsBox.addEventListener("toggle", () => {
  keep();
  if (!page.settingsBox.open) shownMoveInView(page.moves, app.line.place);  // the list was out of sight under the settings
});
page.threatsClosed.addEventListener("change", () => {
  app.showClosed = page.threatsClosed.checked;
  keep();
  overlay();
});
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
  const onBoard = event.target.closest && event.target.closest("#board");
  // Space stops a search, but on the board it plays the cursor's cell as its label says.
  if (event.key === " " && searches.running && !typing(event.target) && !onBoard) {
    event.preventDefault();
    event.stopPropagation();
    stop();
    return;
  }
  if (typing(event.target) || event.altKey || event.ctrlKey || event.metaKey) return;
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
    app.showClosed = !!kept.closed;
    page.settingsBox.open = !!kept.settingsOpen;
    try {
      line = Line.fromJSON(kept.line);
    } catch {
      line = null;
    }
  }
  // A link opened in a new visit: it replaces a kept game in progress only when asked.
  let asked = null;
  if (window.location.hash.length > 1) {
    const position = linkedPosition(window.location.hash);
    forgetHash();
    if (position) {
      const same = line && positionCode(line.shown()) === positionCode(position);
      const inProgress = line && (line.moves.length > 0 || line.setup !== null) &&
        !(line.atEnd() && line.board().outcome());
      if (same) {
        // already on the board
      } else if (inProgress) {
        asked = position;
      } else {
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
  page.candidates.value = String(settings.candidates);
  if (page.candidates.value !== String(settings.candidates)) page.candidates.value = "3";
  settings.candidates = Number(page.candidates.value);
  settings.numbers = !!settings.numbers;
  page.numbers.checked = settings.numbers;
  app.line = line;
  newEngine(line.size);
  update();
  performance.mark("vireo-board-shown");
  if (asked) {
    confirmDiscard(`Open the position of the link? This discards ${gameWords()}, kept from your last visit.`, () => {
      newGame(asked.size, asked.setup, asked.moves);
      say("The position of the link is on the board.");
    }, () => say("The link was not opened; your kept game goes on."));
  }
}

start();

if ("serviceWorker" in navigator && window.isSecureContext) {
  // The service worker tells when it has fetched a newer engine than the one running.
  navigator.serviceWorker.addEventListener("message", (event) => {
    if (event.data && event.data.type === "updated") {
      document.body.dataset.update = "ready";
      say(`A new version of ${ENGINE} is downloaded: reload the page to use it.`);
    }
  });
  navigator.serviceWorker.register("sw.js").then(() => navigator.serviceWorker.ready).then(() => {
    document.body.dataset.offline = "ready";
  }, () => {
    document.body.dataset.offline = "unavailable";
  });
}
