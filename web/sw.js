// Keeps the page working with no network once it has been loaded: every
// file of the site is stored on install and served from the store. Each
// build has its own store, named after the build's version, filled from the
// network (never from the browser's HTTP cache, which may still hold the
// last build's files). A new build waits until the page asks it to take
// over, so an open page never mixes the files of two builds. The build
// writes the version and the file list below.
const VERSION = '@ZOLVO_WEB_VERSION@';
const FILES = [@ZOLVO_WEB_FILES@];
const STORE = `zolvo-${VERSION}`;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(STORE).then((store) => store.addAll(FILES.map((f) => new Request(f, { cache: 'reload' })))));
});

// The page's "reload" on its notice of a new version.
self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith('zolvo-') && n !== STORE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()),
  );
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    caches.open(STORE).then((store) =>
      store.match(request, { ignoreSearch: true }).then((stored) => stored || fetch(request)),
    ),
  );
});
