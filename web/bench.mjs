// Measures the served page in headless Chromium against its budgets: what the first visit loads
// (at most 60 KB gzipped), how soon after navigation it is ready for the first point (a median of
// at most 100 ms), and what it costs while it waits for the user (under 1 % of a core).
// Usage: node web/bench.mjs [URL]   (without URL: web/bench.sh builds, serves and calls back)
// Environment: TWOSETS_BENCH_LOADS, TWOSETS_BENCH_IDLE_SECONDS; BENCH_QUICK=1 for a smoke run.
import { spawnSync } from "node:child_process";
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

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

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
    await page.goto(url, { timeout: 15000 });
    await page.waitForFunction(() => window.Module?.progress?.ready, null, { timeout: 15000 });
    readyMs.push(await page.evaluate(() => performance.getEntriesByName("twosets-ready")[0].startTime));
    for (const response of bodies) {
      const body = await response.body();
      files.push({ url: response.url(), bytes: body.length, gzipped: gzipSync(body, { level: 9 }).length });
    }
    await context.close();
  }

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
}
