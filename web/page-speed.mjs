// How long the page takes to give dropped images their verdicts, beside quorvex-cli --check of
// the same files (warm in the page cache, median of the runs): 120 images of the five routes
// dropped three times in one page (the log grows between the drops), then 600 in a fresh page,
// with the longest time between two frames while they were checked (a page that stalls draws
// no frame). Each drop is timed from its drop event to the first frame drawn after the page
// has finished, and, in brackets, from the start of the drag, which includes the browser's
// own work of dragging the files in (timed alone on an empty page). Last, the verdicts of 120
// and of 600 images beside web/reading-page.html, a page that only reads the same files in as
// many workers, handed on as the page hands them: a fresh page of each for every drop, the two
// taking turns at going first, with the median of the pairs' ratios. Figures, not a test: run
// it by hand on a quiet machine after `make build web`.
//
// Usage: node web/page-speed.mjs [RUNS]
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

import puppeteer from "puppeteer-core";

const root = fileURLToPath(new URL("..", import.meta.url));
const runs = Number(process.argv[2] ?? 5);
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "quorvex-page-speed-"));

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function imagesOf(perRoute) {
  const folder = path.join(scratch, String(perRoute));
  fs.mkdirSync(folder);
  const made = spawnSync("python3", [path.join(root, "scripts/speed-ratio"), "--images", folder,
    String(perRoute)]);
  if (made.status !== 0) {
    throw new Error(`speed-ratio --images failed: ${made.stderr}`);
  }
  return fs.readdirSync(folder).sort().map((name) => path.join(folder, name));
}

function cliMilliseconds(files) {
  const times = [];
  for (let run = 0; run < runs; run += 1) {
    const started = performance.now();
    spawnSync(path.join(root, "build/bin/quorvex-cli"), ["--check", ...files]);
    times.push(performance.now() - started);
  }
  return median(times);
}

async function openPage(browser, url = `${pathToFileURL(path.join(root, "build-web")).href}/index.html`) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 820 });
  await page.goto(url);
  await page.waitForSelector("html[data-ready]");
  return page;
}

// Drops the files together; the milliseconds from the drop event and from the start of the
// drag until the first frame after the page has finished the command, the longest gap between
// two frames meanwhile and the number of outcome lines.
async function dropMilliseconds(page, files) {
  const session = await page.createCDPSession();
  const data = { items: [], files, dragOperationsMask: 1 };
  const { before, dragStarted } = await page.evaluate(() => {
    document.addEventListener("drop", (event) => {
      window.dropAt = event.timeStamp;
    }, { capture: true, once: true });
    // A command's end is drawn in the frame after it: its time is taken once that frame is.
    const finished = new MutationObserver(() => {
      finished.disconnect();
      requestAnimationFrame(() => setTimeout(() => {
        window.drawnAt = performance.now();
      }));
    });
    finished.observe(document.body, { attributeFilter: ["data-finished"] });
    window.drawnAt = undefined;
    window.longestFrameGap = 0;
    let last = performance.now();
    const frame = (now) => {
      window.longestFrameGap = Math.max(window.longestFrameGap, now - last);
      last = now;
      window.frameWatch = requestAnimationFrame(frame);
    };
    window.frameWatch = requestAnimationFrame(frame);
    return { before: Number(document.body.dataset.finished ?? 0), dragStarted: performance.now() };
  });
  for (const type of ["dragEnter", "dragOver", "drop"]) {
    await session.send("Input.dispatchDragEvent", { type, x: 500, y: 700, data });
  }
  await page.waitForFunction(
    (count) => Number(document.body.dataset.finished ?? 0) > count && window.drawnAt,
    { timeout: 600_000, polling: 20 }, before);
  const { gap, lines, dropAt, drawnAt } = await page.evaluate(() => {
    cancelAnimationFrame(window.frameWatch);
    return {
      gap: window.longestFrameGap,
      lines: document.querySelectorAll("#outcome-list > li").length,
      dropAt: window.dropAt,
      drawnAt: window.drawnAt,
    };
  });
  return { milliseconds: drawnAt - dropAt, withDrag: drawnAt - dragStarted, gap, lines };
}

