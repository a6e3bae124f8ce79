// The page's service worker: keeps the site's files (the page, both engines) in a cache when
// it is installed, and serves them from there when the network fails, so that after a first
// visit the page loads and plays offline. Online, every file comes from the network (and the
// cache is brought up to date), so a new build is what the next load gets. The engine's worker
// is kept under each of its addresses (?board=15, ?board=20): it reads its board from there.
const CACHE = "vireo-site-1";
const FILES = [
  "./", "index.html", "vireo.css", "app.js", "game.js", "board.js", "line.js", "analysis.js",
  "chart.js", "svg.js", "storage.js", "engine.js", "engine-worker.js?board=15",
  "engine-worker.js?board=20", "vireo15.js", "vireo15.wasm", "vireo20.js", "vireo20.wasm",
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
    .then((kept) => kept || caches.match("index.html").then((page) => (request.mode === "navigate" && page) || Response.error()))));
});
