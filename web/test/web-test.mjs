// The web page in headless Chromium (Debian's, with SwiftShader for WebGL 2), checked by
// screenshots and by the game's own console lines:
//   the menu appears; taps buy a fighter and start level 1; the bot plays it for 30 s; a reload
//   keeps the purchase; no console errors. Then the measurements: first frame, the headless
//   simulation's time per frame and its trace against the native build's, and the file sizes.
// Usage: node web-test.mjs --dir build/web --out build/web-test [--native build/ci/src/kerbside]
// Exits non-zero on any failed check; prints "N passed, N failed" at the end.
import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { chromium } from "playwright-core";
import { decodePng, pictureStats } from "./png.mjs";

const argv = process.argv.slice(2);
const opt = (name, def) => {
  const i = argv.indexOf(name);
  return i >= 0 ? argv[i + 1] : def;
};
const dir = path.resolve(opt("--dir", "build/web"));
const out = path.resolve(opt("--out", "build/web-test"));
const native = opt("--native", "");
const botSeconds = Number(opt("--bot-seconds", "30"));
const here = path.dirname(new URL(import.meta.url).pathname);
fs.mkdirSync(out, { recursive: true });

let passed = 0, failed = 0;
const results = [];
function check(ok, what, detail = "") {
  if (ok) passed++;
  else failed++;
  const line = `${ok ? "PASS" : "FAIL"}: ${what}${detail ? " (" + detail + ")" : ""}`;
  results.push(line);
  console.log(line);
  return ok;
}
const measured = [];
function measure(line) {
  measured.push(line);
  console.log("MEASURED: " + line);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The page's server, on a free port of the loopback.
function startServer() {
  return new Promise((resolve, reject) => {
    const p = spawn("python3", [path.join(here, "..", "serve.py"), "--dir", dir, "--port", "0"], {
      stdio: ["ignore", "pipe", "inherit"],
    });
    let buf = "";
    p.stdout.on("data", (d) => {
      buf += d;
      const m = buf.match(/SERVING (\S+)/);
      if (m) resolve({ proc: p, url: m[1] });
    });
    p.on("exit", (code) => reject(new Error("server exited with " + code)));
  });
}

// Console lines of a page, with waits for a line.
class Console {
  constructor(page) {
    this.lines = [];
    this.errors = [];
    this.waiters = [];
    page.on("console", (m) => this.add(m.type(), m.text()));
    page.on("pageerror", (e) => this.add("error", "page error: " + e.message));
    page.on("requestfailed", (r) => this.add("error", "request failed: " + r.url()));
  }
  add(type, text) {
    const entry = { type, text, at: Date.now() };
    this.lines.push(entry);
    if (type === "error") this.errors.push(text);
    if (process.env.KB_WEB_TEST_VERBOSE) console.log(`[page ${type}] ${text}`);
    this.waiters = this.waiters.filter((w) => !(w.re.test(text) && (w.resolve(entry), true)));
  }
  find(re, from = 0) {
    return this.lines.slice(from).find((l) => re.test(l.text));
  }
  wait(re, ms, from = 0) {
    const seen = this.find(re, from);
    if (seen) return Promise.resolve(seen);
    return new Promise((resolve) => {
      const w = { re, resolve };
      this.waiters.push(w);
      setTimeout(() => resolve(null), ms);
    });
  }
}

async function tapPoint(page, where) {
  return page.evaluate((p) => {
    if (typeof Module === "undefined" || !Module.ccall) return "";
    const at = Module.ccall("kbWebTapPoint", "string", ["string"], [p]);
    if (!at) return "";
    const [x, y, w, h] = at.split(" ").map(Number);
    const r = Module.canvas.getBoundingClientRect();
    return `${r.left + (x * r.width) / w} ${r.top + (y * r.height) / h}`;
  }, where);
}
// Taps the UI object at `where` with a finger, once it is on screen (at most `ms`).
async function tap(page, where, settleMs = 900, ms = 8000) {
  const end = Date.now() + ms;
  for (;;) {
    const at = await tapPoint(page, where);
    if (at) {
      const [x, y] = at.split(" ").map(Number);
      await page.touchscreen.tap(x, y);
      await sleep(settleMs);
      return true;
    }
    if (Date.now() > end) return false;
    await sleep(200);
  }
}
async function shot(page, name) {
  const file = path.join(out, name);
  await page.screenshot({ path: file });
  return pictureStats(decodePng(fs.readFileSync(file)));
}
const drawn = (s) => s.litShare > 0.2 && s.colours > 40;
const q = (args, script) =>
  "?args=" + encodeURIComponent(args) + (script ? "&script=" + encodeURIComponent(script) : "");

async function playthrough(browser, base) {
  // 960x540: a landscape phone's size in CSS pixels, and less for the software rasteriser to fill.
  const context = await browser.newContext({ viewport: { width: 960, height: 540 }, hasTouch: true });
  const page = await context.newPage();
  const con = new Console(page);
  const startedAt = Date.now();
  // Diamonds for the purchase, credited to the wallet once the menu is up, through its own operation.
  const credit = "8.0 message Balance Add_Diamond 1000\n8.1 log WEBTEST: wallet credited\n";
  await page.goto(base + q("--log-level info --bot --msaa 0", credit));

  const first = await con.wait(/^WEB: first frame at (\d+) ms/, 60000);
  check(!!first, "the page draws its first frame");
  if (first) measure(`first frame ${first.text.match(/(\d+) ms/)[1]} ms after navigation (the page's own clock)`);
  check(!!(await con.wait(/^WEB: saves loaded/, 1000)), "the saves were loaded from IndexedDB before the game started");
  check(!!con.find(/WEB: touch screen reported by the browser: touch mode/), "a browser with a touch screen plays in touch mode");
  const menu = await con.wait(/^WEB: scene Menu/, 60000);
  check(!!menu, "the menu scene loads after the start-up scene");
  await sleep(2500);  // the title fades in
  const menuShot = await shot(page, "menu.png");
  check(drawn(menuShot), "the menu is drawn", `lit ${menuShot.litShare.toFixed(2)}, ${menuShot.colours} colours`);
  check(!!(await tapPoint(page, "Menu/Title/Buttons/Play")), "PLAY is on screen and reachable by a tap");
  check(!!(await con.wait(/^WEB: audio started/, 1, 0)) === false, "no audio before the first gesture");

  check(!!(await con.wait(/WEBTEST: wallet credited/, 20000)), "the wallet is credited by the page's script");
  check(await tap(page, "Menu/Title/Buttons/Play"), "tap PLAY");
  check(!!con.find(/^WEB: audio started/), "audio starts on the first touch");
  check(await page.evaluate(() => !!document.fullscreenElement), "the first touch goes full screen");
  // The first fighter that is for sale for diamonds.
  let card = -1;
  for (let i = 0; i < 12 && card < 0; i++) if (await tapPoint(page, `btnChar${i}/Diamond`)) card = i;
  check(card >= 0, "the shop shows a fighter for sale for diamonds", `btnChar${card}`);
  const synced = con.lines.length;
  check(await tap(page, `btnChar${card}/Diamond`), "tap the fighter's price");
  check(await tap(page, "Panels/PopUps/Box/CharDiamond/Action"), "tap BUY");
  await shot(page, "bought.png");
  check(!(await tapPoint(page, `btnChar${card}/Diamond`)), "the fighter's price tag is gone after BUY");
  check(!!(await con.wait(/^WEB: saves written to IndexedDB/, 5000, synced)), "the purchase is written to IndexedDB");
  check(await tap(page, `btnChar${card}`), "tap the bought fighter to choose it");
  check(await tap(page, "Menu/CharacterSelection/Continue"), "tap CONTINUE");
  const levelFrom = con.lines.length;
  check(await tap(page, "btnLevel1", 500), "tap level 1");
  const level = await con.wait(/^WEB: scene Level1/, 30000, levelFrom);
  check(!!level, "level 1 starts");
  const framesAtStart = await page.evaluate(() => Module.ccall("kbWebFrames", "number", [], []));
  await sleep(botSeconds * 1000);
  const framesAfter = await page.evaluate(() => Module.ccall("kbWebFrames", "number", [], []));
  const levelShot = await shot(page, "level1.png");
  check(drawn(levelShot), `the level is drawn after ${botSeconds} s of the bot`, `lit ${levelShot.litShare.toFixed(2)}, ${levelShot.colours} colours`);
  const fps = (framesAfter - framesAtStart) / botSeconds;
  check(framesAfter - framesAtStart > botSeconds * 2, "the level keeps running while the bot plays", `${fps.toFixed(1)} frames/s under SwiftShader`);
  measure(`level 1 with the bot in the page: ${fps.toFixed(1)} frames/s (software WebGL, this machine)`);
  const botLine = con.find(/^BOT: /);
  if (botLine) console.log("page: " + botLine.text);

  // A reload, in a phone-sized window: the purchase is still there, and the game fills the page.
  const reloadFrom = con.lines.length;
  await page.setViewportSize({ width: 844, height: 390 });
  await page.goto(base + q("--log-level info --msaa 0"));
  check(!!(await con.wait(/^WEB: scene Menu/, 60000, reloadFrom)), "after a reload the menu loads again");
  await sleep(2000);
  const size = await page.evaluate(() => Module.ccall("kbWebTapPoint", "string", ["string"], ["Menu/Title/Buttons/Play"]));
  check(size.split(" ").slice(2).map(Number).join("x") === "844x390", "the game's window follows a phone-sized page", size);
  check(await tap(page, "Menu/Title/Buttons/Play"), "tap PLAY after the reload");
  check(!!(await tapPoint(page, `btnChar${card}`)) && !(await tapPoint(page, `btnChar${card}/Diamond`)),
        "the fighter bought before the reload is still unlocked");
  const reloadShot = await shot(page, "reloaded-shop.png");
  check(drawn(reloadShot), "the shop is drawn after the reload");
  check(con.errors.length === 0, "no console errors", con.errors.slice(0, 5).join(" | "));
  const warnings = con.lines.filter((l) => l.type === "warning");
  if (warnings.length) console.log(`page: ${warnings.length} warning lines, first: ${warnings[0].text}`);
  fs.writeFileSync(path.join(out, "console.txt"), con.lines.map((l) => `[${l.type}] ${l.text}`).join("\n") + "\n");
  await context.close();
  return startedAt;
}

// Headless runs in the page: their traces and time per frame, against the native build's. A run is
// short (well under a second of simulation, much of it before the browser's compiler has warmed
// up), so each side takes the best of a few runs; two lengths are run, 30 s and 120 s (the bot wins
// the level before the end of the longer one).
const REPEATS = Number(process.env.KB_WEB_TEST_REPEATS || 3);
const LENGTHS = [30, 120];
const argsFor = (seconds, trace) => `--headless --level 1 --bot --seconds ${seconds} --seed 7 --trace ${trace}`.split(" ");

async function webRun(browser, base, seconds) {
  let trace = "", ms = Infinity, repeatable = true;
  for (let rep = 0; rep < REPEATS; rep++) {
    // A fresh context each time: a fresh IndexedDB, as the native run has a fresh data directory.
    const context = await browser.newContext({ viewport: { width: 640, height: 360 } });
    const page = await context.newPage();
    const con = new Console(page);
    await page.goto(base + q(argsFor(seconds, "/tmp/web.jsonl").join(" ")));
    const first = await con.wait(/^WEB: first frame at (\d+) ms/, 60000);
    const end = await con.wait(/^kerbside: run ended with status (\d+)/, 300000);
    if (!first || !end || !end.text.endsWith(" 0")) {
      check(false, `a ${seconds} s headless run in the page ends with status 0`, end ? end.text : "no end");
      await context.close();
      return null;
    }
    const t = await page.evaluate(() => FS.readFile("/tmp/web.jsonl", { encoding: "utf8" }));
    await context.close();
    if (rep === 0) trace = t;
    else if (t !== trace) repeatable = false;
    ms = Math.min(ms, end.at - first.at);
  }
  const frames = trace.split("\n").filter((l) => l).length;
  // The clock starts at the end of the first frame.
  check(repeatable, `${REPEATS} headless runs of ${seconds} s in the page (fresh saves each) give the same trace`);
  return { trace, frames, ms, perFrame: ms / Math.max(1, frames - 1) };
}

function nativeRun(seconds) {
  const file = path.join(out, `native-${seconds}.jsonl`);
  const data = path.join(out, "native-data");
  const once = (args) => {
    fs.rmSync(data, { recursive: true, force: true });
    const t0 = process.hrtime.bigint();
    const r = spawnSync(native, args.concat(["--data-dir", data]), { stdio: "ignore" });
    return { status: r.status, ms: Number(process.hrtime.bigint() - t0) / 1e6 };
  };
  // Without the process start and the level's loading: a run of one frame is subtracted.
  let whole = Infinity, one = Infinity, status = 0;
  for (let rep = 0; rep < REPEATS; rep++) {
    const w = once(argsFor(seconds, file));
    status = status || w.status;
    whole = Math.min(whole, w.ms);
    one = Math.min(one, once("--headless --level 1 --bot --frames 1 --seed 7".split(" ")).ms);
  }
  const trace = fs.readFileSync(file, "utf8");
  const frames = trace.split("\n").filter((l) => l).length;
  return { status, trace, frames, ms: whole - one, perFrame: (whole - one) / Math.max(1, frames - 1) };
}

async function headlessRuns(browser, base) {
  const web = {}, nat = {};
  for (const s of LENGTHS) {
    web[s] = await webRun(browser, base, s);
    if (!web[s]) return;
    fs.writeFileSync(path.join(out, `web-${s}.jsonl`), web[s].trace);
    measure(`headless level 1, ${s} s, seed 7 in the page: ${web[s].frames} frames, ${web[s].perFrame.toFixed(3)} ms per frame (best of ${REPEATS})`);
  }
  if (!native || !fs.existsSync(native)) {
    console.log("web-test: no native build given (--native); trace and speed comparison skipped");
    return;
  }
  const which = path.basename(path.dirname(path.dirname(native)));
  for (const s of LENGTHS) {
    nat[s] = nativeRun(s);
    check(nat[s].status === 0, `the native ${s} s run ends with status 0`);
    measure(`the same run native (${which}): ${nat[s].frames} frames, ${nat[s].perFrame.toFixed(3)} ms per frame (best of ${REPEATS}); web/native ${(web[s].perFrame / nat[s].perFrame).toFixed(2)}x`);
    const a = web[s].trace.split("\n"), b = nat[s].trace.split("\n");
    let firstDiff = -1;
    for (let i = 0; i < Math.max(a.length, b.length); i++) if (a[i] !== b[i]) { firstDiff = i; break; }
    check(firstDiff < 0, `the ${s} s headless trace in the page equals the native one, frame for frame`,
          firstDiff < 0 ? `${web[s].frames} frames` : `first difference at line ${firstDiff + 1}`);
    if (firstDiff >= 0)
      fs.writeFileSync(path.join(out, `trace-diff-${s}.txt`), `web:    ${a[firstDiff]}\nnative: ${b[firstDiff]}\n`);
  }
}

// The enemy workload of the benchmark (`--bench-n`), timed inside the program on both sides: the
// simulation's own time per frame, without loading.
async function benchmark(browser, base) {
  const args = "--bench-n 20 --bench-frames 6000";
  const context = await browser.newContext({ viewport: { width: 640, height: 360 } });
  const page = await context.newPage();
  const con = new Console(page);
  await page.goto(base + q(args));
  const line = await con.wait(/^RESULT n=/, 120000);
  await context.close();
  check(!!line, "the benchmark workload runs in the page");
  if (!line) return;
  const field = (text, k) => (text.match(new RegExp(`${k}=(\\S+)`)) || [])[1];
  const webMs = Number(field(line.text, "ms_per_frame"));
  if (!native || !fs.existsSync(native)) {
    measure(`benchmark, 20 enemies, 6000 frames, in the page: ${webMs} ms per frame`);
    return;
  }
  const r = spawnSync(native, args.split(" "), { encoding: "utf8" });
  const nativeLine = (r.stdout || "").split("\n").find((l) => l.startsWith("RESULT n=")) || "";
  const nativeMs = Number(field(nativeLine, "ms_per_frame"));
  const same = field(line.text, "checksum") === field(nativeLine, "checksum");
  measure(`benchmark, 20 enemies, 6000 frames: page ${webMs} ms, native ${nativeMs} ms per frame; web/native ${(webMs / nativeMs).toFixed(2)}x; checksum ${same ? "the same" : "differs (" + field(line.text, "checksum") + " in the page, " + field(nativeLine, "checksum") + " native)"}`);
}

function sizes() {
  const wasm = fs.readFileSync(path.join(dir, "index.wasm"));
  const gz = zlib.gzipSync(wasm, { level: 9 }).length;
  const data = fs.statSync(path.join(dir, "index.data")).size;
  const js = zlib.gzipSync(fs.readFileSync(path.join(dir, "index.js")), { level: 9 }).length;
  measure(`index.wasm ${(wasm.length / 1048576).toFixed(2)} MiB, gzipped ${(gz / 1048576).toFixed(2)} MiB; index.data ${(data / 1048576).toFixed(2)} MiB; index.js gzipped ${(js / 1024).toFixed(0)} KiB`);
  check(gz <= 2 * 1048576, "the gzipped wasm is at most 2 MB", `${gz} bytes`);
  check(data <= 10 * 1048576, "the content data is at most 10 MB", `${data} bytes`);
}

const server = await startServer();
const browser = await chromium.launch({
  executablePath: process.env.KB_CHROMIUM || "/usr/bin/chromium",
  headless: true,
  args: ["--no-sandbox", "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
         "--ignore-gpu-blocklist", "--disable-dev-shm-usage"],
});
try {
  sizes();
  if (!process.env.KB_WEB_TEST_NO_PLAY) await playthrough(browser, server.url);
  if (!process.env.KB_WEB_TEST_NO_HEADLESS) {
    await headlessRuns(browser, server.url);
    await benchmark(browser, server.url);
  }
} catch (e) {
  check(false, "the browser test ran to its end", String(e && e.stack || e));
} finally {
  await browser.close();
  server.proc.kill("SIGTERM");
}
fs.writeFileSync(path.join(out, "summary.txt"), results.concat(measured.map((m) => "MEASURED: " + m)).join("\n") + "\n");
console.log(`web-test: ${passed} passed, ${failed} failed`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
