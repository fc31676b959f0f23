// The page: the window's three commands over the engine in workers, the log panel, the
// outcome of each check with its downloads, and the drop zone. Every text of the log comes
// from the engine.
"use strict";

(() => {
  const byId = (id) => document.getElementById(id);
  const log = byId("log");
  const imageFile = byId("image-file");
  const checkFix = byId("check-fix");
  const checkOnly = byId("check-only");
  const working = byId("working");
  const outcome = byId("outcome");
  const outcomeList = byId("outcome-list");
  const resultTemplate = byId("result-template");
  const imageInfo = byId("image-info");
  const imageInfoList = byId("image-info-list");
  const dropOverlay = byId("drop-overlay");

  // engine.js holds the worker as a function; its text becomes each worker's script. Files given
  // together are shared among a few workers, each with an engine of its own.
  const workerSource = `(${quorvexEngineWorker})();`;
  const workerUrl = URL.createObjectURL(new Blob([workerSource], { type: "text/javascript" }));
  const workerCount = Math.max(1, Math.min(navigator.hardwareConcurrency || 1, 4));
  const replies = new Map();
  let nextId = 1;
  let engineFailed = false;
  const workers = Array.from({ length: workerCount }, () => {
    const worker = new Worker(workerUrl);
    worker.onmessage = ({ data }) => {
      replies.get(data.id)(data);
      replies.delete(data.id);
    };
    // A browser without WebAssembly, or one that refuses the worker, gets told instead of a
    // page that silently does nothing.
    worker.onerror = () => {
      if (!engineFailed) {
        engineFailed = true;
        clearOutcome();
        addResult({
          outcome: "refused",
          text: "The checking engine could not start in this browser.",
        });
      }
    };
    worker.onTheirWay = 0;
    return worker;
  });

  function ask(command, fields = {}, transfer = [], worker = workers[0]) {
    return new Promise((resolve) => {
      const id = nextId++;
      replies.set(id, resolve);
      worker.postMessage({ id, command, ...fields }, transfer);
    });
  }

  // The tasks of files given together go to the workers in batches, each to the worker with
  // the fewest on their way, and no worker has more than two: it reads the next batch's files
  // while it checks one.
  const batchesOnTheirWay = 2;
  const waitingBatches = [];
  function handOnBatches() {
    while (waitingBatches.length) {
      const worker = workers.reduce((a, b) => (b.onTheirWay < a.onTheirWay ? b : a));
      if (worker.onTheirWay >= batchesOnTheirWay) {
        return;
      }
      const { tasks, resolve } = waitingBatches.shift();
      worker.onTheirWay += 1;
      showWorking(`Checking ${tasks[0].names.join(" + ")}\u2026`);
      ask("checkTasks", { tasks }, [], worker).then((reply) => {
        worker.onTheirWay -= 1;
        handOnBatches();
        resolve(reply.results);
      });
    }
  }

  function checkBatch(tasks) {
    return new Promise((resolve) => {
      waitingBatches.push({ tasks, resolve });
      handOnBatches();
    });
  }

  // The log's panel: the replies' lines are appended together at most every 200 ms, and the
  // text that the user edited becomes the log's own before a command adds to it.
  let logEnd = "";
  let pendingLog = "";
  let logFrame = 0;
  const logFlushMilliseconds = 200;
  log.label = byId("log-label").textContent.replace(/\s+/g, " ").trim();

  function takeEditedLog() {
    log.takeEdited();
    logEnd = log.lastCharacter;
  }

  function flushLog() {
    clearTimeout(logFrame);
    logFrame = 0;
    if (pendingLog) {
      log.appendText(pendingLog);
      pendingLog = "";
    }
  }

  function appendToLog(text) {
    if (!text) {
      return;
    }
    pendingLog += text;
    logEnd = text.slice(-1);
    logFrame ||= setTimeout(flushLog, logFlushMilliseconds);
  }

  // Commands run one after the other, as in the window. The panel is read-only while one
  // runs, so the end of its text, which decides how the new lines join it, stays as sent.
  let queue = Promise.resolve();
  let finished = 0;
  function run(task) {
    const next = queue.then(async () => {
      log.readOnly = true;
      takeEditedLog();
      document.body.setAttribute("aria-busy", "true");
      try {
        return await task();
      } finally {
        flushLog();
        log.readOnly = false;
        document.body.removeAttribute("aria-busy");
        working.hidden = true;
        // How many commands are done, for whoever waits for one (the page's test).
        finished += 1;
        document.body.dataset.finished = String(finished);
      }
    });
    queue = next.catch(() => {});
    return next;
  }

  // A reply's lines join the log as the engine's rule has them join its end: after a line break
  // (or an empty log), or after the text that the user left without one.
  function appendLines(reply) {
    appendToLog(logEnd === "" || logEnd === "\n" ? reply.insertion : reply.insertionAfterText);
  }

  function saveAs(name, bytes, type = "application/octet-stream") {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const link = document.createElement("a");
    link.href = url;
    link.download = name;
    link.hidden = true;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60_000);
  }

  // Nothing of an earlier command stays on screen once the next one starts.
  function clearOutcome() {
    outcome.hidden = true;
    outcomeList.replaceChildren();
    delete outcome.dataset.outcome;
    showInfo("");
  }

  // The identity of the last image read, as quorvex-cli --info shows it: one "Label: value"
  // line of the engine's each (the sums' own lines indented under theirs).
  function showInfo(text) {
    const lines = text.split("\n").filter((line) => line.includes(": "));
    imageInfoList.replaceChildren(...lines.map((line) => {
      const at = line.indexOf(": ");
      const row = document.createElement("div");
      row.className = line.startsWith(" ") ? "sub" : "";
      const label = document.createElement("dt");
      const value = document.createElement("dd");
      label.textContent = line.slice(0, at).trim();
      value.textContent = line.slice(at + 2);
      row.append(label, value);
      return row;
    }));
    imageInfo.hidden = lines.length === 0;
  }

  // The ids of the outcome's controls name those of the last check, whose line is the last.
  const latestIds = ["download-image", "download-chips", "download-repaired-chips", "lanes",
    "eprom"];
  function markLatest(result) {
    for (const id of latestIds) {
      byId(id)?.removeAttribute("id");
    }
    const repaired = result.dataset.outcome === "repaired";
    result.querySelector(".download-image").id = "download-image";
    result.querySelector(".download-chips").id =
      repaired ? "download-repaired-chips" : "download-chips";
    result.querySelector(".lanes").id = "lanes";
    result.querySelector(".eprom").id = "eprom";
  }

  const outcomeTexts = {
    correct: (title) => `${title}: every control sum is correct.`,
    repaired: (title) => `${title}: the control sums were repaired in this page's copy. The ` +
      "file on your disk is unchanged until you download the repaired image and keep it.",
    wrong: (title) => `${title}: a control sum is wrong. Nothing was changed; turn off ` +
      '"Check only" to repair it.',
    refused: (title, reply) => `${title} could not be checked: ${reply.reason}`,
    // What the engine found follows as its hint: there is no sum to check.
    unsummed: (title) => `${title}:`,
  };

  // The chips of a verify that were burnt for a larger EPROM, each with the engine's line.
  const burntChips = (reply) => reply.chips.filter((chip) => chip.burnt)
    .map((chip) => ` ${chip.label} (${chip.name}): ${chip.burnt}.`).join("");

  // A verify compares chips read back with their image; the engine's brief line says what is
  // wrong with an image whose chips are identical, and its lines name the image's own wrong sums
  // beside chips that differ.
  const verifyTexts = {
    correct: (title, reply) => `${title}: every chip read back is identical to the image.` +
      burntChips(reply),
    wrong: (title, reply) => `${title}: ${reply.brief}.${burntChips(reply)}`,
    differs: (title, reply) => `${title}: ${[...reply.imageSums, ...reply.chips
      .filter((chip) => !chip.identical)
      .map((chip) => `${chip.label} (${chip.name}) differs` +
        (chip.diagnosis ? `: ${chip.diagnosis}${chip.diagnosis.endsWith("?") ? "" : "."}`
          : ", with no single fault its bytes show."))].join(" ")}${burntChips(reply)}`,
  };

  // The page's next step after what the engine found (its reply's found), in the page's own
  // words; what was found the engine says itself (its hint, or its reason and its log).
  const nextSteps = {
    nosum: "Its chip files can still be made with quorvex-cli --split.",
    chip: "Drop the chip files together, or with the image they were burnt from to verify them.",
    readings: "quorvex-cli --as 256k or --as st-book says which it is.",
    everychip: "Drop the chips together with the image they were burnt from to compare each " +
      "chip with it.",
  };

  // A chip set is only checked unless its repair is asked for; a repair changes the page's
  // copies of the chips alone.
  const chipSetTexts = {
    repaired: (title) => `${title}: the control sums were repaired in this page's copies of ` +
      "the chips. The files on your disk are unchanged until you download the repaired chip " +
      "files and keep them.",
    wrong: (title) => `${title}: a control sum is wrong. Chip dumps are only checked; nothing ` +
      "was changed.",
  };

  function describeChips(chips, repaired) {
    const names = chips.map((chip) => chip.name).join(", ");
    return ` ${repaired ? "The repaired image's" : "Its"} chip files are ready: ${names}. ` +
      "The browser may ask once whether this page may download several files.";
  }

  // One line of the outcome list: what became of one check, with its downloads. An image
  // whose route has chips of its own offers them at once; one whose sum covers a region
  // offers them once a number of chips is chosen, as the command line wants --lanes for it.
  function makeResult(reply, title = reply.title) {
    const result = resultTemplate.content.firstElementChild.cloneNode(true);
    const text = result.querySelector(".result-text");
    const downloadImage = result.querySelector(".download-image");
    const downloadChips = result.querySelector(".download-chips");
    const laneChoice = result.querySelector(".lane-choice");
    const lanes = result.querySelector(".lanes");
    const epromChoice = result.querySelector(".eprom-choice");
    const eprom = result.querySelector(".eprom");
    const repaired = reply.outcome === "repaired";
    const splits = reply.splits ?? [];
    const repairChips = result.querySelector(".repair-chips");
    const texts = reply.verify ? { ...outcomeTexts, ...verifyTexts }
      : reply.chipSet ? { ...outcomeTexts, ...chipSetTexts } : outcomeTexts;
    const hint = [reply.hint, nextSteps[reply.found]].filter(Boolean).map((text) => ` ${text}`)
      .join("");
    const summary = (reply.text ?? texts[reply.outcome](title, reply)) + hint;
    result.dataset.outcome = reply.outcome;

    const chosenSplit = () =>
      splits.length === 1 ? splits[0] : splits.find((split) => String(split.lanes) === lanes.value);
    // A larger EPROM takes each chip repeated, as quorvex-cli --split --chip-size writes it.
    const eproms = () => chosenSplit()?.eproms ?? [];
    const chosenEprom = () => eproms().find((choice) => String(choice.size) === eprom.value);
    const showEproms = () => {
      const kept = eprom.value;
      eprom.replaceChildren(eprom.options[0], ...eproms().map((choice) => {
        const option = document.createElement("option");
        option.value = String(choice.size);
        option.textContent = choice.text;
        return option;
      }));
      eprom.value = [...eprom.options].some((option) => option.value === kept) ? kept : "0";
      epromChoice.hidden = eproms().length === 0 || reply.chipSet;
    };
    const showChips = () => {
      const chips = chosenSplit()?.chips ?? [];
      showEproms();
      downloadChips.hidden = chips.length === 0;
      downloadChips.textContent = reply.chipSet ? `Download the ${chips.length} repaired chip files`
        : `Download the ${repaired ? "repaired image's " : ""}${chips.length} chip files`;
      const filled = chosenEprom() ? ` Each fills an EPROM, ${chosenEprom().text}.` : "";
      text.textContent =
        summary + (chips.length && !reply.chipSet ? describeChips(chips, repaired) + filled : "");
    };

    downloadImage.hidden = !repaired || reply.chipSet;
    repairChips.hidden = !reply.repair;
    repairChips.addEventListener("click", () => reply.repair());
    downloadImage.addEventListener("click", () => saveAs(reply.name, reply.image));
    laneChoice.hidden = splits.length < 2;
    for (const split of splits) {
      const option = document.createElement("option");
      option.value = String(split.lanes);
      option.textContent = `${split.lanes} chips of ${split.chips[0].size / 1024} KB`;
      lanes.append(option);
    }
    lanes.addEventListener("change", showChips);
    eprom.addEventListener("change", showChips);
    // A checked image's chips are made when they are asked for; a chip set's come with it.
    downloadChips.addEventListener("click", async () => {
      const split = chosenSplit();
      if (!split) {
        return;
      }
      const size = chosenEprom()?.size;
      const made = split.chips.every((chip) => chip.bytes);
      for (const chip of made ? split.chips : await reply.chipFiles(split.lanes)) {
        const bytes = size ? (await ask("fill", { bytes: chip.bytes, size })).bytes : chip.bytes;
        saveAs(chip.name, bytes);
      }
    });
    showChips();
    return result;
  }

  // Shows Results, one line or several, after those shown already; Reply is the last one's.
  function showResults(results, reply) {
    outcomeList.append(results);
    markLatest(outcomeList.lastElementChild);
    outcome.dataset.outcome = reply.outcome;
    outcome.dataset.milliseconds = (reply.milliseconds ?? 0).toFixed(1);
    outcome.dataset.roundTripMilliseconds = (reply.roundTrip ?? 0).toFixed(1);
    outcome.hidden = false;
  }

  function addResult(reply) {
    showResults(makeResult(reply), reply);
  }

  // A read that takes a while shows what the page is doing; a quick one never flickers (the
  // status shows after a short delay, in the style sheet).
  function showWorking(text) {
    working.textContent = text;
    working.hidden = false;
  }

  // One task of the plan as a worker takes it: an image, or a chip set checked as the image
  // it makes, or an image verified against its chips. A file whose size no image has is not
  // handed on at all: the engine refuses its size from the size alone, as the command line
  // does. Describe asks for the identity of the image.
  function taskFor(entries, read,
    { repair = false, verify = false, describe = true, taken = "" } = {}) {
    return {
      names: entries.map(({ file }) => file.name),
      sizes: entries.map(({ file }) => file.size),
      files: entries.map(({ file, folder }) => ({ file: read && !folder ? file : null, folder })),
      verify,
      repair,
      checkOnly: checkOnly.checked,
      describe,
      taken,
    };
  }

  function finishTask(reply, entries, read, { names, verify, taken }, sent) {
    reply.roundTrip = performance.now() - sent;
    reply.name = names[0];
    reply.chipSet = entries.length > 1 && !verify;
    reply.verify = verify;
    // The chip files of an image checked alone, from the repaired copy or the file read again.
    reply.chipFiles = async (lanes) => {
      const bytes = reply.image ? reply.image.slice().buffer : await entries[0].file.arrayBuffer();
      const { chips } = await ask("chipFiles", { name: names[0], bytes, lanes }, [bytes]);
      return chips;
    };
    if (verify) {
      reply.title = `${reply.title} and its ${names.length - 1} chips`;
    }
    // A chip set with a wrong sum is repaired only when asked, from its outcome line.
    if (reply.chipSet && reply.outcome === "wrong") {
      reply.repair = () => run(async () => {
        clearOutcome();
        const task = taskFor(entries, read, { repair: true, taken });
        const sent = performance.now();
        const [repaired] = await checkBatch([task]);
        appendLines(repaired);
        addResult(finishTask(repaired, entries, read, task, sent));
        showInfo(repaired.info ?? "");
      });
    }
    return reply;
  }

  // The sizes of Files, a slice at a time: the browser asks the system for each dropped file's
  // size, and hundreds of them at once would hold up the page's frames.
  const sliceMilliseconds = 25;
  async function sizesOf(files) {
    const sizes = [];
    let sliceStarted = performance.now();
    for (const file of files) {
      if (performance.now() - sliceStarted > sliceMilliseconds) {
        await new Promise((resolve) => setTimeout(resolve));
        sliceStarted = performance.now();
      }
      sizes.push(file.size);
    }
    return sizes;
  }

  // The first two bytes of each of a few files given together, which tell whether it starts as
  // an image does: chips and read-backs are taken by their order and sizes, as the command line
  // takes them, whatever their names. Null for a file that cannot be read (a folder).
  const mostInASet = 7;
  function headsOf(entries) {
    if (entries.length < 2 || entries.length > mostInASet) {
      return Promise.resolve([]);
    }
    return Promise.all(entries.map(({ file }) => file.slice(0, 2).arrayBuffer()
      .then((bytes) => new Uint8Array(bytes), () => null)));
  }

  // Files chosen or dropped together are checked one by one in their order, each with its own
  // lines in the log and its own line in the outcome; a chip set's files are checked together.
  // The workers take the tasks a batch at a time; the replies join the log and the outcome in
  // the tasks' order, the outcome list is drawn once, when every task is done, and the identity
  // shown is that of the last.
  const tasksPerBatch = 8;
  function checkFiles(given) {
    return run(async () => {
      clearOutcome();
      const files = given.map(({ file }) => file);
      const names = files.map((file) => file.name);
      const sizes = await sizesOf(files);
      // Whether each is a folder, which the browser may have told meanwhile.
      const folders = await Promise.all(given.map(({ folder }) => folder));
      const entries = files.map((file, k) => ({ file, folder: folders[k] }));
      const heads = await headsOf(entries.filter(({ folder }) => !folder).length === entries.length
        ? entries : []);
      const { tasks } = await ask("plan", { names, sizes, heads });
      const planned = tasks.map(({ files: indices, read, verify, taken }, k) => {
        const taskEntries = indices.map((index) => entries[index]);
        const task = taskFor(taskEntries, read,
          { verify, describe: k === tasks.length - 1, taken });
        return { entries: taskEntries, read, task };
      });
      const sent = performance.now();
      const batches = [];
      for (let first = 0; first < planned.length; first += tasksPerBatch) {
        const batch = planned.slice(first, first + tasksPerBatch);
        batches.push(checkBatch(batch.map(({ task }) => task)));
      }
      const results = document.createDocumentFragment();
      let last = null;
      for (const [b, batch] of batches.entries()) {
        for (const [k, reply] of (await batch).entries()) {
          const { entries: taskEntries, read, task } = planned[b * tasksPerBatch + k];
          appendLines(reply);
          last = finishTask(reply, taskEntries, read, task, sent);
          results.append(makeResult(last));
        }
      }
      if (last) {
        showResults(results, last);
        showInfo(last.info ?? "");
      }
    });
  }

  checkFix.addEventListener("click", () => imageFile.click());
  imageFile.addEventListener("change", () => {
    const files = [...imageFile.files];
    // Cleared, so that choosing the same file again is a change too.
    imageFile.value = "";
    if (files.length) {
      checkFiles(files.map((file) => ({ file, folder: false })));
    }
  });

  // The command says what it will do.
  const showCommand = () => {
    checkFix.textContent = checkOnly.checked ? "Check" : "Check and fix CRC";
  };
  checkOnly.addEventListener("change", showCommand);
  showCommand();

  byId("test-crc").addEventListener("click", () =>
    run(async () => {
      clearOutcome();
      appendLines(await ask("selfTest"));
    }));

  byId("save-log").addEventListener("click", () =>
    run(async () => {
      const { bytes } = await ask("logFile", { text: log.value });
      saveAs("log.txt", bytes, "text/plain");
    }));

  // The whole page takes dropped files; the overlay shows while files are dragged over it.
  let dragDepth = 0;
  const carriesFiles = (event) => event.dataTransfer?.types.includes("Files");
  document.addEventListener("dragenter", (event) => {
    if (carriesFiles(event)) {
      dragDepth += 1;
      dropOverlay.hidden = false;
    }
  });
  document.addEventListener("dragleave", (event) => {
    if (carriesFiles(event) && --dragDepth <= 0) {
      dragDepth = 0;
      dropOverlay.hidden = true;
    }
  });
  document.addEventListener("dragover", (event) => {
    if (carriesFiles(event)) {
      event.preventDefault();
      event.dataTransfer.dropEffect = "copy";
    }
  });
  // A dropped folder comes as a file too; only the item tells what it is, and only in the drop
  // event: where the browser can say it later (getAsFileSystemHandle), as a promise, for the
  // page's thread would wait for the system on each file otherwise.
  const isFolder = (item) => item.getAsFileSystemHandle
    ? item.getAsFileSystemHandle().then((handle) => handle?.kind === "directory", () => false)
    : item.webkitGetAsEntry?.()?.isDirectory ?? false;

  document.addEventListener("drop", (event) => {
    if (!carriesFiles(event)) {
      return;
    }
    event.preventDefault();
    dragDepth = 0;
    dropOverlay.hidden = true;
    const items = [...event.dataTransfer.items].filter((item) => item.kind === "file");
    const entries = items.map((item) => ({ file: item.getAsFile(), folder: isFolder(item) }))
      .filter(({ file }) => file);
    if (entries.length) {
      checkFiles(entries);
    }
  });

  // The page is ready once every worker's engine is.
  run(async () => {
    const [{ text }] = await Promise.all(workers.map((worker) => ask("start", {}, [], worker)));
    log.value = text;
    logEnd = text.slice(-1);
    document.documentElement.dataset.ready = "true";
  });
})();
