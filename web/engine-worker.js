// The engine's Web Worker: loads the WebAssembly module of one board (engine-worker.js?board=15
// or ?board=20) and passes protocol text to its command loop.
//
// Messages in:  { text }  complete protocol lines, a BOARD block with its DONE.
// Messages out: { ready: true } once the module is loaded;
//               { replies: [lines], report } for every text, in order; report is the last
//               move request's search: { depth, value, movesToEnd, nodes, milliseconds };
//               { error } when the module cannot be loaded.
"use strict";

const board = new URLSearchParams(self.location.search).get("board") === "15" ? 15 : 20;
importScripts(`vireo${board}.js`);

let send = null;
let report = null;
const waiting = [];

function answer(text) {
  const replies = send(text).split("\n").filter((line) => line !== "");
  self.postMessage({ replies, report: JSON.parse(report()) });
}

self.onmessage = (event) => {
  if (send) answer(event.data.text);
  else waiting.push(event.data.text);
};

createVireo().then(
  (module) => {
    send = module.cwrap("vireoSend", "string", ["string"]);
    report = module.cwrap("vireoReport", "string", []);
    self.postMessage({ ready: true });
    for (const text of waiting.splice(0)) answer(text);
  },
  (error) => self.postMessage({ error: String(error) }));
