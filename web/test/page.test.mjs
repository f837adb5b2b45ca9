// The served page in headless Chromium, driven with real mouse, touch and key events, against
// the screens and report rows that twosets-replay gives for the same actions; and the page's own
// parts: fit, buttons, Run again, offline use, manifest, accessibility and load errors.
// Environment: TWOSETS_URL (the served page), TWOSETS_DIST (its folder), TWOSETS_REPLAY (the
// replay tool), TWOSETS_ARTIFACTS (where a differing screen is written).
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { appendFileSync, cpSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, test } from "node:test";

import { launchChromium, watchRequests } from "./chromium.mjs";
import { readPng, writePng } from "./png.mjs";

const url = process.env.TWOSETS_URL;
const dist = process.env.TWOSETS_DIST;
const replayTool = process.env.TWOSETS_REPLAY;
const artifacts = process.env.TWOSETS_ARTIFACTS;
const deadlineMs = 60000;
const screens = ["circle", "nearest", "farthest", "centroids"];
const desktop = { viewport: { width: 1280, height: 720 } };
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true,
  isMobile: true };

let browser;
let work;
let distFiles;
before(async () => {
  assert.ok(url && dist && replayTool && artifacts, "run through web/test.sh");
  distFiles = readdirSync(dist);
  work = mkdtempSync(join(tmpdir(), "twosets-page-"));
  browser = await launchChromium();
});
after(async () => {
  await browser?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

// Replays the actions and returns the output folder; its report.txt read as rows per screen.
function replay(name, actions) {
  const script = join(work, `${name}.txt`);
  const out = join(work, name);
  writeFileSync(script, actions.join("\n") + "\n");
  try {
    execFileSync(replayTool, [script, "--out", out], { stdio: "pipe" });
  } catch (error) {
    if (error.status !== 255) throw error;
  }
  const rows = new Map();
  let current = null;
  for (const line of readFileSync(join(out, "report.txt"), "utf8").split("\n")) {
    if (screens.includes(line)) rows.set((current = line), []);
    else if (line) rows.get(current).push(line);
  }
  return { dir: out, rows };
}

// One context of its own per session (service workers kept out unless asked for), its page
// watched for requests beyond its own files.
async function openPage(options = desktop, query = "?whole=1", serviceWorkers = "block") {
  const context = await browser.newContext({ ...options, serviceWorkers, acceptDownloads: true });
  const page = await context.newPage();
  const problems = watchRequests(page, url, distFiles);
  await page.goto(url + query, { timeout: deadlineMs });
  await until(page, "the page ready for points", (p) => p.ready && p.wait === "pointer");
  return { page, context, problems, close: () => context.close() };
}

// Waits for the program's progress (Module.progress) to satisfy want.
async function until(page, what, want) {
  try {
    await page.waitForFunction(
      (source) => {
        const p = window.Module && window.Module.progress;
        return !!p && new Function("p", `return (${source})(p);`)(p);
      },
      want.toString(),
      { timeout: deadlineMs, polling: 10 },
    );
  } catch (error) {
    const progress = await page.evaluate(() => JSON.stringify(window.Module?.progress));
    throw new Error(`waiting for ${what}: ${error.message.split("\n")[0]}; progress ${progress}`);
  }
}

// Reads the shown canvas as 640 x 480 RGBA at the first moment the progress satisfies want: the
// check and the read are one step of the page, so the program cannot move on between them. A
// canvas drawn at a whole multiple of the screen is read at one pixel of each block; with the
// report, the page's rows and status line of that moment.
async function capture(page, what, want) {
  const end = Date.now() + deadlineMs;
  for (;;) {
    const shot = await page.evaluate((source) => {
      const p = window.Module && window.Module.progress;
      if (!p || !new Function("p", `return (${source})(p);`)(p)) return null;
      const canvas = document.getElementById("screen");
      const k = canvas.width / 640;
      const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
      const out = new Uint8Array(640 * 480 * 4);
      for (let y = 0; y < 480; ++y) {
        for (let x = 0; x < 640; ++x) {
          out.set(data.subarray(((y * k) * canvas.width + x * k) * 4, ((y * k) * canvas.width + x * k) * 4 + 4),
            (y * 640 + x) * 4);
        }
      }
      let text = "";
      for (let i = 0; i < out.length; i += 0x8000) {
        text += String.fromCharCode.apply(null, out.subarray(i, i + 0x8000));
      }
      return { pixels: btoa(text), multiple: k, report: document.getElementById("report").textContent,
        status: document.getElementById("status").textContent };
    }, want.toString());
    if (shot !== null) return { ...shot, pixels: new Uint8Array(Buffer.from(shot.pixels, "base64")) };
    if (Date.now() > end) {
      const progress = await page.evaluate(() => JSON.stringify(window.Module?.progress));
      throw new Error(`no screen for ${what} within ${deadlineMs} ms; progress ${progress}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 5));
  }
}

// Compares 640 x 480 RGBA pixels with a PNG, writing them out when they differ.
function assertScreen(actual, expectedPng, label) {
  const expected = readPng(expectedPng);
  let differing = 0;
  let first = null;
  for (let i = 0; i < actual.length; i += 4) {
    if (actual[i] !== expected.rgba[i] || actual[i + 1] !== expected.rgba[i + 1] ||
        actual[i + 2] !== expected.rgba[i + 2]) {
      ++differing;
      first ??= { x: (i / 4) % 640, y: Math.floor(i / 4 / 640) };
    }
  }
  if (differing > 0) {
    mkdirSync(artifacts, { recursive: true });
    const written = join(artifacts, `${label.replace(/\W+/g, "-")}.actual.png`);
    writePng(written, 640, 480, actual);
    assert.fail(`${label}: ${differing} pixels differ, the first at (${first.x}, ${first.y}); ` +
      `the canvas is in ${written}`);
  }
}

async function canvasBox(page) {
  return page.evaluate(() => {
    const r = document.getElementById("screen").getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height };
  });
}

// A press and release at a screen pixel, by the mouse; returns the pixel.
async function click(page, [x, y], button = "left") {
  const box = await canvasBox(page);
  await page.mouse.move(box.x + (x + 0.5) * box.width / 640, box.y + (y + 0.5) * box.height / 480);
  await page.mouse.down({ button });
  await page.mouse.up({ button });
  return [x, y];
}

// A tap as near a screen pixel as whole CSS pixels allow; returns the pixel it lands on, as the
// page maps a point of the page to the screen.
async function tap(page, [x, y]) {
  const box = await canvasBox(page);
  const cssX = Math.round(box.x + (x + 0.5) * box.width / 640);
  const cssY = Math.round(box.y + (y + 0.5) * box.height / 480);
  await page.touchscreen.tap(cssX, cssY);
  return [Math.floor((cssX - box.x) * 640 / box.width), Math.floor((cssY - box.y) * 480 / box.height)];
}

const pointWait = (delays) => new Function("p", `return p.wait === "pointer" && p.delays >= ${delays};`);
const keyWait = (keysRead) => new Function("p",
  `return p.wait === "key" && p.settled && p.keysRead === ${keysRead};`);

// Enters one point set with press (a click or a tap), each once the program polls again, and
// ends it with endSet (given the last pixel hit); returns the pixels hit and the number of waits behind the program.
async function enterSet(page, points, delaysBefore, press, endSet) {
  let delays = delaysBefore;
  const hit = [];
  for (const point of points) {
    hit.push(await press(page, point));
    ++delays;
    await until(page, `point ${point}`, pointWait(delays));
  }
  await endSet(hit.at(-1));
  return { hit, delays: delays + 1 };
}

// The example session: the first set, then the second; the four screens each compared, with its
// rows and status words, then left with enter. Returns the replay it was compared with.
async function exampleSession(page, name, press, endSet, enter) {
  const status = () => page.locator("#status").textContent();
  const todo = await page.evaluate(() => matchMedia("(pointer: coarse)").matches)
    ? "tap to add points, End set to end" : "click to add points, right-click to end";
  assert.equal(await status(), `TwoSets — first set (white): ${todo}`);
  const first = await enterSet(page, [[100, 100]], 0, press, endSet);
  await until(page, "the second set's entry", pointWait(first.delays));
  assert.equal(await status(), `TwoSets — second set (magenta): ${todo}`);
  const second = await enterSet(page, [[200, 150], [300, 50], [100, 225]], first.delays, press, endSet);
  const clicks = (hit) => hit.map(([x, y]) => `click ${x} ${y}`);
  const expected = replay(name, [...clicks(first.hit), "rclick", ...clicks(second.hit), "rclick",
    "enter", "enter", "enter", "enter"]);
  // The entry's last wait shows the screen as the entry leaves it.
  const entry = await capture(page, "the finished entry", new Function("p",
    `return p.wait === "delay" && p.settled && p.delays === ${second.delays - 1};`));
  assertScreen(entry.pixels, join(expected.dir, "entry.png"), `${name} entry`);
  for (const [i, screen] of screens.entries()) {
    const shot = await capture(page, `the ${screen} screen`, keyWait(i));
    assertScreen(shot.pixels, join(expected.dir, `${screen}.png`), `${name} ${screen}`);
    assert.equal(shot.report, expected.rows.get(screen).join("\n"), `${name} ${screen}: report rows`);
    assert.match(shot.status, new RegExp(`\\(${i + 1} of 4\\)`), `${name} ${screen}: status`);
    await enter();
  }
  await until(page, "the end", (p) => p.wait === "ended");
  assert.equal(await page.evaluate(() => window.Module.progress.exitCode), 0);
  return expected;
}

test("by mouse: the margins take no click, every screen and report as the replay's, a saved " +
     "picture, and Run again starts afresh", async () => {
  const session = await openPage();
  const { page } = session;
  try {
    const start = await capture(page, "the plot frame", (p) => p.wait === "pointer" && p.settled);
    // The page's margin and its status line are not the program's.
    const box = await canvasBox(page);
    await page.mouse.click(box.x / 2, box.y + 100);
    await page.mouse.click(box.x + 100, box.y + box.height + 20);
    await page.locator("#status").click();
    await page.mouse.click(box.x / 2, box.y + 100, { button: "right" });
    assert.equal(await page.evaluate(() => document.getElementById("screen").style.cursor), "none");
    const rightClick = (last) => click(page, last, "right");
    let saved = null;
    const enter = async () => {
      if (saved === null) {
        const download = page.waitForEvent("download", { timeout: deadlineMs });
        await page.getByRole("button", { name: "Save picture" }).click();
        saved = await download;
      }
      await page.keyboard.press("Enter");
    };
    const expected = await exampleSession(page, "mouse", click, rightClick, enter);
    assert.match(saved.suggestedFilename(), /^twosets-\d{8}-\d{6}\.png$/);
    const savedPath = join(work, "saved.png");
    await saved.saveAs(savedPath);
    assert.equal(readPng(savedPath).width, 640);
    assertScreen(readPng(savedPath).rgba, join(expected.dir, "circle.png"), "saved picture");
    assert.match(await page.locator("#status").textContent(), /exit code 0\b/);

    // The session saved on the page replays to the same screens and exit code.
    const sessionDownload = page.waitForEvent("download", { timeout: deadlineMs });
    await page.getByRole("button", { name: "Save session" }).click();
    const savedSession = await sessionDownload;
    assert.match(savedSession.suggestedFilename(), /^twosets-\d{8}-\d{6}\.txt$/);
    const sessionPath = join(work, "page-session.txt");
    await savedSession.saveAs(sessionPath);
    assert.match(readFileSync(sessionPath, "utf8"), /^twosets-recording 1\n/);
    const replayed = join(work, "page-session");
    execFileSync(replayTool, [sessionPath, "--out", replayed], { stdio: "pipe" });
    for (const screen of ["entry", ...screens]) {
      assertScreen(readPng(join(replayed, `${screen}.png`)).rgba, join(expected.dir, `${screen}.png`),
        `the saved session's ${screen}`);
    }
    assert.equal(readFileSync(join(replayed, "report.txt"), "utf8"),
      readFileSync(join(expected.dir, "report.txt"), "utf8"));

    // Run again: the plot frame as at the first start, and the same session gives the same screens.
    await page.getByRole("button", { name: "Run again" }).click();
    await until(page, "the second run ready", (p) => p.ready && p.wait === "pointer" && p.runs === 2);
    const again = await capture(page, "the plot frame again", (p) => p.wait === "pointer" && p.settled);
    assert.deepEqual(again.pixels, start.pixels, "Run again shows the plot frame as at the start");
    await exampleSession(page, "mouse-again", click, rightClick, () => page.keyboard.press("Enter"));
    assert.deepEqual(session.problems, []);
  } finally {
    await session.close();
  }
});

test("by touch on a phone: taps, End set and Enter give every screen and report as the replay's",
  async () => {
    const session = await openPage(phone, "");
    const { page } = session;
    try {
      const view = await page.evaluate(() => [innerWidth, innerHeight]);
      assert.deepEqual(view, [390, 844]);
      const box = await canvasBox(page);
      assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= 390 && box.y + box.height <= 844,
        `the canvas ${JSON.stringify(box)} lies wholly in the phone's view`);
      assert.ok(box.width >= 389, `the canvas takes the phone's width: ${box.width}`);
      for (const name of ["End set", "Enter", "Save picture"]) {
        const b = await page.getByRole("button", { name }).boundingBox();
        assert.ok(b.width >= 44 && b.height >= 44 && b.y + b.height <= 844, `${name}: ${JSON.stringify(b)}`);
      }
      const endSet = () => page.getByRole("button", { name: "End set" }).tap();
      const enter = async () => {
        await page.getByRole("button", { name: "Enter" }).tap();
        // The button leaves the keyboard's focus where it was (at the end, Run again takes it).
        assert.notEqual(await page.evaluate(() => document.activeElement.id), "enter");
      };
      await exampleSession(page, "touch", tap, endSet, enter);
      const shot = await capture(page, "the end", (p) => p.wait === "ended");
      assert.ok(shot.multiple >= 2, "the fitted picture is drawn at a whole multiple, then smoothed");
      await page.getByRole("button", { name: "Run again" }).tap();
      await until(page, "the second run ready", (p) => p.ready && p.wait === "pointer" && p.runs === 2);
      assert.deepEqual(session.problems, []);
    } finally {
      await session.close();
    }
  });

test("typed keys are echoed as in the replay, and Ctrl+C ends with exit code 255", async () => {
  const session = await openPage();
  const { page } = session;
  const expected = replay("keys", ["click 320 240", "rclick", "click 400 300", "rclick", "type Hi!",
    "backspace", "enter", "break"]);
  try {
    const rightClick = (last) => click(page, last, "right");
    const first = await enterSet(page, [[320, 240]], 0, click, rightClick);
    await until(page, "the second set's entry", pointWait(first.delays));
    await enterSet(page, [[400, 300]], first.delays, click, rightClick);
    await page.keyboard.type("Hi!");
    await page.keyboard.press("Backspace");
    assertScreen((await capture(page, "the typed line", keyWait(4))).pixels,
      join(expected.dir, "circle.png"), "keys circle");
    await page.keyboard.press("Control+C");
    await until(page, "the end", (p) => p.wait === "ended");
    assert.equal(await page.evaluate(() => window.Module.progress.exitCode), 255);
    assert.match(await page.locator("#status").textContent(), /\^C.*exit code 255\b/);
    assert.deepEqual(session.problems, []);
  } finally {
    await session.close();
  }
});

test("the picture fits every view, wholly visible, 4:3, filling most of it", async () => {
  const views = [
    { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 },
    { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3 },
    { viewport: { width: 1920, height: 970 }, deviceScaleFactor: 1 },
    { viewport: { width: 1536, height: 730 }, deviceScaleFactor: 1.25 },
    { viewport: { width: 1366, height: 768 }, deviceScaleFactor: 1 },
    { viewport: { width: 320, height: 240 }, deviceScaleFactor: 1 },
  ];
  for (const view of views) {
    const session = await openPage(view, "");
    try {
      const { width, height } = view.viewport;
      const got = await session.page.evaluate(() => {
        const r = document.getElementById("screen").getBoundingClientRect();
        const s = document.getElementById("stage").getBoundingClientRect();
        return { x: r.left, y: r.top, w: r.width, h: r.height, sw: s.width, sh: s.height };
      });
      const label = `${width} x ${height}: ${JSON.stringify(got)}`;
      assert.ok(got.x >= 0 && got.y >= 0 && got.x + got.w <= width + 0.01 && got.y + got.h <= height + 0.01, label);
      assert.ok(Math.abs(got.w * 3 - got.h * 4) <= 4 / view.deviceScaleFactor, `4:3: ${label}`);
      const fit = Math.min(got.sw / 640, got.sh / 480);
      assert.ok(got.w >= 0.8 * fit * 640 - 1, `fills most of its space: ${label}`);
      // Whole pixels only, and back: the setting redraws the canvas at once.
      const backing = () => session.page.evaluate(() => {
        const canvas = document.getElementById("screen");
        return `${canvas.width} ${canvas.className} ${canvas.getBoundingClientRect().width}`;
      });
      const before = await backing();
      await session.page.locator("#whole").check();
      const whole = (await backing()).split(" ");
      assert.equal(`${whole[0]} ${whole[1]}`, "640 whole", label);
      assert.equal(Math.round(Number(whole[2]) * view.deviceScaleFactor) % 640, 0, `a whole scale: ${label}`);
      await session.page.locator("#whole").uncheck();
      assert.equal(await backing(), before, label);
      assert.deepEqual(session.problems, []);
    } finally {
      await session.close();
    }
  }
});

test("after one visit the page loads and runs with the network off, from one build's cache",
  async () => {
    const context = await browser.newContext({ ...desktop, serviceWorkers: "allow" });
    try {
      const page = await context.newPage();
      await page.goto(url, { timeout: deadlineMs });
      await until(page, "the first visit ready", (p) => p.ready);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null,
        { timeout: deadlineMs });
      const cached = await page.evaluate(async () => {
        const names = (await caches.keys()).filter((n) => n.startsWith("twosets-"));
        const cache = await caches.open(names[0]);
        return { names, files: (await cache.keys()).map((r) => new URL(r.url).pathname) };
      });
      assert.equal(cached.names.length, 1, `one build's cache: ${cached.names}`);
      for (const file of distFiles.filter((f) => f !== "sw.js")) {
        assert.ok(cached.files.includes(`/${file}`), `${file} is cached`);
      }
      await context.setOffline(true);
      const fromNetwork = [];
      page.on("response", (r) => { if (!r.fromServiceWorker()) fromNetwork.push(r.url()); });
      await page.reload({ timeout: deadlineMs });
      await until(page, "the offline visit ready", (p) => p.ready && p.wait === "pointer" && p.delays === 0);
      await click(page, [200, 200]);
      await until(page, "a point offline", pointWait(1));
      assert.deepEqual(fromNetwork, []);
    } finally {
      await context.close();
    }
  });

