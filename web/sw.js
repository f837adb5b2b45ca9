// The service worker: keeps the page's files of one build in a cache of that build's version, so
// that the page loads with no network after a first visit, and a page never mixes two builds.
// web/build.sh fills in the version and the files.
"use strict";
const cacheName = "twosets-@TWOSETS_VERSION@";
const files = @TWOSETS_FILES@;

self.addEventListener("install", (event) => {
  // From the server, never from the browser's HTTP cache, which might hold another build.
  event.waitUntil(caches.open(cacheName)
    .then((cache) => cache.addAll(files.map((file) => new Request(file, { cache: "reload" }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((name) => name.startsWith("twosets-") && name !== cacheName)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The cache first (its files never change within a build), then the network.
self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((hit) => hit || fetch(event.request)));
});
