// Starts the game in the page: the profile folder kept in the browser's storage, the canvas, sound after the
// first touch, and the offline cache.
"use strict";

// ?autoplay lets the game's own bot play, as --autoplay does on the desktop.
const startArguments = ["--profile-dir", "/profile"];
if (new URLSearchParams(location.search).has("autoplay")) startArguments.push("--autoplay");

var Module = {
  canvas: document.getElementById("canvas"),
  arguments: startArguments,
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
  setStatus: (text) => {
    const status = document.getElementById("status");
    if (status) status.textContent = text ? "Loading…" : "";
  },
  preRun: [() => {
    // With a development backend behind the page's own origin (web/serve.py --backend), the game logs in
    // there; without one, or with no network, it plays offline.
    addRunDependency("backend");
    fetch("backend.json", { cache: "no-store" })
      .then((reply) => (reply.ok ? reply.json() : {}))
      .catch(() => ({}))
      .then((config) => {
        if (config.serverUrl === "same-origin") Module.arguments.push("--server-url", location.origin);
        removeRunDependency("backend");
      });
  }, () => {
    // The profile lives in IndexedDB: read back before the game starts, written back after every save
    // (web/storage.js).
    addRunDependency("profile");
    Module.chompchainProfile.load((error) => {
      if (error) console.warn("The saved profile could not be read: " + Module.chompchainProfile.describe(error));
      removeRunDependency("profile");
    });
  }],
  onRuntimeInitialized: () => {
    const status = document.getElementById("status");
    if (status) status.remove();
    // Only now: the worker's copies of the build are then answered from what the page has just loaded.
    if ("serviceWorker" in navigator && location.protocol !== "file:")
      navigator.serviceWorker.register("sw.js").catch((error) => console.warn("No offline copy: " + error));
  },
};

// Browsers start sound only after a touch or a key.
function resumeSound() {
  const context = Module.SDL2 && Module.SDL2.audioContext;
  if (context && context.state === "suspended") context.resume();
}
for (const type of ["touchend", "pointerup", "keydown"]) window.addEventListener(type, resumeSound, { capture: true });

// A page brought back from the browser's back-forward cache goes on as after a return from the background: a
// round waits on its pause menu, and the sound runs again.
window.addEventListener("pageshow", (event) => {
  if (!event.persisted || !Module.calledRun) return;
  Module._chompchain_page_restored();
  resumeSound();
});

// No page scroll, zoom or long-press menu while playing.
for (const type of ["touchmove", "gesturestart", "contextmenu"])
  document.addEventListener(type, (event) => event.preventDefault(), { passive: false });
