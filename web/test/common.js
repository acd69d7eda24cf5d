// What the browser tests share: the command line, starting the development backend and the page's server, and
// reading the game's screen through the page probe (app/PageProbe.h) with any engine's driver.
"use strict";

const childProcess = require("child_process");
const path = require("path");

const ROOT = path.resolve(__dirname, "..", "..");
const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at > 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Starts a program and resolves with the first match of `pattern` in what it prints.
function start(command, args, pattern, what, options = {}) {
  return new Promise((resolve, reject) => {
    const child = childProcess.spawn(command, args, { stdio: ["ignore", "pipe", "pipe"], ...options });
    let seen = "";
    const timer = setTimeout(() => reject(new Error(what + " did not start: " + seen)), 15000);
    const look = (chunk) => {
      seen += chunk.toString();
      const match = seen.match(pattern);
      if (match) {
        clearTimeout(timer);
        resolve({ child, match });
      }
    };
    child.stdout.on("data", look);
    child.stderr.on("data", look);
    child.on("exit", (code) => reject(new Error(what + " exited with " + code + ": " + seen)));
  });
}

// The development backend with its PIN outbox, and web/serve.py in front of it: resolves with the page's URL.
async function serve(site, serverBinary, work, children) {
  const backend = await start(serverBinary, ["--port", "0", "--db", path.join(work, "dev.db"),
                                             "--outbox", path.join(work, "outbox.txt")],
                              /listening on (http:\/\/[0-9.]+:[0-9]+)/, "the development backend");
  children.push(backend.child);
  const served = await start("/usr/bin/python3", [path.join(ROOT, "web/serve.py"), "--site", site, "--port", "0",
                                                  "--backend", backend.match[1]],
                             /serving .* on (http:\/\/[0-9.]+:[0-9]+\/)/, "web/serve.py");
  children.push(served.child);
  return { url: served.match[1], server: served.child };
}

// The game's screen through a driver with evaluate(fn, ...args): where a named element is, what it says.
function probe(driver, log) {
  const locate = (name) => driver.evaluate((n) => {
    if (typeof Module === "undefined" || !Module.calledRun) return null;
    const text = Module.ccall("chompchain_locate", "string", ["string"], [n]);
    if (!text) return null;
    const [x, y, w, h] = text.split(" ").map(Number);
    return { x, y, w, h, cx: x + w / 2, cy: y + h / 2 };
  }, name);
  const label = (name) => driver.evaluate((n) => Module.ccall("chompchain_label", "string", ["string"], [n]), name);
  const waitFor = async (what, seconds, test) => {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      const value = await test();
      if (value) return value;
      if (Date.now() > end) throw new Error(what + " within " + seconds + " s\n" + log.slice(-15).join("\n"));
      await sleep(100);
    }
  };
  const shown = (name, seconds) => waitFor(name + " shown", seconds, () => locate(name));
  return { locate, label, waitFor, shown };
}

module.exports = { ROOT, PHONE, option, sleep, start, serve, probe };
