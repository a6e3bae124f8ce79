// The page's service worker: keeps the site's files (the page, both engines) in a cache when
// it is installed, and serves them from there when the network fails, so that after a first
// visit the page loads and plays offline. Online, every file comes from the network (and the
// cache is brought up to date), so a new build is what the next load gets. The engine's worker
// is kept under each of its addresses (?board=15, ?board=20): it reads its board from there.
// Every response it serves gets the cross-origin isolation headers (isolated()), so that the
// page shares the engine's memory on any static host once the worker is installed.
const CACHE = "vireo-site-1";
const FILES = [
  "./", "index.html", "vireo.css", "app.js", "game.js", "board.js", "line.js", "analysis.js",
  "chart.js", "svg.js", "storage.js", "engine.js", "engine-worker.js?board=15",
  "engine-worker.js?board=20", "vireo15.js", "vireo15.wasm", "vireo20.js", "vireo20.wasm",
  "vireo15-shared.js", "vireo15-shared.wasm", "vireo20-shared.js", "vireo20-shared.wasm",
  "manifest.webmanifest", "icon.svg", "icon-192.png", "icon-512.png",
];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name !== CACHE).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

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