test("a twosets --record file opened in the page plays to the window's screens, then Run again " +
     "runs the program; a bad file dropped on the page is named by its line", async () => {
  const recording = join(dirname(fileURLToPath(import.meta.url)), "data", "desktop-recording.txt");
  const expected = join(work, "desktop-recording");
  execFileSync(replayTool, [recording, "--out", expected], { stdio: "pipe" });
  const session = await openPage();
  const { page } = session;
  try {
    // Every picture the page shows once the analysis screens have begun, each once.
    await page.evaluate(() => {
      window.playedScreens = [];
      const seen = new Set();
      const shown = window.Module.onPresent;
      const picture = window.Module.picture.getContext("2d");
      window.Module.onPresent = (...args) => {
        shown(...args);
        if (!/ of 4\)/.test(document.getElementById("status").textContent)) return;
        const data = picture.getImageData(0, 0, 640, 480).data;
        let hash = 0;
        for (let i = 0; i < data.length; i += 4) hash = (hash * 31 + data[i] + 7 * data[i + 1]) | 0;
        if (!seen.has(hash)) {
          seen.add(hash);
          window.playedScreens.push(data);
        }
      };
    });
    // The player is a program of its own, which only an opened session brings.
    assert.equal(await page.evaluate(() => typeof window.TwoSetsPlayer), "undefined");
    await page.locator("#session-file").setInputFiles(recording);
    await page.waitForFunction(() => /playing desktop-recording\.txt/.test(document.getElementById("status").textContent),
      null, { timeout: deadlineMs });
    // At the recording's own pace: about 15 s.
    await page.waitForFunction(() => window.Module.progress.wait === "ended", null, { timeout: 120000 });
    assert.match(await page.locator("#status").textContent(), /exit code 0\./);
    const played = (await page.evaluate(() => window.playedScreens.map((data) => {
      let text = "";
      for (let at = 0; at < data.length; at += 0x8000) {
        text += String.fromCharCode.apply(null, data.subarray(at, at + 0x8000));
      }
      return btoa(text);
    }))).map((text) => new Uint8Array(Buffer.from(text, "base64")));
    for (const screen of screens) {
      const want = readPng(join(expected, `${screen}.png`)).rgba;
      const same = (shot) => shot.every((v, i) => i % 4 === 3 || v === want[i]);
      assert.ok(played.some(same), `the ${screen} screen, as the replay's, is among the ${played.length} shown`);
    }

    // A bad file, dropped on the page.
    const dropped = await page.evaluateHandle((text) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([text], "bad-session.txt", { type: "text/plain" }));
      return transfer;
    }, "click 100 100\nclik 200 200\n");
    await page.dispatchEvent("#panel", "drop", { dataTransfer: dropped });
    await page.waitForFunction(() => /bad-session\.txt:2: unknown action "clik"/.test(
      document.getElementById("status").textContent), null, { timeout: deadlineMs });
    await page.getByRole("button", { name: "Run again" }).click();
    await until(page, "a run of the program", (p) => p.ready && p.wait === "pointer");
    await click(page, [200, 200]);
    await until(page, "a point", pointWait(1));
    assert.deepEqual(session.problems, []);
  } finally {
    await session.close();
  }
});

