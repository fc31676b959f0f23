// The page in headless Chromium (Debian's), driven with puppeteer-core, against quorvex-cli on
// the same files: every route's log, the repaired image, log.txt, a dropped file, the chip
// files, the keyboard, a phone-sized viewport, and no request outside the page's own folder.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath, pathToFileURL } from "node:url";

import puppeteer from "puppeteer-core";

const root = fileURLToPath(new URL("../..", import.meta.url));
const pageFolder = path.join(root, "build-web");
const pageFolderUrl = `${pathToFileURL(pageFolder).href}/`;
const nativeBin = path.join(root, "build", "bin");
const greeting = `${" ".repeat(45)}LogMemo is greeting you!`;

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "quorvex-web-"));
const imageFolder = path.join(scratch, "images");
const cliFolder = path.join(scratch, "cli");
const downloadFolder = path.join(scratch, "downloads");
const outputFolder = path.join(pageFolder, "test-output");

let browser;
const requests = [];
const downloads = [];

// quorvex-cli on a copy of the image, as the page works on a copy of its own.
function cli(name, { checkOnly = false } = {}) {
  const copy = path.join(cliFolder, name);
  fs.copyFileSync(path.join(imageFolder, name), copy);
  const args = checkOnly ? ["--check", copy] : [copy];
  const run = spawnSync(path.join(nativeBin, "quorvex-cli"), args, { encoding: "utf8" });
  return { output: run.stdout, status: run.status, image: fs.readFileSync(copy) };
}

function cliSelfTest() {
  return spawnSync(path.join(nativeBin, "quorvex-cli"), ["--self-test"], { encoding: "utf8" })
    .stdout;
}

// Every request of every page and its workers is recorded here. They are watched, not
// intercepted: an intercepted request of a worker is now and then never let go on.
function watchRequests(page) {
  page.on("request", (request) => {
    const url = request.url();
    requests.push({ url, inside: url.startsWith(pageFolderUrl) || /^(data|blob):/.test(url) });
  });
}

async function openPage({ width = 1000, height = 820 } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height });
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  page.errors = errors;
  watchRequests(page);
  await page.goto(`${pageFolderUrl}index.html`);
  await page.waitForSelector("html[data-ready]");
  return page;
}

const logText = (page) => page.$eval("#log", (log) => log.value);
const finished = (page) => page.evaluate(() => Number(document.body.dataset.finished ?? 0));

// Runs an action that starts one command of the page and waits until the page has done it.
async function command(page, action) {
  const before = await finished(page);
  await action();
  await page.waitForFunction(
    (count) => Number(document.body.dataset.finished ?? 0) > count, {}, before);
}

async function setCheckOnly(page, on) {
  await page.$eval("#check-only", (box, wanted) => {
    if (box.checked !== wanted) {
      box.click();
    }
  }, on);
}

async function choose(page, name, { checkOnly = false } = {}) {
  await setCheckOnly(page, checkOnly);
  const input = await page.$("#image-file");
  await command(page, () => input.uploadFile(path.join(imageFolder, name)));
  return page.$eval("#outcome", (outcome) => ({
    outcome: outcome.dataset.outcome,
    text: outcome.textContent,
    milliseconds: Number(outcome.dataset.milliseconds),
    roundTrip: Number(outcome.dataset.roundTripMilliseconds),
    downloadImage: !document.getElementById("download-image").hidden,
    downloadChips: !document.getElementById("download-chips").hidden,
  }));
}

