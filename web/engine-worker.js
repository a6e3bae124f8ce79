// The engine's Web Worker: loads the WebAssembly module of one board (engine-worker.js?board=15
// or ?board=20) and passes the page's messages to its calls. The messages and the JSON they
// carry are written in protocol/page_messages.h.
"use strict";

const board = new URLSearchParams(self.location.search).get("board") === "15" ? 15 : 20;
importScripts(`vireo${board}.js`);

let engine = null;
let current = null;  // the id of the move or analysis that is running
const waiting = [];

function handle(data) {
  const { id } = data;
  if (data.move) {
    current = id;
    const { stones, milliseconds = 0, depth = 0, level = -1, seed = 0 } = data.move;
    const result = JSON.parse(engine.move(stones, milliseconds, depth, level, seed));
    current = null;
    self.postMessage({ id, result });
  } else if (data.analysis) {
    current = id;
    const { stones, candidates = 1 } = data.analysis;
    const result = JSON.parse(engine.analyse(stones, candidates));
    current = null;
    self.postMessage({ id, result });
  } else if (data.threats) {
    self.postMessage({ id, threats: JSON.parse(engine.threats(data.threats.stones)) });
  } else {
    const replies = engine.send(data.text).split("\n").filter((line) => line !== "");
    self.postMessage({ id, replies });
  }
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
}).then(
  (module) => {
    engine = {
      send: module.cwrap("vireoSend", "string", ["string"]),
      move: module.cwrap("vireoMove", "string", ["string", "number", "number", "number", "number"]),
      analyse: module.cwrap("vireoAnalyse", "string", ["string", "number"]),
      threats: module.cwrap("vireoThreats", "string", ["string"]),
    };
    self.postMessage({ ready: true });
    for (const data of waiting.splice(0)) handle(data);
  },
  (error) => self.postMessage({ error: String(error) }));