test("a new build fetched by the worker brings a quiet line that offers to reload", async () => {
  // A copy of the page, served from a port of its own, so that its worker can change.
  const copy = join(work, "deploy");
  cpSync(dist, copy, { recursive: true });
  const types = { html: "text/html", js: "text/javascript", wasm: "application/wasm", png: "image/png",
    webmanifest: "application/manifest+json" };
  const server = createServer((request, response) => {
    const path = new URL(request.url, "http://localhost").pathname;
    try {
      const body = readFileSync(join(copy, path === "/" ? "index.html" : path.slice(1)));
      response.writeHead(200, { "Content-Type": types[path.split(".").pop()] ?? "text/html",
        "Cache-Control": "no-cache" });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const context = await browser.newContext({ ...desktop, serviceWorkers: "allow" });
  try {
    const page = await context.newPage();
    const address = `http://127.0.0.1:${server.address().port}/`;
    await page.goto(address, { timeout: deadlineMs });
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: deadlineMs });
    await page.reload({ timeout: deadlineMs });
    await until(page, "the page from its worker", (p) => p.ready);
    assert.equal(await page.locator("#update").isVisible(), false, "no line while nothing is new");
    appendFileSync(join(copy, "sw.js"), "// the next build\n");
    await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
    await page.locator("#update").waitFor({ state: "visible", timeout: deadlineMs });
    assert.match(await page.locator("#update").textContent(), /new version/);
    await Promise.all([page.waitForEvent("load", { timeout: deadlineMs }),
      page.getByRole("button", { name: "Reload" }).click()]);
    await until(page, "the reloaded page", (p) => p.ready);
  } finally {
    await context.close();
    server.close();
  }
});

test("the loaders and the programs (the page's and the player's) are named by their contents, " +
     "the worker's cache by all files", () => {
    const sha = (file) => createHash("sha256").update(readFileSync(join(dist, file))).digest("hex");
    const index = readFileSync(join(dist, "index.html"), "utf8");
    const named = distFiles.filter((f) => /^twosets(-player)?\.[0-9a-f]{12}\.(js|wasm)$/.test(f));
    assert.equal(named.length, 4, `two loaders and two programs: ${distFiles}`);
    for (const file of named) {
      assert.equal(file.split(".")[1], sha(file).slice(0, 12), `${file} is named by its content`);
      assert.ok(index.includes(`"${file}"`), `index.html loads ${file}`);
    }
    const worker = readFileSync(join(dist, "sw.js"), "utf8");
    const files = JSON.parse(/const files = (\[.*\]);/.exec(worker)[1]);
    assert.deepEqual([...files].sort(), ["./", ...distFiles.filter((f) => f !== "sw.js")].sort());
    const all = createHash("sha256");
    for (const file of files.slice(1)) all.update(readFileSync(join(dist, file)));
    assert.match(worker, new RegExp(`"twosets-${all.digest("hex").slice(0, 12)}"`));
  });

test("the manifest names the app, standalone, with icons of 192 and 512 pixels", async () => {
  const session = await openPage();
  try {
    const { page } = session;
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      return (await fetch(link.href)).json();
    });
    assert.equal(manifest.name, "TwoSets");
    assert.equal(manifest.display, "standalone");
    const sizes = [];
    for (const icon of manifest.icons) {
      const response = await page.request.get(new URL(icon.src, url).href);
      assert.equal(response.status(), 200, icon.src);
      const path = join(work, icon.src);
      writeFileSync(path, await response.body());
      const png = readPng(path);
      assert.equal(`${png.width}x${png.height}`, icon.sizes, icon.src);
      sizes.push(icon.sizes);
    }
    assert.deepEqual(sizes.sort(), ["192x192", "512x512"]);
    const favicon = await page.evaluate(() => document.querySelector('link[rel="icon"]').href);
    assert.equal((await page.request.get(favicon)).status(), 200);
    assert.deepEqual(session.problems, []);
  } finally {
    await session.close();
  }
});

