// Keeps the game for offline play: later loads come from the store (then
// the network, for anything new). The page registers this worker only once
// the game runs, so the files it stores are the ones the page has just
// fetched: each is revalidated against the browser's HTTP cache (a 304, no
// second download) rather than fetched again. A new build has a new stamp,
// replaces the store and drops the old one.
'use strict';
const BUILD = '@ZARNOCK_BUILD@';
const STORE = 'zarnock-' + BUILD;
// What the page loads; the icons join the store when they are first asked for.
const FILES = ['zarnock.html', 'zarnock.js', 'zarnock.wasm', 'zarnock.data', 'manifest.webmanifest', 'icon.svg'];

self.addEventListener('install', (event) => {
  // 'no-cache': a copy in the HTTP cache is used only once the server has
  // confirmed it is current, so the store holds this build's files.
  const requests = FILES.map((f) => new Request(f, { cache: 'no-cache' }));
  event.waitUntil(caches.open(STORE).then((store) => store.addAll(requests)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('zarnock-') && n !== STORE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  // The online scores service's answers change: never from the store.
  if (/\/(v1\/.*|healthz|metrics)$/.test(url.pathname)) return;
  event.respondWith(caches.open(STORE).then((store) =>
    store.match(request, { ignoreSearch: true }).then((hit) => hit || fetch(request).then((response) => {
      if (response.ok && response.type === 'basic') store.put(request, response.clone());
      return response;
    }))));
});
