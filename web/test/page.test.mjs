// The page in headless Chromium or Firefox ESR (Debian's; QUORVEX_BROWSER=firefox), driven with
// puppeteer-core (over CDP, or WebDriver BiDi for Firefox), against quorvex-cli on the same files: every route's log, the repaired image, log.txt, a dropped file, the chip
// files, the keyboard, a phone-sized viewport, and no request outside the page's own folder.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath, pathToFileURL } from "node:url";

import puppeteer from "puppeteer-core";

const firefox = process.env.QUORVEX_BROWSER === "firefox";
const root = fileURLToPath(new URL("../..", import.meta.url));
// The page's build: build-web, or the one named (build-web-scalar, its scalar engine, or the
// folder of the page as the Windows zip carries it).
const pageFolder = path.resolve(root, process.env.QUORVEX_PAGE_BUILD ?? "build-web");
// The page's files as the build lists them once, for the zip and README.txt too.
const pageFiles = fs.readFileSync(path.join(root, "cmake", "QuorvexPage.cmake"), "utf8")
  .match(/^set\(QUORVEX_PAGE_FILES ([^)]*)\)$/m)[1].split(" ");
const pageFolderUrl = `${pathToFileURL(pageFolder).href}/`;
const nativeBin = path.join(root, "build", "bin");
const greeting = `${" ".repeat(45)}LogMemo is greeting you!`;

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "quorvex-web-"));
const imageFolder = path.join(scratch, "images");
const cliFolder = path.join(scratch, "cli");
const downloadFolder = path.join(scratch, "downloads");
// Screenshots: Chromium's in the folder, Firefox's in a folder of their own inside it.
const outputFolder = path.join(pageFolder, "test-output", firefox ? "firefox" : "");

let browser;
// Where pages open: Firefox's downloads go to the folder of a context of their own.
let context;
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
  const page = await context.newPage();
  await page.setViewport({ width, height });
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  page.errors = errors;
  watchRequests(page);
  await page.goto(`${pageFolderUrl}index.html`);
  await page.waitForSelector("html[data-ready]");
  return page;
}

const rawLogText = (page) => page.$eval("#log", (log) => log.value);
// The log without the page's own lines that say how it took a chip set's files, which the
// command line, told what they are, has no need of: the rest is quorvex-cli's lines.
const logText = async (page) => (await rawLogText(page)).replace(/\nTaken as [^\n]*\n/g, "");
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
    downloadImage: !(document.getElementById("download-image")?.hidden ?? true),
    downloadChips: !(document.getElementById("download-chips")?.hidden ?? true),
  }));
}

async function until(condition, what) {
  const deadline = Date.now() + 10_000;
  while (!condition()) {
    assert.ok(Date.now() < deadline, `waited in vain for ${typeof what === "function" ? what() : what}`);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

// quorvex-cli with Args in Folder, where the files are named as the page names them.
function cliIn(folder, args) {
  const run = spawnSync(path.join(nativeBin, "quorvex-cli"), args,
    { cwd: folder, encoding: "utf8" });
  return { output: run.stdout, status: run.status, errors: run.stderr };
}

// Shows Page in the colour scheme Scheme ("light" or "dark"), and says whether it could. WebDriver
// BiDi emulates no media feature: Firefox shows every page dark, as its profile says, and is
// tried in that scheme only.
async function useColorScheme(page, scheme) {
  if (firefox) {
    return scheme === "dark";
  }
  await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
  return true;
}

// Drops the files at Paths on the page together and waits until it has checked them. Chromium
// drags them as the system would; WebDriver BiDi has no drag of files, so in Firefox they are
// given to a file input of the test's own and dropped from there, as the same DataTransfer.
async function drop(page, paths) {
  if (!firefox) {
    const session = await page.createCDPSession();
    const data = { items: [], files: paths, dragOperationsMask: 1 };
    await command(page, async () => {
      for (const type of ["dragEnter", "dragOver", "drop"]) {
        await session.send("Input.dispatchDragEvent", { type, x: 500, y: 700, data });
      }
    });
    return;
  }
  const input = await page.evaluateHandle(() => {
    const picker = document.createElement("input");
    picker.type = "file";
    picker.multiple = true;
    picker.hidden = true;
    document.body.append(picker);
    return picker;
  });
  await input.uploadFile(...paths);
  await command(page, () => input.evaluate((picker) => {
    const data = new DataTransfer();
    for (const file of picker.files) {
      data.items.add(file);
    }
    picker.remove();
    const target = document.elementFromPoint(500, 700) ?? document.body;
    for (const type of ["dragenter", "dragover", "drop"]) {
      target.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: data }));
    }
  }));
}

// The outcome's lines, one for each check of the last command, and whether any download
// shows.
const outcomeLines = (page) => page.$$eval("#outcome-list > li", (items) => items.map((item) => ({
  outcome: item.dataset.outcome,
  text: item.querySelector(".result-text").textContent,
  downloads: [...item.querySelectorAll("button")].filter((button) => !button.hidden).length,
})));

