// Measures the served page in headless Chromium against its budgets: what the first visit loads
// (at most 60 KB gzipped), how soon after navigation it is ready for the first point (a median of
// at most 100 ms; on a phone with the processor slowed four times, 150 ms), press to disc by the
// browser's own input, and what it costs while it waits for the user (under 1 % of a core).
// Usage: node web/bench.mjs [URL]   (without URL: web/bench.sh builds, serves and calls back)
// Environment: TWOSETS_BENCH_LOADS, TWOSETS_BENCH_IDLE_SECONDS; BENCH_QUICK=1 for a smoke run.
import { spawnSync } from "node:child_process";
import { createServer } from "node:http";
import { readFileSync, readdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";

const url = process.argv[2];
if (!url) {
  const script = join(dirname(fileURLToPath(import.meta.url)), "bench.sh");
  process.exit(spawnSync("bash", [script], { stdio: "inherit" }).status ?? 1);
}
// Only now: web/bench.sh installs playwright-core first.
const { launchChromium } = await import("./test/chromium.mjs");

const quick = process.env.BENCH_QUICK === "1";
const loads = Number(process.env.TWOSETS_BENCH_LOADS ?? (quick ? 3 : 15));
const idleSeconds = Number(process.env.TWOSETS_BENCH_IDLE_SECONDS ?? (quick ? 2 : 10));
const settleMs = 3000; // lets start-up work die down before measuring
const ticksPerSecond = 100; // USER_HZ on Linux

// The process ids of a process and all its descendants.
function processTree(root) {
  const children = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch {
      // the process has ended meanwhile
    }
  }
  const tree = [];
  for (const queue = [root]; queue.length > 0;) {
    const pid = queue.pop();
    tree.push(pid);
    queue.push(...(children.get(pid) ?? []));
  }
  return tree;
}

// User and system CPU seconds of the browser's processes, as a map by pid.
function cpuSeconds(pids) {
  const times = new Map();
  for (const pid of pids) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      times.set(pid, (Number(fields[11]) + Number(fields[12])) / ticksPerSecond);
    } catch {
      // ended
    }
  }
  return times;
}

// Proportional set size of the processes, in MB; only the renderers' when asked.
function pssMb(pids, renderersOnly = false) {
  let kb = 0;
  for (const pid of pids) {
    try {
      if (renderersOnly && !readFileSync(`/proc/${pid}/cmdline`, "utf8").includes("--type=renderer")) {
        continue;
      }
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
      kb += Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
    } catch {
      // ended
    }
  }
  return kb / 1024;
}

