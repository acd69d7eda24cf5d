// Starts the game in the page: the profile folder kept in the browser's storage, the canvas, sound after the
// first touch, and the offline cache.
"use strict";

// ?autoplay lets the game's own bot play, as --autoplay does on the desktop.
const startArguments = ["--profile-dir", "/profile"];
if (new URLSearchParams(location.search).has("autoplay")) startArguments.push("--autoplay");

// The loading screen: the bytes of the game's two large files received so far, of their sizes at build time
// (stamped in by web/StampWorker.cmake).
const loading = (() => {
  const expected = { wasm: Number("@WASM_BYTES@") || 0, data: Number("@DATA_BYTES@") || 0 };
  const received = { wasm: 0, data: 0 };
  const screen = document.getElementById("loading");
  const show = () => {
    if (!screen) return;
    const total = expected.wasm + expected.data;
    const got = Math.min(received.wasm, expected.wasm) + Math.min(received.data, expected.data);
    const percent = total > 0 ? Math.round((100 * got) / total) : 0;
    screen.setAttribute("aria-valuenow", String(percent));
    screen.querySelector(".fill").style.width = percent + "%";
    screen.querySelector(".bytes").textContent = (got / 1e6).toFixed(1) + " of " + (total / 1e6).toFixed(1) + " MB";
  };
  return {
    received: (file, bytes) => {
      received[file] = bytes;
      show();
    },
    failed: (text) => {
      if (screen) screen.querySelector(".bytes").textContent = text;
    },
    done: () => {
      if (screen) screen.remove();
    },
  };
})();

var Module = {
  canvas: document.getElementById("canvas"),
  arguments: startArguments,
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
  // The data file's download reports its progress here, as "(received/total)".
  setStatus: (text) => {
    const progress = /\((\d+)\/(\d+)\)/.exec(text || "");
    if (progress) loading.received("data", Number(progress[1]));
  },
  // The game's code, fetched here rather than by the loader so that its bytes are counted as they pass on to
  // the compiler, which still compiles while they come.
  instantiateWasm: (imports, done) => {
    fetch("chompchain.wasm")
      .then((reply) => {
        if (!reply.ok) throw new Error("the server answered " + reply.status);
        // A return visit is answered by the offline copy at once, and the compiler reuses its earlier work
        // only when handed that answer itself.
        const returning = "serviceWorker" in navigator && navigator.serviceWorker.controller;
        if (returning && WebAssembly.instantiateStreaming) return WebAssembly.instantiateStreaming(reply, imports);
        let size = 0;
        const counted = reply.body.pipeThrough(new TransformStream({
          transform: (part, onward) => {
            size += part.length;
            loading.received("wasm", size);
            onward.enqueue(part);
          },
        }));
        const code = new Response(counted, { headers: { "Content-Type": "application/wasm" } });
        return WebAssembly.instantiateStreaming
                   ? WebAssembly.instantiateStreaming(code, imports)
                   : code.arrayBuffer().then((bytes) => WebAssembly.instantiate(bytes, imports));
      })
      .then((result) => done(result.instance, result.module))
      .catch((error) => {
        console.error("The game could not be loaded: " + error);
        loading.failed("The game could not be loaded (" + error.message + "). Check the connection and reload.");
      });
    return {};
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
    loading.done();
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
