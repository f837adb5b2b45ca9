// Debian's Chromium, headless, through playwright-core: no browser download, no network of its own.
import { execFileSync } from "node:child_process";
import { chromium } from "playwright-core";

// The chromium on PATH, or TWOSETS_CHROMIUM.
export function chromiumPath() {
  if (process.env.TWOSETS_CHROMIUM) return process.env.TWOSETS_CHROMIUM;
  try {
    return execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
  } catch {
    throw new Error("chromium is not on PATH (Debian: apt-get install chromium)");
  }
}

// Launches headless Chromium; its sandbox stays on unless we run as root, where it cannot work.
export function launchChromium() {
  const root = typeof process.getuid === "function" && process.getuid() === 0;
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    chromiumSandbox: !root,
    timeout: 120000,  // generous: a loaded 2-core machine starts it slowly
    args: [
      "--headless",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
}

// Fails the run when the page asks for anything but the files of its own folder (the address
// without its query), or one of them fails.
export function watchRequests(page, origin, files) {
  const problems = [];
  const allowed = new Set(["/", ...files.map((f) => `/${f}`)].map((f) => new URL(f, origin).href));
  const bare = (address) => address.replace(/[?#].*$/, "");
  page.on("request", (request) => {
    if (!allowed.has(bare(request.url()))) problems.push(`unexpected request: ${request.url()}`);
  });
  page.on("requestfailed", (request) => problems.push(`failed request: ${request.url()}`));
  page.on("response", (response) => {
    if (response.status() !== 200) problems.push(`${response.status()} for ${response.url()}`);
  });
  page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
  page.on("console", (message) => {
    if (message.type() === "error") problems.push(`console error: ${message.text()}`);
  });
  return problems;
}