test("axe-core finds nothing serious, at the start, on a screen and at the end", async () => {
  const axe = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
  const session = await openPage(phone, "");
  const { page } = session;
  const check = async (when) => {
    await page.addScriptTag({ content: axe });
    const violations = await page.evaluate(async () =>
      (await window.axe.run(document, { resultTypes: ["violations"] })).violations
        .filter((v) => v.impact === "serious" || v.impact === "critical")
        .map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target).join(", ")})`));
    assert.deepEqual(violations, [], when);
  };
  try {
    await check("at the start");
    const role = await page.evaluate(() => {
      const canvas = document.getElementById("screen");
      const status = document.getElementById("status");
      const report = document.getElementById("report");
      return [canvas.getAttribute("role"), !!canvas.getAttribute("aria-label"),
        status.getAttribute("role"), report.getAttribute("aria-live")];
    });
    assert.deepEqual(role, ["img", true, "status", "polite"]);
    // Enough points that the report scrolls, which a keyboard must be able to do too.
    const points = 24;
    for (let i = 1; i <= points; ++i) {
      await tap(page, [40 + 22 * i, 120 + 40 * (i % 5)]);
      await until(page, `point ${i}`, pointWait(i));
    }
    await page.getByRole("button", { name: "End set" }).tap();
    await until(page, "the second entry", pointWait(points + 1));
    await page.getByRole("button", { name: "End set" }).tap();
    await until(page, "the circle screen", keyWait(0));
    await page.waitForFunction((n) => {
      const report = document.getElementById("report");
      return report.textContent.split("\n").length === n && report.scrollHeight > report.clientHeight;
    }, points);
    await check("on the circle screen, with a report that scrolls");
    await page.keyboard.press("Control+C");
    await until(page, "the end", (p) => p.wait === "ended");
    await check("at the end");
  } finally {
    await session.close();
  }
});

test("load errors say what to do: from a file, and when a file is missing", async () => {
  const ended = (page) => page.waitForFunction(
    () => document.getElementById("status").className === "ended", null, { timeout: deadlineMs });
  const fromFile = await browser.newContext(desktop);
  try {
    const page = await fromFile.newPage();
    await page.goto(`file://${dist}/index.html`);
    await ended(page);
    assert.equal(await page.locator("#status").textContent(),
      "Open this page through a web server, for example web/serve.sh");
  } finally {
    await fromFile.close();
  }
  for (const file of ["wasm", "js"]) {
    const context = await browser.newContext({ ...desktop, serviceWorkers: "block" });
    try {
      await context.route(new RegExp(`\\.${file}$`), (route) => route.fulfill({ status: 404, body: "" }));
      const page = await context.newPage();
      await page.goto(url);
      await ended(page);
      assert.match(await page.locator("#status").textContent(),
        new RegExp(`^twosets\\.[0-9a-f]{12}\\.${file}: HTTP 404$`));
    } finally {
      await context.close();
    }
  }
});