// Percent of one core that a fresh browser uses, all its processes together, while one page
// idles (once prepare has brought it to the state to measure), with its memory; the page's main
// thread is measured apart, from the browser's own task times.
async function idle(target, prepare) {
  const own = await launchChromium();
  try {
    const context = await own.newContext({ viewport: { width: 1280, height: 720 } });
    const page = await context.newPage();
    await page.goto(target, { timeout: 15000 });
    if (prepare) {
      await page.waitForFunction(() => window.Module?.progress?.ready, null, { timeout: 15000 });
      await prepare(page);
    }
    await new Promise((resolve) => setTimeout(resolve, settleMs));
    const cdp = await context.newCDPSession(page);
    await cdp.send("Performance.enable");
    const metric = async (name) =>
      (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === name).value;
    // The browser and its helpers are this process's descendants.
    const pids = processTree(process.pid).filter((pid) => pid !== process.pid);
    const start = cpuSeconds(pids);
    const task0 = await metric("TaskDuration");
    const t0 = process.hrtime.bigint();
    await new Promise((resolve) => setTimeout(resolve, idleSeconds * 1000));
    const task1 = await metric("TaskDuration");
    const end = cpuSeconds(pids);
    const seconds = Number(process.hrtime.bigint() - t0) / 1e9;
    let used = 0;
    for (const [pid, t] of end) used += t - (start.get(pid) ?? t);
    if (prepare) {
      const wait = await page.evaluate(() => window.Module.progress.wait);
      if (!["pointer", "key"].includes(wait)) throw new Error(`the page was not idle: ${wait}`);
    }
    return {
      percent: (100 * used) / seconds,
      mainThread: (100 * (task1 - task0)) / seconds,
      pss: pssMb(pids),
      rendererPss: pssMb(pids, true),
      heap: (await metric("JSHeapUsedSize")) / 2 ** 20,
    };
  } finally {
    await own.close();
  }
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Loads target in page and waits for the performance mark named mark, without running any of the
// driver's own script in the page before it: Playwright's (its waitForFunction, run once the page
// has loaded) takes about 50 ms of a main thread slowed down four times, and lies in the way
// whenever the page has loaded before its program is ready. A bare expression, through CDP,
// every 20 ms, costs the page well under a millisecond.
async function loadUntil(page, cdp, target, mark, timeout) {
  await page.goto(target, { waitUntil: "commit", timeout });
  const expression = `performance.getEntriesByName(${JSON.stringify(mark)}).length > 0`;
  for (const end = Date.now() + timeout; ;) {
    await sleep(20);
    const { result } = await cdp.send("Runtime.evaluate", { expression, returnByValue: true });
    if (result.value === true) return;
    if (Date.now() > end) throw new Error(`${target}: no ${mark} within ${timeout} ms`);
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

// An empty page on a free port of 127.0.0.1, for scale.
const emptyServer = createServer((request, response) => {
  response.writeHead(200, { "Content-Type": "text/html" });
  response.end('<!doctype html><html lang="en"><meta charset="utf-8"><title>-</title>' +
    '<script>performance.mark("empty")</script>');
});
await new Promise((resolve) => emptyServer.listen(0, "127.0.0.1", resolve));
const emptyPage = { url: `http://127.0.0.1:${emptyServer.address().port}/` };

// The page without its program, for scale: the served page with neither the program's preloads,
// fetch and compile nor its loader, marked at its first frame; what the page itself costs, its
// text, style, script and first layout, before any of the program's work. Nothing when the page
// no longer has what is taken out.
const pageOnlyHtml = await (async () => {
  const html = await (await fetch(url)).text();
  const edits = [
    [/<link rel="preload"[^>]*>\n/g, ""],
    [/var programCompiled = [^;]*;/, "var programCompiled = null;"],
    [/document\.body\.appendChild\(loader\);/, ""],
    [/performance\.mark\("twosets-script"\);/,
      'performance.mark("twosets-script"); requestAnimationFrame(function () { performance.mark("page-frame"); });'],
  ];
  let page = html;
  for (const [from, to] of edits) {
    if (!from.test(page)) return null;
    page = page.replace(from, to);
  }
  return page;
})();
const pageOnlyServer = createServer((request, response) => {
  if (request.url !== "/" || !pageOnlyHtml) {
    response.writeHead(404);
    response.end();
    return;
  }
  response.writeHead(200, { "Content-Type": "text/html" });
  response.end(pageOnlyHtml);
});
await new Promise((resolve) => pageOnlyServer.listen(0, "127.0.0.1", resolve));
const pageOnly = { url: `http://127.0.0.1:${pageOnlyServer.address().port}/` };

let browser = await launchChromium();
try {
  // What one load fetches, each file's body gzipped at the best level.
  const files = [];
  const readyMs = [];
  for (let i = 0; i < loads; ++i) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    const page = await context.newPage();
    const bodies = [];
    if (i === 0) {
      page.on("response", (response) => bodies.push(response));
    }
    await loadUntil(page, await context.newCDPSession(page), url, "twosets-ready", 15000);
    readyMs.push(await page.evaluate(() => performance.getEntriesByName("twosets-ready")[0].startTime));
    for (const response of bodies) {
      const body = await response.body();
      files.push({ url: response.url(), bytes: body.length, gzipped: gzipSync(body, { level: 9 }).length });
    }
    await context.close();
  }

  // On a phone (390 x 844 at 3x, touch), with the processor as it is and slowed down four times
  // (the browser's own throttling), 9 fresh loads each: when each step of the start was over.
  const phoneContext = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true,
    isMobile: true, serviceWorkers: "block" };
  const phoneLoads = Number(process.env.TWOSETS_BENCH_PHONE_LOADS ?? (quick ? 3 : 9));
  // One fresh load on the phone at the given throttling rate until the mark; what read gives then.
  const phoneLoad = async (rate, target, mark, read) => {
    const context = await browser.newContext(phoneContext);
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate });
    await loadUntil(page, cdp, target, mark, 30000);
    const result = await page.evaluate(read);
    await context.close();
    return result;
  };
  const phone = {};
  for (const rate of [1, 4]) {
    const steps = [];
    for (let i = 0; i < phoneLoads; ++i) {
      steps.push(await phoneLoad(rate, url, "twosets-ready", () => {
        const mark = (name) => performance.getEntriesByName(name)[0].startTime;
        const navigation = performance.getEntriesByType("navigation")[0];
        const wasm = performance.getEntriesByType("resource").find((r) => /\.wasm$/.test(r.name));
        return { script: mark("twosets-script"), page: navigation.domInteractive, fetched: wasm.responseEnd,
          instantiated: mark("twosets-instantiated"), runtime: mark("twosets-runtime"),
          ready: mark("twosets-ready") };
      }));
    }
    phone[rate] = Object.fromEntries(Object.keys(steps[0]).map((k) => [k, median(steps.map((s) => s[k]))]));
    // For scale: when an empty page's one script runs, loaded the same way from a server of its
    // own (the browser's own start, which no page's code shortens).
    const emptyRuns = [];
    for (let i = 0; i < phoneLoads; ++i) {
      emptyRuns.push(await phoneLoad(rate, emptyPage.url, "empty",
        () => performance.getEntriesByName("empty")[0].startTime));
    }
    phone[rate].empty = median(emptyRuns);
    const pageOnlyRuns = [];
    for (let i = 0; pageOnlyHtml && i < phoneLoads; ++i) {
      pageOnlyRuns.push(await phoneLoad(rate, pageOnly.url, "page-frame",
        () => performance.getEntriesByName("page-frame")[0].startTime));
    }
    phone[rate].pageOnly = pageOnlyHtml ? median(pageOnlyRuns) : null;
    phone[rate].best = Math.min(...steps.map((s) => s.ready));
    phone[rate].worst = Math.max(...steps.map((s) => s.ready));
  }

  // Press to disc through the browser's own input path (Playwright's mouse and touch are CDP's
  // Input.dispatchMouseEvent and Input.dispatchTouchEvent): from the input event's time stamp to
  // the present that puts the disc's pixel onto the canvas, and from the moment the page's first
  // listener sees the event (what the browser takes before it is the browser's); pointer at rest
  // (30 ms after the move), 3 ms after a move, and by a tap on the phone.
  const pressToDisc = async (options, press) => {
    const context = await browser.newContext({ ...options, serviceWorkers: "block" });
    const page = await context.newPage();
    await page.goto(url, { timeout: 15000 });
    await page.waitForFunction(() => window.Module?.progress?.ready, null, { timeout: 15000 });
    await page.evaluate(() => {
      const canvas = document.getElementById("screen");
      const picture = window.Module.picture.getContext("2d");
      window.benchPress = null;
      window.benchTimes = [];
      // On the window, ahead of the program's own listeners on the canvas, after which the
      // program may draw the disc at once.
      for (const type of ["mousedown", "touchstart"]) {
        window.addEventListener(type, (e) => {
          if (e.target !== canvas) return;
          const r = canvas.getBoundingClientRect();
          const t = e.touches ? e.touches[0] : e;
          const x = Math.floor((t.clientX - r.left) * 640 / r.width);
          const y = Math.floor((t.clientY - r.top) * 480 / r.height);
          // Left of the point, where the pointer drawn over the picture never is.
          window.benchPress = { at: e.timeStamp, seen: performance.now(), x: x - 1, y, before: picture.getImageData(x - 1, y, 1, 1).data.join() };
        }, true);
      }
      const shown = window.Module.onPresent;
      window.Module.onPresent = (...args) => {
        shown(...args);
        const p = window.benchPress;
        if (p && picture.getImageData(p.x, p.y, 1, 1).data.join() !== p.before) {
          window.benchTimes.push([performance.now() - p.at, performance.now() - p.seen]);
          window.benchPress = null;
        }
      };
    });
    const box = await page.evaluate(() => {
      const r = document.getElementById("screen").getBoundingClientRect();
      return { x: r.left, y: r.top, w: r.width, h: r.height };
    });
    for (let i = 0; i < 10; ++i) {
      const [x, y] = [85 + 50 * (i % 5), 105 + 60 * Math.floor(i / 5)];
      await press(page, box.x + (x + 0.5) * box.w / 640, box.y + (y + 0.5) * box.h / 480);
      // Polled by a timer, not by Playwright's default requestAnimationFrame: a frame requested
      // when the next tap is sent makes Chromium hold its touchstart until that frame (13-15 ms),
      // which is the driver's, not the page's.
      await page.waitForFunction((n) => window.benchTimes.length >= n && window.Module.progress.wait === "pointer" &&
        window.Module.progress.delays >= n, i + 1, { timeout: 15000, polling: 10 });
    }
    const times = await page.evaluate(() => window.benchTimes);
    await context.close();
    return times;
  };
  const byMouse = (pause) => async (page, x, y) => {
    await page.mouse.move(x, y);
    await sleep(pause);
    await page.mouse.down();
    await page.mouse.up();
  };
  const presses = {
    "pointer at rest": await pressToDisc({ viewport: { width: 1280, height: 720 } }, byMouse(30)),
    "3 ms after a move": await pressToDisc({ viewport: { width: 1280, height: 720 } }, byMouse(3)),
    "a tap on the phone": await pressToDisc(phoneContext, (page, x, y) => page.touchscreen.tap(x, y)),
  };

  await browser.close();
  browser = null;

  // Idle costs in a browser of their own, so that the loads above have no part in them.
  const empty = await idle("about:blank");
  const entry = await idle(url, async () => {});
  const keyWait = await idle(url, async (page) => {
    // Two empty sets lead straight to the first analysis screen, which waits for Enter.
    for (const delays of [1, 2]) {
      await page.mouse.click(640, 300, { button: "right" });
      await page.waitForFunction((d) => window.Module.progress.delays >= d, delays, { timeout: 15000 });
    }
    await page.waitForFunction(() => window.Module.progress.wait === "key", null, { timeout: 15000 });
  });

  const kb = (bytes) => (bytes / 1024).toFixed(1);
  // The first visit's budget counts what it takes to run: the page, the loader and the program;
  // the icons, the manifest and the service worker come apart and are listed apart.
  const running = (f) => /^\/(|index\.html|twosets\.[0-9a-f]+\.(js|wasm))$/.test(new URL(f.url).pathname);
  const verdict = (ok) => (ok ? "within budget" : "OVER BUDGET");
  console.log("TwoSets in headless Chromium (Debian's chromium, one fresh context per load)");
  for (const f of files) {
    console.log(`  ${new URL(f.url).pathname.padEnd(28)} ${kb(f.bytes).padStart(7)} KB, ` +
      `gzipped ${kb(f.gzipped).padStart(6)} KB${running(f) ? "" : "   (apart)"}`);
  }
  const total = files.filter(running).reduce((sum, f) => sum + f.gzipped, 0);
  const apart = files.filter((f) => !running(f)).reduce((sum, f) => sum + f.gzipped, 0);
  console.log(`first visit, gzipped:      ${kb(total)} KB (budget 60 KB: ${verdict(total <= 60 * 1024)}); ` +
    `apart ${kb(apart)} KB`);
  console.log(`ready after navigation:    median ${median(readyMs).toFixed(0)} ms ` +
    `(budget 100 ms: ${verdict(median(readyMs) <= 100)}), ` +
    `best ${Math.min(...readyMs).toFixed(0)} ms, worst ${Math.max(...readyMs).toFixed(0)} ms over ${loads} loads`);
  for (const rate of [1, 4]) {
    const p = phone[rate];
    const budget = rate === 4 ? ` (goal 150 ms: ${verdict(p.ready <= 150)})` : "";
    console.log(`ready on a phone, CPU ${rate}x:  median ${p.ready.toFixed(0)} ms${budget}, best ` +
      `${p.best.toFixed(0)}, worst ${p.worst.toFixed(0)} over ${phoneLoads} loads; medians: the page's ` +
      `script ${p.script.toFixed(0)} (an empty page's, for scale: ${p.empty.toFixed(0)}), page read ` +
      `${p.page.toFixed(0)}, program fetched ${p.fetched.toFixed(0)}, compiled and instantiated ` +
      `${p.instantiated.toFixed(0)}, runtime ${p.runtime.toFixed(0)} ms; for scale, the page without its ` +
      `program at its first frame: ${p.pageOnly === null ? "n/a (the page has changed)" : p.pageOnly.toFixed(0)} ms`);
  }
  console.log("press to disc, real browser input (10 presses each):");
  for (const [what, samples] of Object.entries(presses)) {
    const times = samples.map((s) => s[0]);
    const inPage = samples.map((s) => s[1]);
    const ok = Math.max(...times) <= 16.7 && median(times) < 6;
    console.log(`  ${what.padEnd(24)} median ${median(times).toFixed(1)} ms, best ` +
      `${Math.min(...times).toFixed(1)}, worst ${Math.max(...times).toFixed(1)} ` +
      `(goal: median < 6, every one <= 16.7: ${ok ? "met" : "NOT MET"}); from the page's first ` +
      `sight of the event: median ${median(inPage).toFixed(1)}, worst ${Math.max(...inPage).toFixed(1)}`);
  }
  const cpu = (m) => `${m.percent.toFixed(2)} % of a core (page main thread ${m.mainThread.toFixed(2)} %)` +
    (m === empty ? "" : `: ${verdict(m.percent < 1)} (1 %)`);
  console.log(`idle CPU over ${idleSeconds} s, all browser processes:`);
  console.log(`  waiting for a point:       ${cpu(entry)}`);
  console.log(`  waiting for Enter:         ${cpu(keyWait)}`);
  console.log(`  an empty page, for scale:  ${cpu(empty)}`);
  const mb = (m) => `${m.pss.toFixed(0)} MB in all, ${m.rendererPss.toFixed(0)} MB in renderers`;
  console.log("memory (PSS) of the browser's processes:");
  console.log(`  waiting for a point:       ${mb(entry)}; page JS heap ${entry.heap.toFixed(1)} MB`);
  console.log(`  an empty page, for scale:  ${mb(empty)}`);
} finally {
  await browser?.close();
  emptyServer.close();
  pageOnlyServer.close();
}
