// Keeps the build in the browser's cache, so that once loaded the game starts with no network at all. The
// build's files carry its identity: a new build makes a new cache and the old one is dropped.
"use strict";
const BUILD = "@BUILD_ID@";
const FILES = ["./", "index.html", "start.js", "chompchain.js", "chompchain.wasm", "chompchain.data",
               "manifest.webmanifest", "icon-192.png", "icon-512.png", "icon-maskable-512.png",
               "apple-touch-icon.png"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(BUILD).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name !== BUILD).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The game's own files from the cache; anything else (the backend) always from the network.
self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== self.location.origin || url.pathname.includes("/api/"))
    return;
  event.respondWith(caches.open(BUILD)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((hit) => hit || fetch(event.request)));
});
