// Keeps the game playable offline after the first visit. The page waits for this worker before it
// loads the game, so each file is downloaded once: the worker keeps what the page fetched through it.
// Answers come from the cache first; a newer build (a new cache name) replaces the old one.
const CACHE = 'decant-@BUILD@';
const SHELL = ['./decant.html', './manifest.webmanifest', './icon-192.png', './icon-512.png'];

// A first install fetches nothing before it takes the page over, since the game's start waits for it:
// the page and its icons are kept just after. An update keeps them first, so one that fails leaves the
// build before it in place.
self.addEventListener('install', (e) => {
  e.waitUntil(caches.keys()
    .then((keys) => (keys.some((k) => k.startsWith('decant-') && k !== CACHE) ? caches.open(CACHE).then((c) => c.addAll(SHELL)) : null))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('decant-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim())
    .then(() => {
      // Not waited for: the page's downloads come through this worker meanwhile, and keep it running.
      caches.open(CACHE).then((c) => c.addAll(SHELL)).catch(() => {});
    }));
});

// The address a file is kept under: the page is one file whatever it is called, queries are ignored.
function keyOf(url) {
  const scope = new URL(self.registration.scope);
  let rel = url.pathname.startsWith(scope.pathname) ? url.pathname.slice(scope.pathname.length) : url.pathname;
  if (rel === '' || rel === 'index.html') rel = 'decant.html';
  return new URL(rel, scope).href;
}

// Cross-origin isolation (needed for the game's threads) must hold for cached answers too, so the
// headers are set again. The cache holds bodies already decoded, so the network's encoding and
// length no longer describe them.
function isolated(resp) {
  const h = new Headers(resp.headers);
  h.set('Cross-Origin-Opener-Policy', 'same-origin');
  h.set('Cross-Origin-Embedder-Policy', 'require-corp');
  h.set('Cross-Origin-Resource-Policy', 'same-origin');
  h.delete('Content-Encoding');
  h.delete('Content-Length');
  return new Response(resp.body, { status: resp.status, statusText: resp.statusText, headers: h });
}

// Downloads under way, by key: a second request for the same file (the game's threads load the same
// script) waits for the first one's copy instead of downloading it again.
const pending = new Map();

function download(event, key) {
  let finish;
  const stored = new Promise((r) => { finish = () => { pending.delete(key); r(); }; });
  pending.set(key, stored);
  event.waitUntil(stored);
  return fetch(event.request).then((resp) => {
    if (resp.ok && resp.type === 'basic') {
      const copy = resp.clone();
      caches.open(CACHE).then((c) => c.put(key, copy)).catch(() => {}).then(finish);
    } else {
      finish();
    }
    return resp;
  }, (err) => { finish(); throw err; });
}

self.addEventListener('fetch', (e) => {
  const url = new URL(e.request.url);
  if (e.request.method !== 'GET' || url.origin !== self.location.origin) return;
  const key = keyOf(url);
  e.respondWith((async () => {
    let hit = await caches.match(key, { ignoreSearch: true });
    if (!hit && pending.has(key)) {
      await pending.get(key);
      hit = await caches.match(key, { ignoreSearch: true });
    }
    return hit ? isolated(hit) : download(e, key);
  })());
});
