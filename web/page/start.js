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
    // The profile lives in IndexedDB: read back before the game starts, written back after every save.
    FS.mkdir("/profile");
    FS.mount(IDBFS, {}, "/profile");
    addRunDependency("profile");
    FS.syncfs(true, (error) => {
      if (error) console.warn("The saved profile could not be read: " + error);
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

// Saves reach IndexedDB one at a time; a save asked for meanwhile runs right after.
(() => {
  let syncing = false;
  let again = false;
  Module.chompchainProfileSyncs = 0;
  Module.chompchainSyncProfile = () => {
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, (error) => {
      syncing = false;
      if (error) console.warn("The profile could not be saved in the browser: " + error);
      else Module.chompchainProfileSyncs++;
      // In a task of its own: the storage may answer at once, from inside the save that asked, and the game
      // hears of a save's fate between frames only.
      const kept = error ? 0 : 1;
      setTimeout(() => Module._chompchain_profile_copied(kept), 0);
      if (again) {
        again = false;
        Module.chompchainSyncProfile();
      }
    });
  };
})();

// Browsers start sound only after a touch or a key.
(() => {
  const resume = () => {
    const context = Module.SDL2 && Module.SDL2.audioContext;
    if (context && context.state === "suspended") context.resume();
  };
  for (const type of ["touchend", "pointerup", "keydown"]) window.addEventListener(type, resume, { capture: true });
})();

// No page scroll, zoom or long-press menu while playing.
for (const type of ["touchmove", "gesturestart", "contextmenu"])
  document.addEventListener(type, (event) => event.preventDefault(), { passive: false });
