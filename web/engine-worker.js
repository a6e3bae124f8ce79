// The engine's Web Worker: loads the WebAssembly module of one board (engine-worker.js?board=15
// or ?board=20), passes protocol text to its command loop and runs the study calls.
//
// Messages in:  { text, id? }  complete protocol lines, a BOARD block with its DONE;
//               { study: { stones, mode, amount }, id }  a search of any position that plays
//                 nothing: stones "x,y,side;..." (side 1: the side to move, 2: the other),
//                 mode 0 a game move of `amount` ms, 1 a fixed depth of `amount` tenths of a
//                 ply, 2 an analysis until decided;
//               { threats: { stones }, id }  the threat view of a position.
// Messages out: { ready: true } once the module is loaded;
//               { replies: [lines], report, id? } for every text, in order; report is the last
//                 move request's search: { depth, value, movesToEnd, nodes, milliseconds };
//               { id, iteration: report } after every completed iteration of an analysis;
//               { id, result: report } at the end of a study (report.error when refused);
//               { id, threats: view };
//               { error } when the module cannot be loaded.
"use strict";

const board = new URLSearchParams(self.location.search).get("board") === "15" ? 15 : 20;
importScripts(`vireo${board}.js`);

let engine = null;
let current = null;  // the id of the study that is running
const waiting = [];

function handle(data) {
  if (data.study) {
    current = data.id;
    const { stones, mode, amount } = data.study;
    const result = JSON.parse(engine.study(stones, mode, amount));
    current = null;
    self.postMessage({ id: data.id, result });
  } else if (data.threats) {
    self.postMessage({ id: data.id, threats: JSON.parse(engine.threats(data.threats.stones)) });
  } else {
    const replies = engine.send(data.text).split("\n").filter((line) => line !== "");
    self.postMessage({ id: data.id, replies, report: JSON.parse(engine.report()) });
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
  onStudyReport: (json) => self.postMessage({ id: current, iteration: JSON.parse(json) }),
}).then(
  (module) => {
    engine = {
      send: module.cwrap("vireoSend", "string", ["string"]),
      report: module.cwrap("vireoReport", "string", []),
      study: module.cwrap("vireoStudy", "string", ["string", "number", "number"]),
      threats: module.cwrap("vireoThreats", "string", ["string"]),
    };
    self.postMessage({ ready: true });
    for (const data of waiting.splice(0)) handle(data);
  },
  (error) => self.postMessage({ error: String(error) }));
