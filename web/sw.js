// Keeps the game for offline play: the first visit stores the build, later
// loads come from the store (then the network, for anything new). A new
// build has a new stamp, replaces the store and drops the old one.
'use strict';
const BUILD = '@ZARNOCK_BUILD@';
const STORE = 'zarnock-' + BUILD;
const FILES = ['zarnock.html', 'zarnock.js', 'zarnock.wasm', 'zarnock.data',
               'manifest.webmanifest', 'icon.svg', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (event) => {
  // Past the browser's HTTP cache: the files must be this build's.
  const requests = FILES.map((f) => new Request(f, { cache: 'reload' }));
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
