// The browser build played in headless Chromium as on a phone (390×844 CSS pixels at 3×, touch): the first visit
// shows the loading screen with the bytes received and sends the page compressed, the icons are as the manifest
// states, a tap on Play leads through the tutorial and countdown, the page hidden pauses the round and so does a
// restore from the back-forward cache, a drag moves the character, a round ends, a reload keeps gold and stage, a
// won level's save refused by a 64 kB quota is told and kept once the quota is lifted and the page hidden, a save
// after the site's data was cleared is kept, a reload with no network still starts and plays, and the phone
// login with the PIN from the development backend's outbox works from the page, typed on the game's keypad.
// By touch alone: the music is silent while the page is hidden, the HUD's button pauses, and the phone's back
// gesture stays on the page. Prints the game's own frame times. Exits 1 with the failed step's reason.
//
//   node web/test/browser-test.js --site build/web/site --server build/debug/server/chompchain-server
//     [--chromium PATH] [--screenshots DIR]
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");
const { ROOT, PHONE, option, sleep, serve, probe } = require("./common");

function findChromium() {
  const given = option("--chromium", process.env.CHOMPCHAIN_CHROMIUM);
  if (given) return given;
  for (const dir of (process.env.PATH || "").split(":")) {
    for (const name of ["chromium", "chromium-browser"]) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error("no chromium on PATH (set CHOMPCHAIN_CHROMIUM)");
}

// The phone by touch alone, with no keyboard and no back key: the music is silent while the page is hidden
// and plays again when it is back, the HUD's button pauses a round, and the phone's back gesture (history
// back) is the game's back key and never leaves the page.
async function touchAlone({ page, browser, tap, shown, locate, waitFor, step }) {
  // The loudest sample the game's sound output gives over a third of a second.
  const loudness = () => page.evaluate(async () => {
    const sdl = Module.SDL2;
    if (!window.chompchainListener) {
      window.chompchainListener = sdl.audioContext.createAnalyser();
      sdl.audio.scriptProcessorNode.connect(window.chompchainListener);
    }
    const samples = new Float32Array(window.chompchainListener.fftSize);
    let loudest = 0;
    for (let i = 0; i < 6; ++i) {
      window.chompchainListener.getFloatTimeDomainData(samples);
      for (const s of samples) loudest = Math.max(loudest, Math.abs(s));
      await new Promise((resolve) => setTimeout(resolve, 60));
    }
    return loudest;
  });
  const hideAndShow = async (whileHidden) => {
    const other = await browser.newPage();
    await other.bringToFront();
    await waitFor("the page hidden", 5, () => page.evaluate(() => document.visibilityState === "hidden"));
    await sleep(300);
    const seen = await whileHidden();
    await page.bringToFront();
    await other.close();
    return seen;
  };

  // A round, its music playing (the first touch lets the page's sound start).
  await tap("StartMenu/PlayButton");
  await tap("TutorialTapArea", 5);
  await waitFor("the round under way", 5, async () => (await locate("InGameUi")) && !(await locate("TutorialTapArea")));
  await sleep(2000);
  const playing = await waitFor("the music playing", 5, async () => {
    const level = await loudness();
    return level > 0.01 ? level : null;
  });
  const hidden = await hideAndShow(loudness);
  if (hidden > 0.001) throw new Error("the music plays on while the page is hidden (" + hidden + ")");
  await tap("ResumeButton", 5);
  await waitFor("the music again", 5, async () => ((await loudness()) > 0.01 ? "again" : null));
  step("sound: peaks of " + playing.toFixed(3) + " in view, " + hidden.toFixed(4) + " while hidden, and back");

  await sleep(2000);  // the countdown
  await tap("InGameUi/PauseButton");
  await shown("ResumeButton", 3);
  step("the HUD's pause button paused the round");
  const address = page.url();
  const back = async () => {
    await page.evaluate(() => history.back());
    await sleep(400);
    if (page.url() !== address || !(await page.evaluate(() => typeof Module !== "undefined" && Module.calledRun)))
      throw new Error("the back gesture left the game for " + page.url());
  };
  await back();  // on the pause menu: resume
  await waitFor("the round resumed by the back gesture", 3, async () => !(await locate("ResumeButton")));
  await back();  // in the round: pause
  await shown("ResumeButton", 3);
  step("history.back() is the game's back key and stays on the page");
  // Turned sideways, the phone is asked to turn back while the round waits; upright, the pause menu is there.
  await page.setViewport({ ...PHONE, width: PHONE.height, height: PHONE.width });
  await shown("TurnPhoneNotice", 3);
  await page.setViewport(PHONE);
  await waitFor("the notice gone upright", 3, async () => !(await locate("TurnPhoneNotice")));
  await shown("ResumeButton", 3);
  step("sideways, the phone was asked to turn upright");
  await tap("PauseHomeButton");
  await shown("StartMenu/PlayButton", 5);
}

async function main() {
  const site = path.resolve(option("--site", path.join(ROOT, "build/web/site")));
  const serverBinary = path.resolve(option("--server", path.join(ROOT, "build/debug/server/chompchain-server")));
  const shots = path.resolve(option("--screenshots", path.join(ROOT, "build/web-test")));
  fs.mkdirSync(shots, { recursive: true });
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "chompchain-browser-"));
  const outbox = path.join(work, "outbox.txt");
  const children = [];
  let browser;
  let page;
  const step = (text) => console.log("browser: " + text);
  try {
    const { url, server } = await serve(site, serverBinary, work, children);
    // Which files the server sent whole (200), from its log.
    const sentWhole = [];
    server.stderr.on("data", (chunk) => {
      for (const match of chunk.toString().matchAll(/"GET (\S+) HTTP\/1\.1" 200/g)) sentWhole.push(match[1]);
    });

    const args = ["--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
                  "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader"];
    if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
    browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args,
                                       userDataDir: path.join(work, "profile") });
    page = await browser.newPage();
    const log = [];
    page.on("console", (message) => log.push(message.text()));
    page.on("pageerror", (error) => log.push("page error: " + error.message));
    await page.emulate({ viewport: PHONE, userAgent: "Mozilla/5.0 (Linux; Android 14; Phone) Mobile Safari/537.36" });
    // Bytes over the wire, the offline worker's own fetches included.
    let transferred = 0;
    const network = await page.createCDPSession();
    await network.send("Network.enable");
    network.on("Network.loadingFinished", (event) => { transferred += event.encodedDataLength; });
    let pageEncoding = "";
    network.on("Network.responseReceived", (event) => {
      if (event.response.url === url) pageEncoding = event.response.headers["Content-Encoding"] || event.response.headers["content-encoding"] || "none";
    });

    const { locate, label, waitFor, shown } = probe(page, log);
    const tap = async (name, seconds = 5) => {
      const at = await shown(name, seconds);
      await page.touchscreen.tap(at.cx, at.cy);
    };
    // A picture with something on it: many colours, not one flat fill.
    const colours = async () => {
      const picture = await page.screenshot({ encoding: "base64" });
      return page.evaluate(async (data) => {
        const image = new Image();
        image.src = "data:image/png;base64," + data;
        await image.decode();
        const canvas = document.createElement("canvas");
        canvas.width = 90;
        canvas.height = 195;
        const context = canvas.getContext("2d");
        context.drawImage(image, 0, 0, canvas.width, canvas.height);
        const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
        const seen = new Set();
        for (let i = 0; i < pixels.length; i += 4) seen.add((pixels[i] >> 3) << 10 | (pixels[i + 1] >> 3) << 5 | pixels[i + 2] >> 3);
        return seen.size;
      }, picture);
    };
    const startMenu = async (why) => {
      const began = Date.now();
      await page.reload({ waitUntil: "load" }).catch(() => {});
      await shown("StartMenu/PlayButton", 5);
      step(why + ": the start menu is up after " + (Date.now() - began) + " ms");
    };

    // 1. The first visit shows the loading screen with the bytes received (on a slow network, so that it
    //    lasts) and then draws the start menu within 5 s of the network's return to full speed.
    await network.send("Network.emulateNetworkConditions", { offline: false, latency: 40, downloadThroughput: 1e6,
                                                             uploadThroughput: 1e6 });
    const loaded = page.goto(url, { waitUntil: "load" });
    const progress = () => page.evaluate(() => {
      const screen = document.getElementById("loading");
      return screen ? { percent: Number(screen.getAttribute("aria-valuenow")), text: screen.innerText } : null;
    }).catch(() => null);
    const midway = await waitFor("the loading screen a third of the way", 30, async () => {
      const now = await progress();
      return now && now.percent >= 33 && now.percent < 100 ? now : null;
    });
    await page.screenshot({ path: path.join(shots, "phone-loading.png") });
    if (!/Chomp Chain/.test(midway.text) || !/[0-9.]+ of [0-9.]+ MB/.test(midway.text))
      throw new Error("the loading screen shows neither the game's name nor the bytes received: " + midway.text);
    const later = await waitFor("the loading screen going on", 10, async () => {
      const now = await progress();
      return !now || now.percent > midway.percent ? now || { percent: 100 } : null;
    });
    step("loading screen: " + midway.percent + "% (\"" + midway.text.replace(/\s+/g, " ") + "\"), then " + later.percent + "%");
    await network.send("Network.emulateNetworkConditions", { offline: false, latency: 0, downloadThroughput: -1,
                                                             uploadThroughput: -1 });
    await loaded;
    let began = Date.now();
    await shown("StartMenu/PlayButton", 5);
    step("first visit: the start menu is up after " + (Date.now() - began) + " ms");
    await sleep(500);  // the menu's fade
    const variety = await colours();
    if (variety < 40) throw new Error("the start menu's picture has only " + variety + " colours");
    await page.screenshot({ path: path.join(shots, "phone-start-menu.png") });
    await page.evaluate(() => navigator.serviceWorker.ready);
    await sleep(1000);  // the worker's copies of the build
    const twice = ["/chompchain.wasm", "/chompchain.data"].filter((file) => sentWhole.filter((f) => f === file).length > 1);
    if (twice.length) throw new Error("the first visit downloaded " + twice.join(", ") + " twice");
    step("first visit: " + (transferred / 1e6).toFixed(2) + " MB transferred (the offline copy revalidated, not sent again)");
    if (transferred > 8e6) throw new Error("the first visit transferred more than 8 MB");
    // The icons a phone asks for, drawn at build time: PNGs of the sizes the manifest and the page state.
    const icons = await page.evaluate(async () => {
      const manifest = await (await fetch(document.querySelector("link[rel=manifest]").href)).json();
      const wanted = manifest.icons.map((icon) => ({ src: icon.src, sizes: icon.sizes, purpose: icon.purpose }));
      const touch = document.querySelector("link[rel=apple-touch-icon]");
      wanted.push({ src: touch.getAttribute("href"), sizes: "180x180", purpose: "apple-touch-icon" });
      const found = [];
      for (const icon of wanted) {
        const image = new Image();
        image.src = icon.src;
        await image.decode().catch(() => {});
        found.push({ ...icon, got: image.naturalWidth + "x" + image.naturalHeight, png: /\.png$/.test(icon.src) });
      }
      return { found, splash: manifest.background_color };
    });
    const badIcons = icons.found.filter((icon) => !icon.png || icon.got !== icon.sizes);
    const purposes = icons.found.map((icon) => icon.purpose + " " + icon.sizes);
    for (const need of ["any 192x192", "any 512x512", "maskable 512x512", "apple-touch-icon 180x180"])
      if (!purposes.includes(need)) badIcons.push({ missing: need });
    if (badIcons.length || !icons.splash) throw new Error("the icons are not as stated: " + JSON.stringify(badIcons) + ", splash " + icons.splash);
    step("icons: " + purposes.join(", ") + "; splash colour " + icons.splash);
    if (pageEncoding !== "gzip") throw new Error("the page itself (/) was sent with encoding " + pageEncoding + ", not gzip");

    // 2. Touch: Play, the tutorial, the countdown; a drag moves the character. The sound runs after the first
    //    tap (a phone's browser holds it until then; headless Chromium may not).
    const sound = () => page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "none"));
    const soundBefore = await sound();
    await tap("StartMenu/PlayButton");
    const soundAfter = await waitFor("the sound started by the tap", 3, async () => ((await sound()) === "running" ? "running" : null));
    step("sound: " + soundBefore + " before the first touch, " + soundAfter + " after it");
    await tap("TutorialTapArea", 5);
    await waitFor("the round under way", 5, async () => (await locate("InGameUi")) && !(await locate("TutorialTapArea")));
    // The page hidden (another tab in front) puts the round on hold, as the desktop's focus loss does; back
    // on the page, the pause menu waits and Resume goes on. (In the countdown, before any food can fall.)
    const other = await browser.newPage();
    await other.bringToFront();
    await waitFor("the page hidden", 5, () => page.evaluate(() => document.visibilityState === "hidden"));
    await sleep(300);
    await page.bringToFront();
    await other.close();
    await shown("ResumeButton", 5);
    step("hidden and shown again: the round waits on the pause menu");
    await tap("ResumeButton");
    await waitFor("the round going on", 6, async () => !(await locate("ResumeButton")) && (await locate("InGameUi")));
    // Away to another page and back: the browser restores this one from its back-forward cache, and the round
    // waits on the pause menu as after the background, its sound running.
    await page.evaluate(() => {
      window.restoredFromCache = 0;
      window.addEventListener("pageshow", (event) => { if (event.persisted) window.restoredFromCache++; });
    });
    await page.goto(url + "backend.json", { waitUntil: "load" });
    await page.goBack({ waitUntil: "load" });
    if (!(await page.evaluate(() => window.restoredFromCache === 1)))
      throw new Error("the page was loaded anew, not restored from the back-forward cache");
    await shown("ResumeButton", 5);
    await waitFor("the sound running after the restore", 3, async () => (await sound()) === "running");
    step("restored from the back-forward cache: the round waits on the pause menu, the sound runs");
    await tap("ResumeButton");
    await waitFor("the round going on", 6, async () => !(await locate("ResumeButton")) && (await locate("InGameUi")));
    await sleep(2500);  // the countdown
    const before = await waitFor("the character on the field", 5, () => locate("Player"));
    const side = before.x > PHONE.width / 2 ? -1 : 1;
    const y = PHONE.height * 0.88;
    await page.touchscreen.touchStart(PHONE.width / 2, y);
    for (let i = 1; i <= 10; ++i) {
      await page.touchscreen.touchMove(PHONE.width / 2 + side * 10 * i, y);
      await sleep(16);
    }
    await page.touchscreen.touchEnd();
    const after = await locate("Player");
    if (!after || (after.x - before.x) * side < 20)
      throw new Error("the drag did not move the character: " + JSON.stringify({ before, after }));
    step("a touch drag moved the character by " + Math.round(Math.abs(after.x - before.x)) + " CSS px");
    await page.screenshot({ path: path.join(shots, "phone-round.png") });

    // 3. The round ends (standing still, the character sooner or later gulps a wrong food).
    const end = await waitFor("the round's end", 120, async () =>
      ((await locate("GameOverMenu")) && "game over") || ((await locate("LevelCompleteMenu")) && "level complete"));
    step("the round ended: " + end);
    await startMenu("touch alone");
    await touchAlone({ page, browser, tap, shown, locate, waitFor, step });
    const frames = (await page.evaluate(() => Module.ccall("chompchain_frame_times", "string", [], []))).split(" ");
    step("the game's own frame time: median " + Number(frames[0]).toFixed(2) + " ms, p99 " +
         Number(frames[1]).toFixed(2) + " ms over " + frames[2] + " frames");

    // 4. Progress survives a reload: the bot wins a level, the save reaches the browser's storage, and a
    //    reload shows the same gold and stage.
    const syncs = () => page.evaluate(() => Module.chompchainProfileSyncs || 0);
    await page.goto(url + "?autoplay", { waitUntil: "load" });
    await waitFor("the game running", 20, () => page.evaluate(() => typeof Module !== "undefined" && !!Module.calledRun));
    // Gold is shown grouped ("1,250"): its digits are the amount.
    const amount = (text) => Number(String(text).replace(/[^0-9]/g, ""));
    // A won level shows as a later stage in the HUD (a bot that keeps winning never sees the start menu again).
    const firstStage = await waitFor("the start menu's stage", 10, async () =>
      amount(await label("StartMenu/StageCard/StageText")) || null);
    // The bot may lose a few rounds first, more of them on a busy machine (its frames come further apart).
    await waitFor("a level won by the bot", 300, async () =>
      (amount(await label("StartMenu/GoldPill/GoldText").catch(() => "0")) > 0 ||
       amount(await label("InGameUi/TopBar/StageText").catch(() => "0")) > firstStage) && (await syncs()) > 0);
    await page.goto(url, { waitUntil: "load" });
    await shown("StartMenu/PlayButton", 5);
    const gold = await label("StartMenu/GoldPill/GoldText");
    const stage = await label("StartMenu/StageCard/StageText");
    await page.reload({ waitUntil: "load" });
    await shown("StartMenu/PlayButton", 5);
    const goldAgain = await label("StartMenu/GoldPill/GoldText");
    const stageAgain = await label("StartMenu/StageCard/StageText");
    if (!(amount(gold) > 0) || gold !== goldAgain || stage !== stageAgain)
      throw new Error("the reload lost progress: " + JSON.stringify({ gold, stage, goldAgain, stageAgain }));
    step("a reload keeps " + gold + " gold and " + stage);

    // 5. A full storage (the origin's quota at 64 kB, below what the offline copy of the build holds already):
    //    the won level's save is refused and the player told at once; with the quota lifted, the page being
    //    hidden copies that change at once, and a reload keeps it.
    const storage = await page.createCDPSession();
    const origin = new URL(url).origin;
    await storage.send("Storage.overrideQuotaForOrigin", { origin, quotaSize: 64 * 1024 });
    await page.goto(url + "?autoplay", { waitUntil: "load" });
    await waitFor("the game running", 20, () => page.evaluate(() => typeof Module !== "undefined" && !!Module.calledRun));
    // The bot dismisses messages as a player would: the notice is caught by watching for it every frame.
    await page.evaluate(() => {
      window.noticesSeen = [];
      const look = () => {
        const text = Module.ccall("chompchain_label", "string", ["string"], ["MessageText"]);
        if (text && Module.ccall("chompchain_locate", "string", ["string"], ["MessageText"]) &&
            window.noticesSeen[window.noticesSeen.length - 1] !== text)
          window.noticesSeen.push(text);
        requestAnimationFrame(look);
      };
      requestAnimationFrame(look);
    });
    const goldBefore = amount(gold);
    await waitFor("a won level's save refused and told", 300, async () =>
      (await page.evaluate(() => window.noticesSeen.length)) > 0);
    const notices = await page.evaluate(() => window.noticesSeen);
    await storage.send("Storage.overrideQuotaForOrigin", { origin });
    const keptBefore = await syncs();
    const elsewhere = await browser.newPage();
    await elsewhere.bringToFront();
    await waitFor("the unsynced change copied when the page was hidden", 5, async () => (await syncs()) > keptBefore);
    await page.bringToFront();
    await elsewhere.close();
    await page.goto(url, { waitUntil: "load" });
    await shown("StartMenu/PlayButton", 5);
    const goldKept = amount(await label("StartMenu/GoldPill/GoldText"));
    if (!(goldKept > goldBefore))
      throw new Error("the level won while the storage was full was lost: " + goldBefore + " gold before, " + goldKept + " after");
    step("with a 64 kB quota a won level's save was refused and told (\"" + notices[0] + "\"); with the quota lifted, " +
         "hiding the page kept it (" + goldBefore + " → " + goldKept + " gold)");

    // 6. The site's data cleared while the game runs: the next save makes the store again and is kept.
    await storage.send("Storage.clearDataForOrigin", { origin, storageTypes: "indexeddb" });
    await tap("StartMenu/SettingsButton");
    const syncsNow = await syncs();
    await tap("SoundToggle");
    await waitFor("the save after the site's data was cleared kept", 5, async () => (await syncs()) > syncsNow);
    await tap("SoundToggle");
    await tap("SettingsCloseButton");
    await page.reload({ waitUntil: "load" });
    await shown("StartMenu/PlayButton", 5);
    const goldAfterClear = amount(await label("StartMenu/GoldPill/GoldText"));
    if (goldAfterClear !== goldKept)
      throw new Error("the save after the site's data was cleared did not keep the profile: " + goldAfterClear + " gold, not " + goldKept);
    step("after the site's data was cleared the next save made the store again and kept " + goldAfterClear + " gold");

    // 7. No network at all: the cached build starts and a round begins.
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.setOfflineMode(true);
    await startMenu("offline");
    await tap("StartMenu/PlayButton");
    await tap("TutorialTapArea", 5);
    await waitFor("the offline round under way", 5, async () => (await locate("InGameUi")) && !(await locate("TutorialTapArea")));
    step("offline: a round started");
    await page.setOfflineMode(false);

    // 8. The phone login against the development backend, with the PIN from its outbox.
    await startMenu("online again");
    await tap("StartMenu/AccountButton");
    // Typed on the game's keypad, by touches alone.
    const typeOnKeypad = async (digits) => {
      for (const digit of digits) await tap("Keypad/Keys/Key" + digit);
    };
    await tap("MobileInput");
    await typeOnKeypad("2025550123");
    await tap("Keypad/Keys/KeyDone");
    await tap("LoginButton");
    await shown("PinInput", 10);
    const pin = await waitFor("a PIN in the outbox", 10, () => {
      const lines = fs.existsSync(outbox) ? fs.readFileSync(outbox, "utf8").trim().split("\n") : [];
      const last = lines.length ? lines[lines.length - 1].split(/\s+/) : [];
      return last.length >= 3 && /^[0-9]{6}$/.test(last[last.length - 1]) ? last[last.length - 1] : null;
    });
    await tap("PinInput");
    await typeOnKeypad(pin);
    await tap("LoginButton");
    await waitFor("the account shown as logged in", 15, () => locate("AccountMenu/Panel/AccountUi"));
    step("the phone login with the PIN from the outbox succeeded");
    await page.screenshot({ path: path.join(shots, "phone-account.png") });
    // The page has no emoji font: every emoji it showed came from the atlas.
    const unavailable = log.filter((line) => /Image Url is not available|emoji atlas|emoji font/.test(line));
    if (unavailable.length) throw new Error("pictures the page could not show:\n" + unavailable.join("\n"));
    step("every picture the page asked for was there");
    console.log("browser: all passed");
  } catch (error) {
    // What the page showed when the step failed.
    if (page) {
      const failure = path.join(ROOT, "build/web-test/failure.png");
      fs.mkdirSync(path.dirname(failure), { recursive: true });
      await page.screenshot({ path: failure }).catch(() => {});
      console.error("browser: what the page showed: " + failure);
    }
    throw error;
  } finally {
    if (browser) await browser.close().catch(() => {});
    for (const child of children) child.kill();
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error("browser: FAILED: " + (error && error.stack ? error.stack : error));
  process.exit(1);
});
