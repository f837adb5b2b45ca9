// The served page in headless Chromium, driven with real mouse and key events, against the
// screens that twosets-replay renders for the same actions.
// Environment: TWOSETS_URL (the served page), TWOSETS_EXPECTED (a folder with one replay output
// folder per session), TWOSETS_ARTIFACTS (where a differing screen is written).
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { launchChromium, watchRequests } from "./chromium.mjs";
import { readPng, writePng } from "./png.mjs";

const url = process.env.TWOSETS_URL;
const expectedRoot = process.env.TWOSETS_EXPECTED;
const artifacts = process.env.TWOSETS_ARTIFACTS;
const pageFiles = ["/", "/index.html", "/twosets.js", "/twosets.wasm"];
const deadlineMs = 15000;

let browser;
before(async () => {
  assert.ok(url && expectedRoot && artifacts, "run through web/test.sh");
  browser = await launchChromium();
});
after(async () => {
  await browser?.close();
});

// One page of its own per session, watched for requests beyond its own files.
async function openPage() {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();
  const problems = watchRequests(page, url, pageFiles);
  await page.goto(url, { timeout: deadlineMs });
  await until(page, "the page ready for points", (p) => p.ready && p.wait === "pointer");
  const box = await page.locator("#screen").boundingBox({ timeout: deadlineMs });
  return { page, box, problems, close: () => context.close() };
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

// Reads the canvas at the first moment the progress satisfies want: the check and the read are
// one step of the page, so the program cannot move on between them.
async function capture(page, what, want) {
  const end = Date.now() + deadlineMs;
  for (;;) {
    const pixels = await page.evaluate((source) => {
      const p = window.Module && window.Module.progress;
      if (!p || !new Function("p", `return (${source})(p);`)(p)) return null;
      const data = window.Module.context.getImageData(0, 0, 640, 480).data;
      let text = "";
      for (let i = 0; i < data.length; i += 0x8000) {
        text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
      }
      return btoa(text);
    }, want.toString());
    if (pixels !== null) return new Uint8Array(Buffer.from(pixels, "base64"));
    if (Date.now() > end) {
      const progress = await page.evaluate(() => JSON.stringify(window.Module?.progress));
      throw new Error(`no screen for ${what} within ${deadlineMs} ms; progress ${progress}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 5));
  }
}

// Compares a captured canvas with a replay screen, writing the canvas out when they differ.
function assertScreen(actual, session, name) {
  const expected = readPng(join(expectedRoot, session, `${name}.png`));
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
    const written = join(artifacts, `${session}-${name}.actual.png`);
    writePng(written, 640, 480, actual);
    assert.fail(`${session}/${name}: ${differing} pixels differ, the first at ` +
      `(${first.x}, ${first.y}); the canvas is in ${written}`);
  }
}

// A press and release at a screen pixel, as the mouse gives them.
async function click(session, x, y, button = "left") {
  const { page, box } = session;
  await page.mouse.move(box.x + x + 0.5, box.y + y + 0.5);
  await page.mouse.down({ button });
  await page.mouse.up({ button });
}

// Clicks a point set, each click once the program polls again, and ends it with a right click
// where the last point is; returns the number of waits behind the program afterwards.
async function enterSet(session, points, delaysBefore) {
  let delays = delaysBefore;
  for (const [x, y] of points) {
    await click(session, x, y);
    ++delays;
    await until(session.page, `point (${x}, ${y})`, new Function("p",
      `return p.wait === "pointer" && p.delays >= ${delays};`));
  }
  const [lastX, lastY] = points.at(-1);
  await click(session, lastX, lastY, "right");
  return delays + 1;
}

const keyWait = (keysRead) => new Function("p",
  `return p.wait === "key" && p.settled && p.keysRead === ${keysRead};`);

test("the example sets give the replay's screens, and the end shows exit code 0", async () => {
  const session = await openPage();
  const { page } = session;
  try {
    let delays = await enterSet(session, [[100, 100]], 0);
    await until(page, "the second set's entry", new Function("p",
      `return p.wait === "pointer" && p.delays >= ${delays};`));
    delays = await enterSet(session, [[200, 150], [300, 50], [100, 225]], delays);
    // The entry's last wait shows the screen as the entry leaves it.
    assertScreen(await capture(page, "the finished entry", new Function("p",
      `return p.wait === "delay" && p.settled && p.delays === ${delays - 1};`)), "example", "entry");
    const screens = ["circle", "nearest", "farthest", "centroids"];
    for (const [i, name] of screens.entries()) {
      assertScreen(await capture(page, `the ${name} screen`, keyWait(i)), "example", name);
      await page.keyboard.press("Enter");
    }
    await until(page, "the end", (p) => p.wait === "ended");
    assert.equal(await page.evaluate(() => window.Module.progress.exitCode), 0);
    assert.match(await page.locator("#status").textContent(), /exit code 0\b/);
    assert.deepEqual(session.problems, []);
  } finally {
    await session.close();
  }
});

test("typed keys are echoed as in the replay, and Ctrl+C ends with exit code 255", async () => {
  const session = await openPage();
  const { page } = session;
  try {
    let delays = await enterSet(session, [[320, 240]], 0);
    await until(page, "the second set's entry", new Function("p",
      `return p.wait === "pointer" && p.delays >= ${delays};`));
    delays = await enterSet(session, [[400, 300]], delays);
    await page.keyboard.type("Hi!");
    await page.keyboard.press("Backspace");
    assertScreen(await capture(page, "the typed line", keyWait(4)), "keys", "circle");
    await page.keyboard.press("Control+C");
    await until(page, "the end", (p) => p.wait === "ended");
    assert.equal(await page.evaluate(() => window.Module.progress.exitCode), 255);
    assert.match(await page.locator("#status").textContent(), /\^C.*exit code 255\b/);
    assert.deepEqual(session.problems, []);
  } finally {
    await session.close();
  }
});