async function until(condition, what) {
  const deadline = Date.now() + 10_000;
  while (!condition()) {
    assert.ok(Date.now() < deadline, `waited in vain for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

// The next Count downloads that Action starts, once complete: [{name, bytes}].
async function downloaded(count, action) {
  const first = downloads.length;
  await action();
  await until(() => downloads.slice(first).filter((d) => d.done).length >= count, "downloads");
  return downloads.slice(first, first + count).map(({ guid, name }) => ({
    name,
    bytes: fs.readFileSync(path.join(downloadFolder, guid)),
  }));
}

const outcomeOfStatus = { 0: ["correct", "repaired"], 1: ["wrong"], 2: ["error"] };

before(async () => {
  for (const folder of [imageFolder, cliFolder, downloadFolder, outputFolder]) {
    fs.mkdirSync(folder, { recursive: true });
  }
  const made = spawnSync(path.join(nativeBin, "quorvex-test-images"), [imageFolder]);
  assert.equal(made.status, 0, "quorvex-test-images failed");
  browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    protocolTimeout: 30_000,
    userDataDir: path.join(scratch, "profile"),
    args: [
      "--no-sandbox",
      "--headless",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
  const session = await browser.target().createCDPSession();
  session.on("Browser.downloadWillBegin", ({ guid, suggestedFilename }) =>
    downloads.push({ guid, name: suggestedFilename, done: false }));
  session.on("Browser.downloadProgress", ({ guid, state }) => {
    const download = downloads.find((d) => d.guid === guid);
    if (download && state === "completed") {
      download.done = true;
    }
  });
  await session.send("Browser.setDownloadBehavior", {
    behavior: "allowAndName",
    downloadPath: downloadFolder,
    eventsEnabled: true,
  });
});

after(async () => {
  await browser?.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

// Every route and refusal, in both modes where it matters, in one page whose log grows.
const routes = [
  { name: "tos404.img" },
  { name: "tos404-ok.img" },
  { name: "tos404-swapped.rom" },
  { name: "stbook206.img" },
  { name: "stbook206.img", checkOnly: true },
  { name: "tos206.img" },
  { name: "tos206-swapped.bin" },
  { name: "tos306.img", checkOnly: true },
  { name: "tos306.img" },
  { name: "tos306-swapped.img" },
  { name: "emutos.img" },
  { name: "short.img" },
  { name: "no-header.img" },
  { name: "tos104.img" },
];

test("every route logs the window's lines and repairs to quorvex-cli's bytes", async (t) => {
  const page = await openPage();
  let expected = `${greeting}\n`;
  for (const route of routes) {
    const label = `${route.name}${route.checkOnly ? " (check only)" : ""}`;
    const original = fs.readFileSync(path.join(imageFolder, route.name));
    const shown = await choose(page, route.name, route);
    const reference = cli(route.name, route);
    expected += reference.output;
    assert.equal(await logText(page), expected, label);
    assert.ok(outcomeOfStatus[reference.status].includes(shown.outcome), label);
    assert.equal(shown.downloadImage, shown.outcome === "repaired", label);
    if (shown.outcome === "repaired") {
      assert.match(shown.text, /disk is unchanged until you download/, label);
      const [image] = await downloaded(1, () => page.click("#download-image"));
      assert.equal(image.name, route.name, label);
      assert.ok(image.bytes.equals(reference.image), `${label}: repaired bytes`);
      assert.ok(!image.bytes.equals(original), `${label}: a repair changes the image`);
      if (route.name === "tos404.img") {
        await page.screenshot({ path: path.join(outputFolder, "after-repair.png") });
      }
    }
    assert.ok(fs.readFileSync(path.join(imageFolder, route.name)).equals(original), label);
  }
  assert.deepEqual(page.errors, []);
  t.diagnostic(`log of ${routes.length} checks matches quorvex-cli`);
});

test("log.txt holds the log as the window saves it in a UTF-8 locale", async () => {
  const page = await openPage();
  const name = "T\u00f6s 4.04 \u2713.img";
  await choose(page, name);
  const lines = `${greeting}\n${cli(name).output}${cliSelfTest()}`;
  await command(page, () => page.click("#test-crc"));
  const [log] = await downloaded(1, () => page.click("#save-log"));
  assert.equal(log.name, "log.txt");
  const expected = Buffer.concat([
    Buffer.from([0xef, 0xbb, 0xbf]),
    Buffer.from(lines.replaceAll("\n", "\r\n"), "utf8"),
  ]);
  assert.ok(log.bytes.equals(expected), `log.txt is:\n${log.bytes.toString("latin1")}`);
});

test("an image dropped on the page is checked like a chosen one", async () => {
  const page = await openPage();
  const session = await page.createCDPSession();
  const data = {
    items: [],
    files: [path.join(imageFolder, "tos206.img")],
    dragOperationsMask: 1,
  };
  await command(page, async () => {
    for (const type of ["dragEnter", "dragOver", "drop"]) {
      await session.send("Input.dispatchDragEvent", { type, x: 500, y: 700, data });
    }
  });
  assert.equal(await logText(page), `${greeting}\n${cli("tos206.img").output}`);
  assert.equal(await page.$eval("#drop-overlay", (overlay) => overlay.hidden), true);
});

test("the commands are reached and run from the keyboard; an edited log is kept", async () => {
  const page = await openPage();
  const reached = [];
  for (let press = 0; press < 5; press += 1) {
    await page.keyboard.press("Tab");
    reached.push(await page.evaluate(() => document.activeElement.id));
  }
  assert.deepEqual(reached, ["check-fix", "save-log", "test-crc", "check-only", "log"]);

  // The user takes the final line break away and types a note, as in the window's memo.
  await page.focus("#log");
  await page.keyboard.down("Control");
  await page.keyboard.press("End");
  await page.keyboard.up("Control");
  await page.keyboard.press("Backspace");
  await page.keyboard.type(" -- my note");
  while ((await page.evaluate(() => document.activeElement.id)) !== "test-crc") {
    await page.keyboard.press("Tab");
  }
  await command(page, () => page.keyboard.press("Enter"));
  // The note's line gets the line break first, then the self-test's empty line and its result.
  assert.equal(await logText(page), `${greeting} -- my note\n${cliSelfTest()}`);
});

// The chips as the machine sees them: lane k of the image in normal byte order.
function lanes(image, count) {
  const normal = Buffer.from(image);
  if (normal[0] === 0x2e && normal[1] === 0x60) {
    normal.swap16();
  }
  return Array.from({ length: count }, (_, k) =>
    Buffer.from(normal.filter((_, offset) => offset % count === k)));
}

test("after a check with right sums the chip files download, named as --split names them",
  async () => {
    const page = await openPage();
    const cases = [
      { name: "tos206-ok.img", chips: ["tos206-ok_hi.bin", "tos206-ok_lo.bin"] },
      { name: "tos206-swapped.bin", chips: ["tos206-swapped_hi.bin", "tos206-swapped_lo.bin"] },
      { name: "tos306-ok.img", chips: [0, 1, 2, 3].map((k) => `tos306-ok_${k}.bin`) },
      { name: "tos404-ok.img", chips: [] },
      { name: "tos206.img", chips: [] },
    ];
    for (const { name, chips } of cases) {
      const shown = await choose(page, name);
      assert.equal(shown.downloadChips, chips.length > 0, name);
      if (chips.length === 0) {
        continue;
      }
      const files = await downloaded(chips.length, () => page.click("#download-chips"));
      const byName = new Map(files.map((file) => [file.name, file.bytes]));
      assert.deepEqual([...byName.keys()].sort(), chips, name);
      const image = fs.readFileSync(path.join(imageFolder, name));
      lanes(image, chips.length).forEach((lane, k) =>
        assert.ok(byName.get(chips[k]).equals(lane), `${chips[k]} bytes`));
    }
  });

test("a 512 KB image is checked in well under a second", async (t) => {
  const page = await openPage();
  const shown = await choose(page, "tos404-ok.img");
  t.diagnostic(`engine ${shown.milliseconds} ms, page round trip ${shown.roundTrip} ms`);
  assert.ok(shown.roundTrip < 1000, `${shown.roundTrip} ms`);
});

test("a phone-sized viewport needs no sideways scrolling", async () => {
  const page = await openPage({ width: 375, height: 740 });
  await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
  await choose(page, "tos206.img");
  const fits = await page.evaluate(() => document.documentElement.scrollWidth <= innerWidth);
  await page.screenshot({ path: path.join(outputFolder, "phone-dark.png"), fullPage: true });
  assert.ok(fits);
});

// Runs last: it judges every request that the pages of all the tests above made.
test("the page asks for nothing outside its own folder", async () => {
  const page = await openPage();
  // The watch must see what a worker asks for, too: a request to a port that Chromium refuses
  // to connect to, so that it goes nowhere.
  const control = "http://127.0.0.1:9/control";
  await page.evaluate((url) => new Promise((resolve) => {
    const source = `fetch(${JSON.stringify(url)}).catch(() => postMessage("refused"));`;
    const worker = new Worker(URL.createObjectURL(new Blob([source])));
    worker.onmessage = ({ data }) => resolve(data);
  }), control);
  await until(() => requests.some((request) => request.url === control), "the control request");
  const outside = requests.filter((request) => !request.inside).map((request) => request.url);
  assert.deepEqual(outside, [control]);
  assert.ok(requests.some((request) => request.url.endsWith("/engine.js")));
});