// Chromium drops a frame's downloads past ten that start within one second of the first (its
// burst limit). One command of the page starts six at most, and a person's next click comes
// later than that, but the tests click faster: each burst here starts a second after the last.
const downloadBurstMilliseconds = 1_100;
let lastBurst = 0;

// The next Count downloads that Action starts, once complete: [{name, bytes}].
async function downloaded(count, action) {
  const wait = lastBurst + downloadBurstMilliseconds - Date.now();
  if (wait > 0) {
    await new Promise((resolve) => setTimeout(resolve, wait));
  }
  lastBurst = Date.now();
  if (firefox) {
    return savedFiles(count, action);
  }
  const first = downloads.length;
  await action();
  await until(() => downloads.slice(first).filter((d) => d.done).length >= count, "downloads");
  return downloads.slice(first, first + count).map(({ guid, name }) => ({
    name,
    bytes: fs.readFileSync(path.join(downloadFolder, guid)),
  }));
}

// Firefox saves a download under its own name, beside a .part file until it is complete (the
// name itself is held by an empty file meanwhile); each is taken out once read, so that the next
// download of that name keeps it.
async function savedFiles(count, action) {
  await action();
  const complete = () => {
    const names = fs.readdirSync(downloadFolder);
    return !names.some((name) => name.endsWith(".part")) && names.length >= count &&
      names.every((name) => fs.statSync(path.join(downloadFolder, name)).size > 0);
  };
  await until(complete, () => `downloads (${fs.readdirSync(downloadFolder).join(", ")})`);
  return fs.readdirSync(downloadFolder).map((name) => {
    const file = path.join(downloadFolder, name);
    const bytes = fs.readFileSync(file);
    fs.rmSync(file);
    return { name, bytes };
  });
}

const outcomeOfStatus = { 0: ["correct", "repaired"], 1: ["wrong"], 2: ["refused"] };

