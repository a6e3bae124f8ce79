// The engine's Web Worker: loads the WebAssembly module of one board (engine-worker.js?board=15
// or ?board=20) and passes the page's messages to its calls. The messages and the JSON they
// carry are written in protocol/page_messages.h. Where the page is cross-origin isolated it
// loads the module with a shared memory (vireo20-shared.js), which the page's main thread reads
// and writes while a search runs (the stop flag, progress).
"use strict";

const board = new URLSearchParams(self.location.search).get("board") === "15" ? 15 : 20;
const shared = self.crossOriginIsolated === true;
importScripts(`vireo${board}${shared ? "-shared" : ""}.js`);

let engine = null;
let current = null;  // the id of the move or analysis that is running
let lastSearching = 0;  // when the last searching message went out
const waiting = [];

/** Runs a move or an analysis: its number for the page's stops, the node count and time as
 *  it begins, then the search. */
function search(id, run) {
  current = id;
  engine.begin(id);
  const started = { nodes: engine.nodes(), at: performance.timeOrigin + performance.now() };
  self.postMessage({ id, started });
  lastSearching = performance.now();
  const result = JSON.parse(run());
  current = null;
  self.postMessage({ id, result });
}

function handle(data) {
  backTable(Infinity);
  const { id } = data;
  if (data.move) {
    const { stones, milliseconds = 0, depth = 0, level = -1, seed = 0 } = data.move;
    search(id, () => engine.move(stones, milliseconds, depth, level, seed));
  } else if (data.analysis) {
    const { stones, candidates = 1 } = data.analysis;
    search(id, () => engine.analyse(stones, candidates));
  } else if (data.threats) {
    self.postMessage({ id, threats: JSON.parse(engine.threats(data.threats.stones)) });
  } else {
    const replies = engine.send(data.text).split("\n").filter((line) => line !== "");
    self.postMessage({ id, replies });
    if (/^START /m.test(data.text)) startBacking();
  }
}

// START takes the table zero-filled from the memory's growth without writing it through,
// which would keep the engine from being ready for as long as the system takes to back
// 256 MiB page by page (0.1 s to 1 s). Its pages are backed here instead, while the worker
// waits for work, a few MiB at a time between messages, and what is left before a search
// begins, so that no search meets a fresh page (as in the console programs). Each page's
// first byte is written back as it is: what a search wrote stays.
const PAGE = 4096;
const BACKING_STEP = 8 * 2 ** 20;
let backing = null;  // { end, next }: the byte addresses still to back
const nextStep = new MessageChannel();  // a step at once, without the timers' delay
nextStep.port1.onmessage = () => backTable(BACKING_STEP);

function startBacking() {
  const [address, bytes] = engine.table();
  backing = { end: address + bytes, next: address };
  nextStep.port2.postMessage(null);
}

function backTable(step) {
  if (!backing) return;
  const heap = engine.heap();
  const end = Math.min(backing.end, backing.next + step);
  for (let at = backing.next; at < end; at += PAGE) heap[at] = heap[at];
  backing.next = end;
  if (end < backing.end) nextStep.port2.postMessage(null);
  else backing = null;
}

self.onmessage = (event) => {
  if (engine) handle(event.data);
  else waiting.push(event.data);
};

createVireo({
  // The loader's own diagnostics (a failed download, say) are for developers: the page says
  // in plain words what failed.
  printErr: (text) => console.warn(text),
  onIteration: (json) => self.postMessage({ id: current, iteration: JSON.parse(json) }),
  onSearching: (depth, move, nodes) => {
    const now = performance.now();
    if (shared || now - lastSearching < 100) return;  // the page reads the shared memory itself
    lastSearching = now;
    const searching = { depth, move, nodes };
    self.postMessage({ id: current, searching });
  },
}).then(
  (module) => {
    // The module's views are made afresh when its memory grows: each use takes the current one.
    // The addresses lie in its static data, inside every view (and the first shared buffer).
    const memory = module.HEAPU8.buffer;
    const at = module._vireoLive() / 4;
    const live = {};
    ["stopFlag", "nodes", "searchingDepth", "searchingMove", "running", "stopThrough"]
      .forEach((name, i) => { live[name] = module.HEAPU32[at + i]; });
    engine = {
      send: module.cwrap("vireoSend", "string", ["string"]),
      move: module.cwrap("vireoMove", "string", ["string", "number", "number", "number", "number"]),
      analyse: module.cwrap("vireoAnalyse", "string", ["string", "number"]),
      threats: module.cwrap("vireoThreats", "string", ["string"]),
      // The search's number, and no root move yet.
      begin: (id) => {
        Atomics.store(module.HEAP32, live.searchingDepth / 4, 0);
        Atomics.store(module.HEAP32, live.running / 4, id);
      },
      table: () => module.HEAPU32.slice(module._vireoTable() / 4, module._vireoTable() / 4 + 2),
      heap: () => module.HEAPU8,
      nodes: () => module.HEAPU32[live.nodes / 4] + module.HEAPU32[live.nodes / 4 + 1] * 2 ** 32,
    };
    self.postMessage({ ready: true, memory: shared ? memory : null, live });
    for (const data of waiting.splice(0)) handle(data);
  },
  (error) => self.postMessage({ error: String(error) }));