// The browser's own work of dragging the files into a page that only takes them: from the
// start of the drag to its drop event.
async function dragMilliseconds(browser, files) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 820 });
  await page.setContent("<!doctype html><title>drop</title><body style='height: 100vh'>");
  await page.evaluate(() => {
    document.addEventListener("dragover", (event) => event.preventDefault());
    document.addEventListener("drop", (event) => {
      event.preventDefault();
      window.dropAt = event.timeStamp;
    });
  });
  const session = await page.createCDPSession();
  const data = { items: [], files, dragOperationsMask: 1 };
  const times = [];
  for (let run = 0; run < runs; run += 1) {
    const dragStarted = await page.evaluate(() => performance.now());
    for (const type of ["dragEnter", "dragOver", "drop"]) {
      await session.send("Input.dispatchDragEvent", { type, x: 500, y: 400, data });
    }
    times.push(await page.evaluate(() => window.dropAt) - dragStarted);
  }
  await page.close();
  return median(times);
}

// One drop of Files into a fresh page of each kind, runs times, the two taking turns at going
// first: the medians from the drop to the frame after the last verdict (or the last read), and
// the median of the pairs' ratios.
async function besideReading(browser, files) {
  const readingUrl = pathToFileURL(path.join(root, "web/reading-page.html")).href;
  const times = { page: [], reading: [] };
  for (let run = 0; run < runs; run += 1) {
    const order = run % 2 === 0 ? ["page", "reading"] : ["reading", "page"];
    for (const kind of order) {
      const page = await openPage(browser, kind === "page" ? undefined : readingUrl);
      times[kind].push((await dropMilliseconds(page, files)).milliseconds);
      await page.close();
    }
  }
  const ratios = times.page.map((time, k) => time / times.reading[k]);
  return `page ${median(times.page).toFixed(0)} ms, reading only ` +
    `${median(times.reading).toFixed(0)} ms, page/reading ${median(ratios).toFixed(2)} ` +
    `(${Math.min(...ratios).toFixed(2)} to ${Math.max(...ratios).toFixed(2)})`;
}

const dropLine = ({ milliseconds, withDrag, gap, lines }) => `${milliseconds.toFixed(0)} ms ` +
  `(${withDrag.toFixed(0)} ms with the drag), ${lines} verdicts, longest frame gap ` +
  `${gap.toFixed(0)} ms`;

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
  headless: true,
  protocolTimeout: 600_000,
  userDataDir: path.join(scratch, "profile"),
  args: ["--no-sandbox", "--headless", "--disable-gpu", "--no-first-run"],
});
try {
  const few = imagesOf(24);
  const many = imagesOf(120);
  console.log(`quorvex-cli --check of ${few.length}: ${cliMilliseconds(few).toFixed(0)} ms, ` +
    `of ${many.length}: ${cliMilliseconds(many).toFixed(0)} ms (median of ${runs})`);
  console.log(`the drag alone into an empty page, of ${few.length}: ` +
    `${(await dragMilliseconds(browser, few)).toFixed(0)} ms, of ${many.length}: ` +
    `${(await dragMilliseconds(browser, many)).toFixed(0)} ms (median of ${runs})`);
  const page = await openPage(browser);
  for (let drop = 1; drop <= 3; drop += 1) {
    const dropped = await dropMilliseconds(page, few);
    console.log(`page, drop ${drop} of ${few.length}: ${dropLine(dropped)}`);
  }
  const manyAtOnce = await dropMilliseconds(await openPage(browser), many);
  console.log(`page, one drop of ${many.length}: ${dropLine(manyAtOnce)}`);
  for (const files of [few, many]) {
    console.log(`${files.length} beside a page that only reads them: ` +
      `${await besideReading(browser, files)} (median of ${runs})`);
  }
} finally {
  await browser.close();
  fs.rmSync(scratch, { recursive: true, force: true });
}