before(async () => {
  for (const folder of [imageFolder, cliFolder, downloadFolder, outputFolder]) {
    fs.mkdirSync(folder, { recursive: true });
  }
  const made = spawnSync(path.join(nativeBin, "quorvex-test-images"), [imageFolder]);
  assert.equal(made.status, 0, "quorvex-test-images failed");
  if (firefox) {
    browser = await puppeteer.launch({
      browser: "firefox",
      executablePath: process.env.FIREFOX ?? "/usr/bin/firefox-esr",
      headless: true,
      protocolTimeout: 30_000,
      userDataDir: path.join(scratch, "profile"),
      extraPrefsFirefox: {
        "browser.download.always_ask_before_handling_new_types": false,
        "browser.download.manager.showWhenStarting": false,
        "browser.download.panel.shown": true,
        // The downloads panel that opens after a download takes the window's focus.
        "browser.download.alwaysOpenPanel": false,
        "network.proxy.type": 0,
        "layout.css.prefers-color-scheme.content-override": 0,
      },
    });
    context = await browser.createBrowserContext({
      downloadBehavior: { policy: "allow", downloadPath: downloadFolder },
    });
    return;
  }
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
  context = browser;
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

// Copied as README.txt says, file by file from the build's list into a folder of its own, the
// page checks and repairs as it does in its build.
test("the page copied as its list of files names them checks and repairs", async () => {
  const copy = fs.mkdtempSync(path.join(scratch, "copied-page-"));
  for (const name of pageFiles) {
    fs.copyFileSync(path.join(pageFolder, name), path.join(copy, name));
  }
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(`${pathToFileURL(copy).href}/index.html`);
  await page.waitForSelector("html[data-ready]");
  const shown = await choose(page, "tos404.img");
  assert.equal(shown.outcome, "repaired");
  assert.equal(await logText(page), `${greeting}\n${cli("tos404.img").output}`);
  assert.deepEqual(errors, []);
  await page.close();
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
  await drop(page, [path.join(imageFolder, "tos206.img")]);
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
  // Back with Shift+Tab: a Tab past the log would leave the page for the browser's own controls.
  while ((await page.evaluate(() => document.activeElement.id)) !== "test-crc") {
    await page.keyboard.down("Shift");
    await page.keyboard.press("Tab");
    await page.keyboard.up("Shift");
  }
  await command(page, () => page.keyboard.press("Enter"));
  // The note's line gets the line break first, then the self-test's empty line and its result.
  assert.equal(await logText(page), `${greeting} -- my note\n${cliSelfTest()}`);
});

test("a click on the log edits it where it was clicked, scrolled as it was", async () => {
  const page = await openPage();
  await drop(page, ["tos404.img", "tos206.img", "tos306.img"]
    .map((name) => path.join(imageFolder, name)));
  const expected = await logText(page);
  // The middle of the last "File name: " line, in view at the end of the log.
  // The log in view, and drawn so: only lines drawn can be clicked.
  await page.$eval("#log", (log) => new Promise((resolve) => {
    log.scrollIntoView({ block: "end" });
    requestAnimationFrame(() => requestAnimationFrame(resolve));
  }));
  const { x, y, offset, scrolled } = await page.$eval("#log", (log) => {
    const offset = log.value.lastIndexOf("File name: ") + "File ".length;
    const walker = document.createTreeWalker(log, NodeFilter.SHOW_TEXT);
    let skipped = 0;
    let text = walker.nextNode();
    while (skipped + text.length <= offset) {
      skipped += text.length;
      text = walker.nextNode();
    }
    const range = document.createRange();
    range.setStart(text, offset - skipped);
    range.setEnd(text, offset - skipped + 1);
    const box = range.getBoundingClientRect();
    return { x: box.left + 1, y: box.top + box.height / 2, offset, scrolled: log.scrollTop };
  });
  assert.ok(scrolled > 0, "the log scrolls inside its box");
  await page.mouse.click(x, y);
  await page.keyboard.type("#");
  assert.equal(await logText(page), `${expected.slice(0, offset)}#${expected.slice(offset)}`);
  assert.equal(await page.$eval("#log", (log) => log.shadowRoot.querySelector("textarea").scrollTop),
    scrolled);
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

test("chip files for a larger EPROM download as --split --chip-size writes them", async () => {
  const page = await openPage();
  await choose(page, "tos206-ok.img");
  assert.equal(await page.$eval("#eprom", (select) => select.closest("label").hidden), false);
  await page.select("#eprom", "262144");
  assert.match(await page.$eval("#outcome-list > li:last-child .result-text",
    (text) => text.textContent), /Each fills an EPROM, for a 27C020: the 128 KB chip twice\.$/);
  const folder = fs.mkdtempSync(path.join(scratch, "eprom-split-"));
  fs.copyFileSync(path.join(imageFolder, "tos206-ok.img"), path.join(folder, "tos206-ok.img"));
  assert.equal(cliIn(folder, ["--split", "--chip-size", "27c020", "tos206-ok.img"]).status, 0);
  const files = await downloaded(2, () => page.click("#download-chips"));
  for (const file of files) {
    assert.ok(file.bytes.equals(fs.readFileSync(path.join(folder, file.name))), file.name);
  }
  assert.deepEqual(page.errors, []);
});

// The times are reported, not held to a bound: a shared machine makes any bound flaky, and
// web/page-speed.mjs measures them.
test("a 512 KB image's check reports the engine's time and the page's round trip", async (t) => {
  const page = await openPage();
  const shown = await choose(page, "tos404-ok.img");
  t.diagnostic(`engine ${shown.milliseconds} ms, page round trip ${shown.roundTrip} ms`);
  assert.ok(Number.isFinite(shown.milliseconds) && shown.milliseconds >= 0, `${shown.milliseconds}`);
  assert.ok(shown.roundTrip >= shown.milliseconds, `${shown.roundTrip} ms`);
});

test("a phone-sized viewport needs no sideways scrolling", async () => {
  const page = await openPage({ width: 375, height: 740 });
  assert.ok(await useColorScheme(page, "dark"));
  await choose(page, "tos206.img");
  const fits = await page.evaluate(() => document.documentElement.scrollWidth <= innerWidth);
  await page.screenshot({ path: path.join(outputFolder, "phone-dark.png"), fullPage: true });
  assert.ok(fits);
});

test("files dropped together are checked in their order, each with its own outcome line",
  async () => {
    const page = await openPage();
    const names = ["tos404.img", "tos206-ok.img", "emutos.img"];
    await drop(page, names.map((name) => path.join(imageFolder, name)));
    const expected = names.map((name) => cli(name).output).join("");
    assert.equal(await logText(page), `${greeting}\n${expected}`);
    const lines = await outcomeLines(page);
    assert.deepEqual(lines.map((line) => line.outcome), ["repaired", "correct", "refused"]);
    names.forEach((name, k) => assert.ok(lines[k].text.startsWith(name), lines[k].text));
    // The repaired image and the good image's chips each keep their own downloads.
    const [repaired] = await downloaded(1, () =>
      page.click("#outcome-list > li:first-child .download-image"));
    assert.ok(repaired.bytes.equals(cli("tos404.img").image));

    // Two images of one size that chips could have, named as images: two images, no chip set.
    await drop(page, ["tos206-ok.img", "tos206.img"].map((name) => path.join(imageFolder, name)));
    assert.deepEqual((await outcomeLines(page)).map((line) => line.outcome),
      ["correct", "repaired"]);
    const both = cli("tos206-ok.img").output + cli("tos206.img").output;
    assert.ok((await logText(page)).endsWith(both));
  });

// Several workers check the files of one drop, and each may finish before those before it.
test("files dropped together join the log and the outcome in their order across the workers",
  async () => {
    const page = await openPage();
    const folder = fs.mkdtempSync(path.join(scratch, "batches-"));
    // Every route and refusal three times over: more checks than one worker's batches hold.
    const names = [1, 2, 3].flatMap((round) =>
      routes.filter((route) => !route.checkOnly).map(({ name }) => `${round}-${name}`));
    for (const name of names) {
      fs.copyFileSync(path.join(imageFolder, name.slice(2)), path.join(folder, name));
    }
    await drop(page, names.map((name) => path.join(folder, name)));
    const expected = names.map((name) => cliIn(folder, [name]).output).join("");
    assert.equal(await logText(page), `${greeting}\n${expected}`);
    const titles = (await outcomeLines(page)).map((line) => line.text.split(":")[0]);
    assert.deepEqual(titles.map((title) => title.replace(/ could not be checked$/, "")), names);
  });

// The chips that quorvex-cli --split writes for the image that quorvex-cli leaves in Folder.
function cliChips(name, lanes) {
  const folder = fs.mkdtempSync(path.join(scratch, "split-"));
  fs.writeFileSync(path.join(folder, name), cli(name).image);
  const split = cliIn(folder, ["--split", ...(lanes ? ["--lanes", String(lanes)] : []), name]);
  assert.equal(split.status, 0, split.output);
  return new Map(fs.readdirSync(folder).filter((file) => file !== name)
    .map((file) => [file, fs.readFileSync(path.join(folder, file))]));
}

test("chip files are offered after a repair and for a chosen lane count, as --split writes them",
  async () => {
    const page = await openPage();
    const cases = [
      { name: "tos206.img", button: "#download-repaired-chips" },
      { name: "tos306-swapped.img", button: "#download-repaired-chips" },
      { name: "tos404-ok.img", lanes: 2, button: "#download-chips" },
      { name: "tos404.img", lanes: 4, button: "#download-repaired-chips" },
    ];
    for (const { name, lanes, button } of cases) {
      const shown = await choose(page, name);
      assert.equal(shown.downloadImage, shown.outcome === "repaired", name);
      assert.equal(await page.$eval("#lanes", (select) => !select.closest("label").hidden),
        Boolean(lanes), name);
      if (lanes) {
        // An image whose sum covers a region has no chips until a number of them is chosen,
        // here from the keyboard.
        assert.ok(await page.$eval(button, (shown) => shown.hidden), `${name}: chips unasked`);
        await page.focus("#lanes");
        await page.keyboard.press(lanes === 2 ? "ArrowDown" : "End");
        assert.equal(await page.$eval("#lanes", (select) => select.value), String(lanes));
      }
      const expected = cliChips(name, lanes);
      await page.focus(button);
      const files = await downloaded(expected.size, () => page.keyboard.press("Enter"));
      assert.deepEqual(files.map((file) => file.name).sort(), [...expected.keys()].sort(), name);
      for (const file of files) {
        assert.ok(file.bytes.equals(expected.get(file.name)), `${file.name} bytes`);
      }
    }
    assert.deepEqual(page.errors, []);
  });

test("nothing stale: a folder, a file too big to read and a self-test after a good image",
  async (t) => {
    const page = await openPage();
    const folder = path.join(cliFolder, "a folder");
    fs.mkdirSync(folder, { recursive: true });
    // Sparse: the page must refuse their sizes without reading them.
    const big = { "huge.img": 3 * 2 ** 30, "large.img": 2 ** 30 };
    for (const [name, size] of Object.entries(big)) {
      fs.closeSync(fs.openSync(path.join(cliFolder, name), "w"));
      fs.truncateSync(path.join(cliFolder, name), size);
    }
    // Which files the page reads: its workers read the files that it hands them.
    await page.evaluate(() => {
      const post = Worker.prototype.postMessage;
      const filesIn = (value) => value instanceof File ? [value.name]
        : value && typeof value === "object" ? Object.values(value).flatMap(filesIn) : [];
      window.filesRead = [];
      Worker.prototype.postMessage = function postMessage(message, ...rest) {
        window.filesRead.push(...filesIn(message));
        return post.call(this, message, ...rest);
      };
    });
    let expected = `${greeting}\n`;
    const steps = [
      { name: "tos206-ok.img", act: () => choose(page, "tos206-ok.img"), outcome: "correct" },
      // WebDriver BiDi gives no folder to a page: Firefox is tried with files only.
      ...firefox ? [] : [{ name: "a folder", act: () => drop(page, [folder]), outcome: "refused" }],
      { name: "huge.img", act: () => choose(page, "../cli/huge.img"), outcome: "refused" },
      { name: "large.img", act: () => choose(page, "../cli/large.img"), outcome: "refused" },
    ];
    for (const step of steps) {
      const started = Date.now();
      await step.act();
      const took = Date.now() - started;
      expected += step.name === "tos206-ok.img" ? cli(step.name).output
        : cliIn(cliFolder, [step.name]).output;
      assert.equal(await logText(page), expected, step.name);
      const lines = await outcomeLines(page);
      assert.deepEqual(lines.map((line) => line.outcome), [step.outcome], step.name);
      assert.equal(lines[0].downloads, step.outcome === "correct" ? 1 : 0, step.name);
      t.diagnostic(`${step.name} took ${took} ms`);
    }
    assert.deepEqual(await page.evaluate(() => window.filesRead), ["tos206-ok.img"]);

    await command(page, () => page.click("#test-crc"));
    assert.equal(await page.$eval("#outcome", (outcome) => outcome.hidden), true);
    await setCheckOnly(page, true);
    assert.equal(await page.$eval("#check-fix", (button) => button.textContent), "Check");
    await setCheckOnly(page, false);
    assert.equal(await page.$eval("#check-fix", (button) => button.textContent),
      "Check and fix CRC");
  });

test("control characters in names are escaped as quorvex-cli escapes them, in log.txt too",
  async () => {
    const page = await openPage();
    const names = ["esc\u001b[31mred.img", "line\nfeed.img", "c1\u0085next.img"];
    for (const name of names) {
      fs.copyFileSync(path.join(imageFolder, "tos206-ok.img"), path.join(imageFolder, name));
    }
    await drop(page, names.map((name) => path.join(imageFolder, name)));
    const lines = names.map((name) => cli(name).output).join("");
    for (const shown of ["esc\\x1B[31mred.img\n", "line\\x0Afeed.img\n", "c1\\u0085next.img\n"]) {
      assert.ok(lines.includes(`File name: ${shown}`), shown);
    }
    assert.equal(await logText(page), `${greeting}\n${lines}`);
    const titles = (await outcomeLines(page)).map((line) => line.text.split(":")[0]);
    assert.deepEqual(titles, ["esc\\x1B[31mred.img", "line\\x0Afeed.img", "c1\\u0085next.img"]);

    // A lone surrogate typed into the log becomes U+FFFD and keeps the character after it.
    await page.$eval("#log", (log) => {
      log.value += "\ud800x \udc00y";
    });
    const [saved] = await downloaded(1, () => page.click("#save-log"));
    const expected = Buffer.concat([
      Buffer.from([0xef, 0xbb, 0xbf]),
      Buffer.from(`${greeting}\n${lines}\ufffdx \ufffdy`.replaceAll("\n", "\r\n"), "utf8"),
    ]);
    assert.ok(saved.bytes.equals(expected), `log.txt is:\n${saved.bytes.toString("latin1")}`);
  });

test("chips given together are checked as the image they make, as quorvex-cli --chips does",
  async () => {
    const page = await openPage();
    const chipFolder = fs.mkdtempSync(path.join(scratch, "chips-"));
    const write = (name, bytes) => {
      fs.writeFileSync(path.join(chipFolder, name), bytes);
      return name;
    };
    const [goodHi, goodLo] = lanes(fs.readFileSync(path.join(imageFolder, "tos206-ok.img")), 2);
    const [badHi, badLo] = lanes(fs.readFileSync(path.join(imageFolder, "tos206.img")), 2);
    const four = lanes(fs.readFileSync(path.join(imageFolder, "tos306-ok.img")), 4);
    const sets = [
      // Given LO first: the names put HI first.
      { given: [write("good_lo.bin", goodLo), write("good_hi.bin", goodHi)], outcome: "correct" },
      { given: [write("bad_LO.BIN", badLo), write("bad_HI.BIN", badHi)], outcome: "wrong" },
      { given: [2, 0, 3, 1].map((k) => write(`t306_${k}.bin`, four[k])), outcome: "correct" },
      // Names that tell no order: taken as given, here the wrong way round, and refused.
      { given: [write("first.bin", goodLo), write("second.bin", goodHi)], outcome: "refused" },
    ];
    let expected = `${greeting}\n`;
    for (const { given, outcome } of sets) {
      await drop(page, given.map((name) => path.join(chipFolder, name)));
      const ordered = /_(hi|lo|\d)\./i.test(given[0]) ? [...given].sort(
        (a, b) => a.toLowerCase() < b.toLowerCase() ? -1 : 1) : given;
      const reference = cliIn(chipFolder, ["--check", "--chips", ...ordered]);
      expected += reference.output;
      assert.equal(await logText(page), expected, given.join(" "));
      const [line] = await outcomeLines(page);
      assert.ok(line.text.startsWith(ordered.join(" + ")), line.text);
      assert.equal(line.outcome, outcome, given.join(" "));
      assert.ok(outcomeOfStatus[reference.status].includes(line.outcome), line.outcome);
    }
    assert.match(expected, /\nWrong sum in chip file bad_(HI|LO)\.BIN\.\n/);
    assert.match(expected,
      /\nError: The chips do not make an image .* given in reverse\b[^\n]*\n$/);

    // The bad pair again, repaired when asked: the chips as quorvex-cli --chips --repair leaves
    // them.
    await drop(page, ["bad_HI.BIN", "bad_LO.BIN"].map((name) => path.join(chipFolder, name)));
    expected += cliIn(chipFolder, ["--check", "--chips", "bad_HI.BIN", "bad_LO.BIN"]).output;
    await command(page, () => page.click("#outcome-list .repair-chips"));
    expected += cliIn(chipFolder, ["--chips", "--repair", "bad_HI.BIN", "bad_LO.BIN"]).output;
    assert.equal(await logText(page), expected);
    assert.deepEqual((await outcomeLines(page)).map((line) => line.outcome), ["repaired"]);
    const files = await downloaded(2, () => page.click("#download-repaired-chips"));
    for (const file of files) {
      assert.ok(file.bytes.equals(fs.readFileSync(path.join(chipFolder, file.name))), file.name);
    }
    const before = { "bad_HI.BIN": badHi, "bad_LO.BIN": badLo };
    assert.ok(files.some((file) => !file.bytes.equals(before[file.name])),
      "a repair changes a chip");
  });

// The identity that the page shows, as the lines of quorvex-cli --info.
const shownInfo = (page) => page.$$eval("#image-info-list > div", (rows) => rows.map((row) =>
  `${row.className === "sub" ? "  " : ""}${row.querySelector("dt").textContent}: ` +
  row.querySelector("dd").textContent));
const infoLines = (output) => output.split("\n").filter((line) => line.includes(": "));

test("the image's identity is shown as quorvex-cli --info shows it, for a chip set too",
  async () => {
    const page = await openPage();
    const folder = fs.mkdtempSync(path.join(scratch, "identity-"));
    // A TOS 2.06 header with a build date, Germany and PAL, its sums repaired by quorvex-cli.
    const image = fs.readFileSync(path.join(imageFolder, "tos206-ok.img"));
    Buffer.from([0x00, 0xe0, 0x00, 0x00]).copy(image, 0x08);
    Buffer.from([0x11, 0x14, 0x19, 0x91, 0x00, 0x03]).copy(image, 0x18);
    fs.writeFileSync(path.join(folder, "known.img"), image);
    assert.equal(cliIn(folder, ["known.img"]).status, 0);
    assert.equal(cliIn(folder, ["--split", "known.img"]).status, 0);
    const info = infoLines(cliIn(folder, ["--info", "known.img"]).output);
    for (const line of ["Byte order: normal", "TOS version: 2.06", "Build date: 1991-11-14",
      "Country: Germany (de, 1)", "Video standard: PAL", "Sums: 2 lanes"]) {
      assert.ok(info.includes(line), `--info shows ${line}`);
    }

    await choose(page, path.relative(imageFolder, path.join(folder, "known.img")));
    assert.deepEqual(await shownInfo(page), info);
    // For a chip set, the image they make, under the chips' names.
    await drop(page, ["known_lo.bin", "known_hi.bin"].map((name) => path.join(folder, name)));
    assert.deepEqual(await shownInfo(page),
      ["File: known_hi.bin + known_lo.bin", ...info.filter((line) => !line.startsWith("File:"))]);
    await page.$eval("#log", (log) => {
      log.scrollTop = log.scrollHeight;
    });
    await page.screenshot({ path: path.join(outputFolder, "chip-set.png"), fullPage: true });
    // Nothing stale: a file that is not read has no identity to show.
    await command(page, () => page.click("#test-crc"));
    assert.equal(await page.$eval("#image-info", (box) => box.hidden), true);
  });

test("an image dropped with the chips read back is verified against them, as --verify does",
  async () => {
    const page = await openPage();
    const folder = fs.mkdtempSync(path.join(scratch, "verify-"));
    const image = fs.readFileSync(path.join(imageFolder, "tos306-ok.img"));
    fs.writeFileSync(path.join(folder, "tos306.img"), image);
    const chips = lanes(image, 4);
    // Chip 2 came back with its data line D3 stuck at 0.
    chips[2] = Buffer.from(chips[2].map((byte) => byte & ~0x08));
    const names = chips.map((chip, k) => {
      fs.writeFileSync(path.join(folder, `read_${k}.bin`), chip);
      return `read_${k}.bin`;
    });
    const before = await logText(page);
    // Dropped in any order: the image and its chips are told apart by their sizes and names.
    await drop(page, [names[3], "tos306.img", names[1], names[0], names[2]]
      .map((name) => path.join(folder, name)));
    const reference = cliIn(folder, ["--verify", "tos306.img", ...names]);
    assert.equal(reference.status, 1);
    assert.equal(await logText(page), before + reference.output);
    const [line, ...others] = await outcomeLines(page);
    assert.equal(others.length, 0);
    assert.equal(line.outcome, "differs");
    assert.match(line.text, /^tos306\.img and its 4 chips: chip 2 \(read_2\.bin\) differs: data line D3 stuck at 0: all [\d,]+ differing bytes have bit 3 clear/);
    assert.ok(!line.text.includes("read_0.bin"), line.text);
    assert.ok((await shownInfo(page)).includes("TOS version: 3.06"));
    // The newest lines are in view.
    assert.ok(await page.$eval("#log", (log) =>
      log.scrollTop + log.clientHeight >= log.scrollHeight - 1));
    await page.screenshot({ path: path.join(outputFolder, "verify.png"), fullPage: true });

    // Refused, the outcome says why, and no identity contradicts it.
    await drop(page, [names[1], names[0], names[2], names[3]].map((name) => path.join(folder, name))
      .slice(0, 2));
    const [refused] = await outcomeLines(page);
    assert.equal(refused.outcome, "refused");
    assert.ok(!refused.text.includes("the log says why"), refused.text);
    assert.match(refused.text, /could not be checked: The chips do not make an image/);
    assert.equal(await page.$eval("#image-info", (box) => box.hidden), true);
 
    // One chip alone is refused as an image, and the outcome says what to do with it.
    await drop(page, [path.join(folder, names[0])]);
    const [chip] = await outcomeLines(page);
    assert.equal(chip.outcome, "refused");
    assert.match(chip.text, /Unsupported file size\..* This file has the size of one chip/);
  });

test("chips burnt for a larger EPROM verify and check as the chip they repeat, as the command line does",
  async () => {
    const page = await openPage();
    const folder = fs.mkdtempSync(path.join(scratch, "eprom-"));
    fs.copyFileSync(path.join(imageFolder, "tos206-ok.img"), path.join(folder, "tos206.img"));
    assert.equal(cliIn(folder, ["--split", "--chip-size", "27C020", "tos206.img"]).status, 0);
    const chips = ["tos206_hi.bin", "tos206_lo.bin"];
    const before = await logText(page);
    await drop(page, [chips[1], "tos206.img", chips[0]].map((name) => path.join(folder, name)));
    const verify = cliIn(folder, ["--verify", "tos206.img", ...chips]);
    assert.equal(verify.status, 0);
    assert.equal(await logText(page), before + verify.output);
    const [verified] = await outcomeLines(page);
    assert.equal(verified.outcome, "correct");
    assert.match(verified.text,
      /chip LO \(tos206_lo\.bin\): burnt for a 27C020: the 128 KB chip twice\.$/);

    const beforeSet = await logText(page);
    await drop(page, chips.map((name) => path.join(folder, name)));
    const set = cliIn(folder, ["--chips", ...chips]);
    assert.equal(set.status, 0);
    assert.equal(await logText(page), beforeSet + set.output);
    assert.equal((await outcomeLines(page))[0].outcome, "correct");
  });

// Names only hint: chips and read-backs named as no chip is, each of an image's size (burnt for
// a larger EPROM), are taken in the order given, as --chips and --verify take them, and a line
// says so; two images stay two images.
test("chips and read-backs whose names tell no chip are taken by their order and sizes",
  async () => {
    const page = await openPage();
    const folder = fs.mkdtempSync(path.join(scratch, "unnamed-"));
    fs.copyFileSync(path.join(imageFolder, "tos206-ok.img"), path.join(folder, "tos206.img"));
    assert.equal(cliIn(folder, ["--split", "--chip-size", "27C020", "tos206.img"]).status, 0);
    fs.renameSync(path.join(folder, "tos206_hi.bin"), path.join(folder, "first.bin"));
    fs.renameSync(path.join(folder, "tos206_lo.bin"), path.join(folder, "second.bin"));
    const chips = ["first.bin", "second.bin"];

    const beforeSet = await rawLogText(page);
    await drop(page, chips.map((name) => path.join(folder, name)));
    const set = cliIn(folder, ["--chips", ...chips]);
    assert.equal(set.status, 0);
    assert.equal(await rawLogText(page), `${beforeSet}\nTaken as the chips of one image, in the ` +
      `order given (their names tell no chip): first.bin as HI, second.bin as LO.\n${set.output}`);
    assert.equal((await outcomeLines(page))[0].outcome, "correct");

    const beforeVerify = await rawLogText(page);
    await drop(page, ["tos206.img", ...chips].map((name) => path.join(folder, name)));
    const verify = cliIn(folder, ["--verify", "tos206.img", ...chips]);
    assert.equal(verify.status, 0);
    assert.equal(await rawLogText(page), `${beforeVerify}\nTaken as the chips read back from ` +
      "tos206.img, in the order given (their names tell no chip): first.bin as HI, second.bin " +
      `as LO.\n${verify.output}`);
    const [verified] = await outcomeLines(page);
    assert.equal(verified.outcome, "correct");
    assert.match(verified.text, /^tos206\.img and its 2 chips: every chip read back is identical/);

    // Given the other way round they are still taken so, and the check says they are reversed.
    await drop(page, [...chips].reverse().map((name) => path.join(folder, name)));
    const [reversed] = await outcomeLines(page);
    assert.equal(reversed.outcome, "refused");
    assert.match(await rawLogText(page), /second\.bin as HI, first\.bin as LO\.\n/);
  });

test("six chips of a 192 KB TOS 1.0x ROM are taken as the image they make", async () => {
  const page = await openPage();
  const folder = fs.mkdtempSync(path.join(scratch, "six-"));
  fs.writeFileSync(path.join(folder, "t104.img"),
    fs.readFileSync(path.join(imageFolder, "tos104.img")).subarray(0, 196608));
  assert.equal(cliIn(folder, ["--split", "t104.img"]).status, 0);
  const chips = ["hi0", "lo0", "hi1", "lo1", "hi2", "lo2"].map((part) => `t104_${part}.bin`);
  await drop(page, [3, 0, 5, 1, 4, 2].map((k) => path.join(folder, chips[k])));
  // The lines of quorvex-cli --join for what they make, under the chips' names.
  const joined = cliIn(folder, ["--join", "out.img", ...chips]);
  assert.equal(joined.status, 0, joined.output);
  const expected = joined.output.replace(/^6 chips joined into out\.img\.\n/m, "")
    .replace("File name: out.img", `File name: ${chips.join(" + ")}`);
  assert.match(expected, /carries no control sum/);
  assert.equal(await logText(page), `${greeting}\n${expected}`);
  const [unsummed] = await outcomeLines(page);
  assert.equal(unsummed.outcome, "unsummed");
  assert.match(unsummed.text, /\.bin: TOS 1\.x carries no control sum\.$/);
  assert.deepEqual((await shownInfo(page)).slice(1),
    infoLines(cliIn(folder, ["--info", "t104.img"]).output).slice(1));

  // The image itself is refused with what the engine found, in the command line's words up to
  // where each face names its own next step.
  await drop(page, [path.join(folder, "t104.img")]);
  const [refused] = await outcomeLines(page);
  assert.equal(refused.outcome, "refused");
  const step = cliIn(folder, ["t104.img"]).errors.split("\n")[1];
  assert.match(step, /^quorvex-cli: t104\.img: TOS 1\.x carries no control sum\. --info/);
  assert.ok(refused.text.includes(" TOS 1.x carries no control sum. Its chip files"),
    refused.text);
  assert.ok(!refused.text.includes("This is not a TOS image"), refused.text);
});

// axe-core's serious and critical findings on the page as it stands.
async function accessibilityProblems(page) {
  const source = fs.readFileSync(
    path.join(root, "web", "node_modules", "axe-core", "axe.min.js"), "utf8");
  await page.evaluate(source);
  const results = await page.evaluate(() => axe.run(document));
  return results.violations
    .filter((violation) => ["serious", "critical"].includes(violation.impact))
    .map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target).join(" ")}`);
}

test("axe-core finds no serious problem, light or dark, before and after checks", async () => {
  for (const scheme of ["light", "dark"]) {
    const page = await openPage();
    if (!await useColorScheme(page, scheme)) {
      continue;
    }
    assert.deepEqual(await accessibilityProblems(page), [], `${scheme}, before a check`);
    await drop(page, ["tos404.img", "tos404-ok.img", "tos206-ok.img", "emutos.img"]
      .map((name) => path.join(imageFolder, name)));
    await page.$eval("#lanes", (select) => {
      select.value = "2";
      select.dispatchEvent(new Event("change"));
    });
    assert.deepEqual(await accessibilityProblems(page), [], `${scheme}, after checks`);
  }
});

// Runs last: it judges every request that the pages of all the tests above made.
test("the page asks for nothing outside its own folder", async () => {
  const page = await openPage();
  // The watch must see what a worker asks for, too: a request to a port that the browser refuses
  // to connect to, so that it goes nowhere. WebDriver BiDi tells no worker's requests, so in
  // Firefox the page itself asks.
  // Firefox makes no request at all to port 9, which it blocks.
  const control = `http://127.0.0.1:${firefox ? 47 : 9}/control`;
  await page.evaluate((url, inPage) => new Promise((resolve) => {
    if (inPage) {
      fetch(url).catch(() => resolve("refused"));
      return;
    }
    const source = `fetch(${JSON.stringify(url)}).catch(() => postMessage("refused"));`;
    const worker = new Worker(URL.createObjectURL(new Blob([source])));
    worker.onmessage = ({ data }) => resolve(data);
  }), control, firefox);
  await until(() => requests.some((request) => request.url === control), "the control request");
  const outside = requests.filter((request) => !request.inside).map((request) => request.url);
  assert.deepEqual(outside, [control]);
  // The engine is the worker's to load, and only Chromium tells a worker's requests.
  assert.ok(firefox || requests.some((request) => request.url.endsWith("/engine.js")));
});
