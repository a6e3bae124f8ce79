// The page's service worker: keeps the site's files (the page, both engines) in a cache when
// it is installed, so that after a first visit the page loads and plays offline.
//
// The install takes each file from the browser's own cache where the page has just fetched it
// (the engine of the board on the screen, the page's modules), so no file comes down twice.
// The engine's files (both modules and the worker that runs them) are served from the kept
// copy at once; each is asked again in the background whether it changed (an unchanged file
// costs a "not modified" answer), and a changed one is kept for the next load, which the page
// is told of (a message {type: "updated"}). The page's own files come from the network first,
// the kept copy when the network fails. The engine's worker is kept under each of its
// addresses (?board=15, ?board=20): it reads its board from there. Every response it serves
// gets the cross-origin isolation headers (isolated()), so that the page shares the engine's
// memory on any static host once the worker is installed.
const CACHE = "vireo-site-3";
const ENGINE = ["engine-worker.js?board=15", "engine-worker.js?board=20", "vireo15.js", "vireo15.wasm",
  "vireo20.js", "vireo20.wasm", "vireo15-shared.js", "vireo15-shared.wasm", "vireo20-shared.js",
  "vireo20-shared.wasm"];
const FILES = [
  "./", "index.html", "vireo.css", "app.js", "game.js", "board.js", "line.js", "analysis.js",
  "chart.js", "svg.js", "storage.js", "readers.js", "search.js", "threats.js", "review.js", "moves.js",
  "files.js", "report-view.js", "confirm.js", "engine.js",
  "manifest.webmanifest", "icon.svg", "icon-192.png", "icon-512.png", ...ENGINE,
];
const engineFiles = new Set(ENGINE.map((file) => new URL(file, self.location).href));

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => Promise.all(FILES.map(async (file) => {
    const response = await fetch(new Request(file, { cache: "force-cache" }));
    if (!response.ok) throw new Error(`${file}: ${response.status}`);
    await cache.put(file, response);
  }))).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name !== CACHE).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

/** What tells two copies of a file apart: its validator from the server. */
function version(response) {
  return response.headers.get("ETag") || response.headers.get("Last-Modified") || "";
}

/** Whether two answers for a file hold the same file: by the server's validators, or by
 *  their bytes where the host gives none. */
async function same(response, kept) {
  if (version(response) || version(kept)) return version(response) === version(kept);
  const [a, b] = await Promise.all([response.clone().arrayBuffer(), kept.clone().arrayBuffer()]);
  if (a.byteLength !== b.byteLength) return false;
  const x = new Uint8Array(a);
  const y = new Uint8Array(b);
  return x.every((byte, i) => byte === y[i]);
}

/** Asks the server whether an engine file changed since the kept copy; keeps a changed one
 *  and tells the pages. */
async function refresh(request, kept) {
  try {
    const response = await fetch(request, { cache: "no-cache" });
    if (!response.ok || await same(response, kept)) return;
    const cache = await caches.open(CACHE);
    await cache.put(request, response);
    for (const client of await self.clients.matchAll({ type: "window" })) client.postMessage({ type: "updated" });
  } catch {
    // offline: the kept copy stays
  }
}

/** The response with the headers that make the page cross-origin isolated (so that it may
 *  share the engine's memory and stop a search in place), whatever host served it. */
function isolated(response) {
  if (!response || response.status === 0 || response.headers.get("Cross-Origin-Embedder-Policy")) return response;
  const headers = new Headers(response.headers);
  headers.set("Cross-Origin-Opener-Policy", "same-origin");
  headers.set("Cross-Origin-Embedder-Policy", "require-corp");
  return new Response(response.body, { status: response.status, statusText: response.statusText, headers });
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  if (engineFiles.has(request.url)) {
    event.respondWith(caches.match(request).then((kept) => {
      if (!kept) return fetch(request);
      event.waitUntil(refresh(request, kept));
      return kept;
    }).then(isolated));
    return;
  }
  event.respondWith(fetch(request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(CACHE).then((cache) => cache.put(request, copy));
    }
    return response;
  }, () => caches.match(request)
    .then((kept) => kept || caches.match("index.html").then((page) => (request.mode === "navigate" && page) || Response.error())))
    .then(isolated));
});
