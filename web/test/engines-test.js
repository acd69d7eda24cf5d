// The browser build's short round in the other engines a phone uses: Firefox (headless, over WebDriver BiDi)
// and WebKit (the engine of every iPhone browser; WebKitGTK's MiniBrowser through its WebDriver, under Xvfb).
// The start menu is drawn, a tap on Play leads through the tutorial, a drag moves the character, the bot wins a
// round, a reload keeps the gold, with the page's server stopped the game still starts and a round begins, and
// a round restored from the back-forward cache waits on the pause menu.
// Exits 1 with the failed step's reason.
//
//   node web/test/engines-test.js --engine firefox|webkit --site build/web/site
//     --server build/debug/server/chompchain-server [--screenshots DIR]
"use strict";

const childProcess = require("child_process");
const fs = require("fs");
const net = require("net");
const os = require("os");
const path = require("path");
const { ROOT, PHONE, option, sleep, serve, probe } = require("./common");

// Firefox through puppeteer-core over WebDriver BiDi.
async function firefox(work, log) {
  const puppeteer = require("puppeteer-core");
  const browser = await puppeteer.launch({ browser: "firefox", executablePath: option("--firefox", "/usr/bin/firefox-esr"),
                                           headless: true, userDataDir: path.join(work, "firefox") });
  const page = await browser.newPage();
  page.on("console", (message) => log.push(message.text()));
  page.on("pageerror", (error) => log.push("page error: " + error.message));
  await page.setViewport({ width: PHONE.width, height: PHONE.height });
  return {
    goto: (url) => page.goto(url, { waitUntil: "load" }),
    evaluate: (fn, ...args) => page.evaluate(fn, ...args),
    tap: (x, y) => page.touchscreen.tap(x, y),
    drag: async (points) => {
      await page.touchscreen.touchStart(points[0].x, points[0].y);
      for (const p of points.slice(1)) {
        await page.touchscreen.touchMove(p.x, p.y);
        await sleep(16);
      }
      await page.touchscreen.touchEnd();
    },
    screenshot: (file) => page.screenshot({ path: file }),
    close: () => browser.close(),
  };
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// WebKitGTK's MiniBrowser through WebKitWebDriver (the W3C WebDriver protocol over HTTP), on an Xvfb display.
async function webkit(work, log, children) {
  const port = await freePort();
  const display = [];
  if (!process.env.DISPLAY) display.push("/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1280x1024x24");
  const command = [...display, option("--webkit-driver", "/usr/bin/WebKitWebDriver"), "--port=" + port];
  // Its own process group, so that Xvfb goes with it.
  const driver = childProcess.spawn(command[0], command.slice(1), { stdio: ["ignore", "pipe", "pipe"], detached: true });
  driver.stderr.on("data", (chunk) => log.push(chunk.toString().trim()));
  children.push({ kill: () => { try { process.kill(-driver.pid, "SIGTERM"); } catch (e) { /* gone */ } } });
  const base = "http://127.0.0.1:" + port;
  for (let tries = 0; ; ++tries) {
    const ready = await fetch(base + "/status").then((reply) => reply.ok, () => false);
    if (ready) break;
    if (tries > 100) throw new Error("WebKitWebDriver did not start on port " + port + "\n" + log.join("\n"));
    await sleep(100);
  }
  const call = async (method, route, body) => {
    const reply = await fetch(base + route, { method, headers: { "Content-Type": "application/json" },
                                              body: body === undefined ? undefined : JSON.stringify(body) });
    const answer = await reply.json();
    if (answer.value && answer.value.error) throw new Error("WebDriver " + route + ": " + answer.value.error + ": " + answer.value.message);
    return answer.value;
  };
  const binary = option("--minibrowser", "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser");
  const created = await call("POST", "/session", { capabilities: { alwaysMatch: {
    "webkitgtk:browserOptions": { binary, args: ["--automation"] } } } });
  const session = "/session/" + created.sessionId;
  await call("POST", session + "/window/rect", { width: PHONE.width, height: PHONE.height });
  const pointer = (actions) => call("POST", session + "/actions", { actions: [{
    type: "pointer", id: "finger", parameters: { pointerType: "mouse" }, actions }] });
  const at = (p) => ({ type: "pointerMove", duration: 0, origin: "viewport", x: Math.round(p.x), y: Math.round(p.y) });
  return {
    goto: (url) => call("POST", session + "/url", { url }),
    evaluate: async (fn, ...args) => {
      const script = "const done = arguments[arguments.length - 1];" +
        "Promise.resolve((" + fn.toString() + ").apply(null, Array.prototype.slice.call(arguments, 0, -1)))" +
        ".then((value) => done({ value: value === undefined ? null : value }), (error) => done({ error: String(error) }));";
      const answer = await call("POST", session + "/execute/async", { script, args });
      if (answer && answer.error) throw new Error(answer.error);
      return answer ? answer.value : null;
    },
    tap: (x, y) => pointer([at({ x, y }), { type: "pointerDown", button: 0 }, { type: "pause", duration: 60 },
                            { type: "pointerUp", button: 0 }]),
    drag: (points) => pointer([at(points[0]), { type: "pointerDown", button: 0 },
                               ...points.slice(1).map((p) => ({ ...at(p), duration: 16 })),
                               { type: "pointerUp", button: 0 }]),
    screenshot: async (file) => fs.writeFileSync(file, Buffer.from(await call("GET", session + "/screenshot"), "base64")),
    close: () => call("DELETE", session).catch(() => {}),
  };
}

async function main() {
  const engine = option("--engine", "");
  if (!["firefox", "webkit"].includes(engine)) throw new Error("--engine must be firefox or webkit");
  const site = path.resolve(option("--site", path.join(ROOT, "build/web/site")));
  const serverBinary = path.resolve(option("--server", path.join(ROOT, "build/debug/server/chompchain-server")));
  const shots = path.resolve(option("--screenshots", path.join(ROOT, "build/web-test")));
  fs.mkdirSync(shots, { recursive: true });
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "chompchain-" + engine + "-"));
  const children = [];
  const log = [];
  const step = (text) => console.log(engine + ": " + text);
  let driver;
  try {
    const { url, server } = await serve(site, serverBinary, work, children);
    driver = engine === "firefox" ? await firefox(work, log) : await webkit(work, log, children);
    const { locate, label, waitFor, shown } = probe(driver, log);
    const tap = async (name, seconds = 5) => {
      const spot = await shown(name, seconds);
      await driver.tap(spot.cx, spot.cy);
    };
    const running = () => waitFor("the game running", 30, () =>
      driver.evaluate(() => typeof Module !== "undefined" && !!Module.calledRun));

    // The start menu, drawn.
    let began = Date.now();
    await driver.goto(url);
    await shown("StartMenu/PlayButton", 30);
    step("the start menu is up after " + (Date.now() - began) + " ms");
    await sleep(500);
    await driver.screenshot(path.join(shots, engine + "-start-menu.png"));

    // A tap on Play, the tutorial, the countdown; a drag moves the character.
    await tap("StartMenu/PlayButton");
    await tap("TutorialTapArea", 5);
    await waitFor("the round under way", 5, async () => (await locate("InGameUi")) && !(await locate("TutorialTapArea")));
    await sleep(2500);  // the countdown
    const before = await waitFor("the character on the field", 5, () => locate("Player"));
    const side = before.x > PHONE.width / 2 ? -1 : 1;
    const y = PHONE.height * 0.88;
    await driver.drag(Array.from({ length: 11 }, (_, i) => ({ x: PHONE.width / 2 + side * 10 * i, y })));
    const after = await locate("Player");
    if (!after || (after.x - before.x) * side < 20)
      throw new Error("the drag did not move the character: " + JSON.stringify({ before, after }));
    step("a drag moved the character by " + Math.round(Math.abs(after.x - before.x)) + " CSS px");

    // The bot wins a round; its save reaches the storage, and a reload shows the same gold.
    await driver.goto(url + "?autoplay");
    await running();
    began = Date.now();
    // Gold is shown grouped ("1,250"): its digits are the amount.
    const amount = (text) => Number(String(text).replace(/[^0-9]/g, ""));
    // A won round shows as a later stage in the HUD (a bot that keeps winning never sees the start menu again).
    const firstStage = await waitFor("the start menu's stage", 10, async () =>
      amount(await label("StartMenu/StageCard/StageText")) || null);
    // The bot may lose a few rounds first; WebKit under Xvfb draws slowest.
    await waitFor("a round won by the bot", 300, async () =>
      (amount(await label("StartMenu/GoldPill/GoldText").catch(() => "0")) > 0 ||
       amount(await label("InGameUi/TopBar/StageText").catch(() => "0")) > firstStage) &&
      (await driver.evaluate(() => Module.chompchainProfileSyncs || 0)) > 0);
    step("the bot won a round after " + Math.round((Date.now() - began) / 1000) + " s");
    await driver.goto(url);
    await shown("StartMenu/PlayButton", 30);
    const gold = await label("StartMenu/GoldPill/GoldText");
    if (!(amount(gold) > 0)) throw new Error("the reload lost the gold: " + gold);
    step("a reload keeps " + gold + " gold");

    // With the page's server gone, the offline copy starts the game and a round begins.
    await waitFor("the offline copy ready", 20, () =>
      driver.evaluate(() => navigator.serviceWorker.ready.then((worker) => !!worker.active)));
    server.kill();
    await sleep(300);
    await driver.goto(url);
    await shown("StartMenu/PlayButton", 30);
    await tap("StartMenu/PlayButton");
    await tap("TutorialTapArea", 5);
    await waitFor("the offline round under way", 5, async () => (await locate("InGameUi")) && !(await locate("TutorialTapArea")));
    step("offline: the game started and a round began");
    // Away to another page and back (last: the driver may lose its way after a restore): restored from the
    // back-forward cache, the round waits on the pause menu.
    await driver.evaluate(() => {
      window.restoredFromCache = 0;
      window.addEventListener("pageshow", (event) => { if (event.persisted) window.restoredFromCache++; });
    });
    await driver.goto(url + "icon-192.png");
    // A restored page sends no load event: the way back is the page's own.
    await driver.evaluate(() => { setTimeout(() => history.back(), 0); });
    await waitFor("the page back", 10, () => driver.evaluate(() =>
      !location.pathname.endsWith(".json") && typeof Module !== "undefined" && !!Module.calledRun).catch(() => false));
    if (!(await driver.evaluate(() => window.restoredFromCache === 1)))
      throw new Error("the page was loaded anew, not restored from the back-forward cache");
    await shown("ResumeButton", 5);
    step("restored from the back-forward cache: the round waits on the pause menu");

    console.log(engine + ": all passed");
  } catch (error) {
    if (driver) {
      const failure = path.join(shots, engine + "-failure.png");
      await driver.screenshot(failure).catch(() => {});
      console.error(engine + ": what the page showed: " + failure + "\n" + log.slice(-20).join("\n"));
    }
    throw error;
  } finally {
    if (driver) await driver.close().catch(() => {});
    for (const child of children) child.kill();
    fs.rmSync(work, { recursive: true, force: true });
  }
}

// WebKitGTK's driver gives up on a page its web process left hanging on a busy machine ("page crash or hang"):
// that one failure, which is the browser's, is tried once more from the start; any other fails at once.
main().catch((error) => {
  if (!/page crash or hang/.test(String(error && error.message))) throw error;
  console.error("browser: the browser's page crashed or hung (" + error.message + "); once more from the start");
  return main();
}).catch((error) => {
  console.error("browser: FAILED: " + (error && error.stack ? error.stack : error));
  process.exit(1);
});