// Two fingers from `from` to `to` CSS pixels apart about a point, through the browser's own
// touch input.
async function pinch(page, [cx, cy], from, to) {
  const cdp = await page.context().newCDPSession(page);
  const points = (d) => [{ x: cx - d, y: cy, id: 1 }, { x: cx + d, y: cy, id: 2 }];
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: points(from) });
  for (let i = 1; i <= 10; ++i) {
    await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: points(from + (to - from) * i / 10) });
  }
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await cdp.detach();
}

test("on a phone a pinch zooms in where the canvas meets the status line and back out, a tap " +
     "still adds a point, and a held finger adds points as a held button does", async () => {
  const session = await openPage(phone, "");
  const { page } = session;
  try {
    const box = await canvasBox(page);
    assert.match(await page.locator("#screen").getAttribute("aria-label"), /tap to add points, End set/);
    const seam = [195, box.y + box.height - 4];
    const scale = () => page.evaluate(() => visualViewport.scale);
    await pinch(page, seam, 10, 150);
    await page.waitForFunction(() => visualViewport.scale > 3, null, { timeout: deadlineMs });
    await pinch(page, seam, 150, 5);
    await page.waitForFunction(() => visualViewport.scale === 1, null, { timeout: deadlineMs })
      .catch(async () => assert.fail(`still zoomed in: ${await scale()}`));
    // A tap after it adds one point.
    await tap(page, [320, 240]);
    await until(page, "the tap's point", pointWait(await page.evaluate(() => window.Module.progress.delays) + 1));

    // A finger held on the canvas, then the mouse's left button held, each until the program has
    // taken three points: the report lists every one of them.
    const at = [box.x + box.width / 2, box.y + box.height / 2];
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: at[0], y: at[1], id: 1 }] });
    await until(page, "three points of a held finger", (p) => p.delays >= 3);
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await until(page, "the finger lifted", (p) => p.wait === "pointer" && p.settled);
    const held = await page.evaluate(() => window.Module.progress.delays);
    await page.getByRole("button", { name: "End set" }).tap();
    await until(page, "the second entry", pointWait(held + 1));
    await page.getByRole("button", { name: "End set" }).tap();
    await until(page, "the circle screen", keyWait(0));
    const rows = (await page.locator("#report").textContent()).split("\n");
    assert.deepEqual(rows.map((r) => r.split(" = ")[0]), Array.from({ length: held }, (_, i) => `A ${i + 1}`));
    assert.deepEqual(session.problems, []);
  } finally {
    await session.close();
  }
});

