// The browser build on a phone's network and CPU, in headless Chromium at 390×844 with touch:
// - the first visit to the start menu on Slow 4G (4 Mbps, 100 ms) and on Fast 3G (1.6 Mbps, 150 ms), with the
//   bytes that crossed the wire, each in a fresh browser profile;
// - the return visit (the offline copy in place) on Slow 4G;
// - the game's own work per frame at 4× CPU throttling while the bot plays for 20 s.
// Each is run RUNS times (3 unless --runs N); the median is printed with the lowest and highest.
//
//   node bench/web-load.js --site build/web/site --server build/debug/server/chompchain-server [--runs N]
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");
const { ROOT, PHONE, option, sleep, serve, probe } = require("../web/test/common");

const NETWORKS = {
  "Slow 4G": { latency: 100, downloadThroughput: 4e6 / 8, uploadThroughput: 3e6 / 8 },
  "Fast 3G": { latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 },
};

function spread(values, unit, digits = 2) {
  const sorted = [...values].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  return median.toFixed(digits) + " " + unit + " (" + sorted[0].toFixed(digits) + "–" +
         sorted[sorted.length - 1].toFixed(digits) + ", " + sorted.length + " runs)";
}

async function main() {
  const site = path.resolve(option("--site", path.join(ROOT, "build/web/site")));
  const serverBinary = path.resolve(option("--server", path.join(ROOT, "build/debug/server/chompchain-server")));
  const runs = Number(option("--runs", "3"));
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "chompchain-web-bench-"));
  const children = [];
  let browser;
  const open = async (profile) => {
    const args = ["--disable-background-networking", "--disable-component-update", "--no-first-run",
                  "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader"];
    if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
    browser = await puppeteer.launch({ executablePath: option("--chromium", "/usr/bin/chromium"), headless: true, args,
                                       userDataDir: path.join(work, profile) });
    const page = await browser.newPage();
    await page.emulate({ viewport: PHONE, userAgent: "Mozilla/5.0 (Linux; Android 14; Phone) Mobile Safari/537.36" });
    const cdp = await page.createCDPSession();
    await cdp.send("Network.enable");
    let bytes = 0;
    cdp.on("Network.loadingFinished", (event) => { bytes += event.encodedDataLength; });
    return { page, cdp, transferred: () => bytes };
  };
  const untilStartMenu = async (page, load) => {
    const { locate } = probe(page, []);
    const began = Date.now();
    await load();
    for (;;) {
      if (await locate("StartMenu/PlayButton").catch(() => null)) return (Date.now() - began) / 1000;
      if (Date.now() - began > 60000) throw new Error("no start menu within 60 s");
      await sleep(50);
    }
  };
  try {
    const { url } = await serve(site, serverBinary, work, children);
    for (const [name, conditions] of Object.entries(NETWORKS)) {
      const seconds = [];
      const megabytes = [];
      const returns = [];
      for (let run = 0; run < runs; ++run) {
        const { page, cdp, transferred } = await open(name.replace(" ", "") + run);
        await cdp.send("Network.emulateNetworkConditions", { offline: false, ...conditions });
        seconds.push(await untilStartMenu(page, () => page.goto(url, { waitUntil: "domcontentloaded" })));
        megabytes.push(transferred() / 1e6);
        if (name === "Slow 4G") {
          await page.evaluate(() => navigator.serviceWorker.ready);
          await sleep(3000);  // the worker's copies of the build
          returns.push(await untilStartMenu(page, () => page.reload({ waitUntil: "domcontentloaded" })));
        }
        await browser.close();
        browser = null;
      }
      console.log("web: first visit to the start menu on " + name + ": " + spread(seconds, "s") + ", " +
                  spread(megabytes, "MB") + " transferred");
      if (returns.length) console.log("web: return visit to the start menu on " + name + ": " + spread(returns, "s"));
    }

    const medians = [];
    const p99s = [];
    for (let run = 0; run < runs; ++run) {
      const { page, cdp } = await open("frames" + run);
      await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
      await page.goto(url + "?autoplay", { waitUntil: "load" });
      await probe(page, []).shown("InGameUi", 60);
      await sleep(20000);
      const [median, p99] = (await page.evaluate(() => Module.ccall("chompchain_frame_times", "string", [], [])))
                                .split(" ").map(Number);
      medians.push(median);
      p99s.push(p99);
      await browser.close();
      browser = null;
    }
    console.log("web: the game's own work per frame at 4× CPU throttling with the bot: median " +
                spread(medians, "ms") + ", p99 " + spread(p99s, "ms"));
  } finally {
    if (browser) await browser.close().catch(() => {});
    for (const child of children) child.kill();
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error("web: FAILED: " + (error && error.stack ? error.stack : error));
  process.exit(1);
});