test("every view down to 150 x 200 and 320 x 180 shows the picture and every control, on the " +
     "screen or scrolled to; a landscape tablet gives the picture the space the rule allows",
  async () => {
    const views = [
      { viewport: { width: 320, height: 180 }, least: 240 },
      { viewport: { width: 150, height: 200 }, least: 140 },
      { viewport: { width: 200, height: 150 }, least: 200 },
      { viewport: { width: 1024, height: 768 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true,
        least: 800 },
      { viewport: { width: 390, height: 844 }, least: 389, hasTouch: true, isMobile: true },
    ];
    for (const { least, ...view } of views) {
      const session = await openPage({ deviceScaleFactor: 1, ...view }, "");
      const { page } = session;
      try {
        const label = `${view.viewport.width} x ${view.viewport.height}`;
        const box = await canvasBox(page);
        assert.ok(box.width >= least, `${label}: the picture is ${box.width} wide`);
        for (const control of ["#end-set", "#enter", "#save", "#whole", "#status"]) {
          const where = await page.locator(control).evaluate((element) => {
            element.scrollIntoView({ block: "nearest" });
            const r = element.getBoundingClientRect();
            const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
            return { inView: r.left >= 0 && r.top >= 0 && r.right <= innerWidth + 0.5 &&
              r.bottom <= innerHeight + 0.5, hit: hit === element || element.contains(hit) ||
              (hit && hit.contains(element)) };
          });
          assert.deepEqual(where, { inView: true, hit: true }, `${label}: ${control}`);
        }
        await page.evaluate(() => scrollTo(0, 0));
        assert.deepEqual(session.problems, []);
      } finally {
        await session.close();
      }
    }
  });

test("by keyboard: Tab reaches every control with a visible focus, a control's Enter is its own " +
     "and gives the focus back, shortcuts end a set and save the picture; the canvas and the " +
     "report say what they show", async () => {
  const session = await openPage();
  const { page } = session;
  const name = () => page.locator("#screen").getAttribute("aria-label");
  const focused = () => page.evaluate(() => {
    const e = document.activeElement;
    return { id: e.id || e.tagName, outline: getComputedStyle(e).outlineStyle };
  });
  try {
    assert.match(await name(), /first set \(white\): click to add points/);
    const order = [];
    for (let i = 0; i < 6; ++i) {
      await page.keyboard.press("Tab");
      const f = await focused();
      order.push(f.id);
      assert.notEqual(f.outline, "none", `${order} shows its focus`);
    }
    assert.deepEqual(order, ["end-set", "enter", "save", "save-session", "open-session", "whole"]);

    await click(page, [100, 100]);
    await until(page, "a point", pointWait(1));
    // The click gave the canvas the focus; the controls follow it.
    await page.keyboard.press("Tab");
    assert.equal((await focused()).id, "end-set");
    await page.keyboard.press("Enter");
    await until(page, "the second entry", pointWait(2));
    await page.waitForFunction(() => document.activeElement.id === "screen", null, { timeout: deadlineMs });
    assert.match(await name(), /second set \(magenta\): click to add points/);
    await click(page, [300, 200]);
    await until(page, "a point of the second set", pointWait(3));
    await page.keyboard.press("Control+E");
    await until(page, "the circle screen", keyWait(0));
    assert.match(await name(), /circle \(1 of 4\): press Enter/);
    assert.match(await page.locator("#report").getAttribute("aria-labelledby"), /report-caption/);
    assert.match(await page.locator("#report-caption").textContent(), /distance to the circle/);
    const download = page.waitForEvent("download", { timeout: deadlineMs });
    await page.keyboard.press("Control+S");
    assert.match((await download).suggestedFilename(), /^twosets-\d{8}-\d{6}\.png$/);
    await page.keyboard.press("Enter");
    await until(page, "the nearest-pair screen", keyWait(1));
    assert.match(await page.locator("#report-caption").textContent(), /distance to the separating line/);
    assert.match(await name(), /nearest pair \(2 of 4\)/);
    await page.keyboard.press("F9");
    assert.equal(await page.locator("#whole").isChecked(), false, "F9 leaves whole pixels");
    await page.keyboard.press("F9");
    for (let i = 1; i < 4; ++i) await page.keyboard.press("Enter");
    await until(page, "the end", (p) => p.wait === "ended");
    assert.match(await name(), /ended with exit code 0/);
    assert.equal((await focused()).id, "run-again");
    await page.keyboard.press("Enter");
    await until(page, "the second run", (p) => p.ready && p.runs === 2 && p.wait === "pointer");
    assert.equal((await focused()).id, "screen");
    assert.equal(await page.evaluate(() => window.Module.progress.keysRead), 0,
      "the Enter that ran again is not the program's");
    assert.deepEqual(session.problems, []);
  } finally {
    await session.close();
  }
});
