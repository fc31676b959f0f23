// The page: the window's three commands over the engine in a worker, the log panel, the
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

  // engine.js holds the worker as a function; its text becomes the worker's script.
  const workerSource = `(${quorvexEngineWorker})();`;
  const worker = new Worker(
    URL.createObjectURL(new Blob([workerSource], { type: "text/javascript" })),
  );
  const replies = new Map();
  let nextId = 1;
  worker.onmessage = ({ data }) => {
    replies.get(data.id)(data);
    replies.delete(data.id);
  };
  // A browser without WebAssembly, or one that refuses the worker, gets told instead of a page
  // that silently does nothing.
  worker.onerror = () => {
    clearOutcome();
    addResult({ outcome: "refused", text: "The checking engine could not start in this browser." });
  };

  function ask(command, fields = {}, transfer = []) {
    return new Promise((resolve) => {
      const id = nextId++;
      replies.set(id, resolve);
      worker.postMessage({ id, command, ...fields }, transfer);
    });
  }

  // The log's text is the text area's default value, its children: the replies' lines become
  // one more text node at the end, so that no line makes the script copy the whole log again,
  // as setting its value would for each line. What the user types makes the value
  // the area's own; before the next lines come, the typed text becomes the default value and a
  // reset of the area's form makes the value follow it again. The lines that come meanwhile are
  // appended together, and the log scrolls to its end then.
  const logForm = document.createElement("form");
  logForm.id = "log-form";
  logForm.hidden = true;
  document.body.append(logForm);
  log.setAttribute("form", logForm.id);
  let logEdited = false;
  let logEnd = "";
  let pendingLog = "";
  let logFrame = 0;
  let logFlushMilliseconds = 200;
  log.addEventListener("input", () => {
    logEdited = true;
  });

  function takeEditedLog() {
    if (logEdited || log.textLength !== log.defaultValue.length) {
      const text = log.value;
      log.textContent = text;
      logForm.reset();
      logEnd = text.slice(-1);
      logEdited = false;
    }
  }

  // A text area lays out its whole text again when it changes, so a flush costs more as the
  // log grows: the next one waits ten times as long as the last took, and the log never takes
  // more than a tenth of the page's time, however long it is.
  function flushLog() {
    clearTimeout(logFrame);
    logFrame = 0;
    if (pendingLog) {
      const started = performance.now();
      log.append(pendingLog);
      pendingLog = "";
      log.scrollTop = log.scrollHeight;
      logFlushMilliseconds = Math.max(200, 10 * (performance.now() - started));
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

  // The worker keeps the end of the log as its replies leave it, so that several requests can
  // be on their way at once; the page tells it the end whenever none is.
  let loggedOnTheirWay = 0;
  async function logged(command, fields, transfer) {
    const last = loggedOnTheirWay === 0 ? { last: logEnd } : {};
    loggedOnTheirWay += 1;
    try {
      const reply = await ask(command, { ...fields, ...last }, transfer);
      appendToLog(reply.insertion);
      return reply;
    } finally {
      loggedOnTheirWay -= 1;
    }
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
        saveAs(chip.name, size ? (await ask("fill", { bytes: chip.bytes, size })).bytes : chip.bytes);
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

  // The bytes of one file, null when the plan does not read it, or why it cannot be read: a
  // folder, or one that the browser fails to read.
  async function readFile({ file, folder }, read) {
    if (folder) {
      return { failure: "Is a directory" };
    }
    if (!read) {
      return { bytes: null };
    }
    try {
      return { bytes: await file.arrayBuffer() };
    } catch (error) {
      return { failure: error.message };
    }
  }

  // The reply of the engine for one task of the plan: an image, or a chip set checked as the
  // image it makes. A file whose size no image has is not read at all: the engine refuses its
  // size from the size alone, as the command line does. The files are read at once, and the
  // task is handed to the worker, bytes and all, once Turn says that the task before it has
  // been; Posted says the same of this one. Describe asks for the identity of the image.
  function checkTask(entries, read, { repair = false, verify = false, describe = true } = {},
    turn = Promise.resolve()) {
    const reads = Promise.all(entries.map((entry) => readFile(entry, read)));
    let posted;
    const whenPosted = new Promise((resolve) => {
      posted = resolve;
    });
    const reply = (async () => {
      try {
        const contents = await reads;
        await turn;
        const unreadable = entries.findIndex((entry, k) => contents[k].failure !== undefined);
        if (unreadable >= 0) {
          const failed = logged("unreadable",
            { name: entries[unreadable].file.name, reason: contents[unreadable].failure });
          posted();
          return await failed;
        }
        const bytes = contents.map((content) => content.bytes);
        const names = entries.map(({ file }) => file.name);
        const sizes = entries.map(({ file }) => file.size);
        showWorking(`Checking ${names.join(" + ")}\u2026`);
        const transfer = bytes.filter(Boolean);
        const sent = performance.now();
        const replied = verify
          ? logged("verify", { names, bytes }, transfer)
          : entries.length > 1
          ? logged("checkChips", { names, sizes, bytes, repair }, transfer)
          : logged("check", {
            name: names[0],
            size: sizes[0],
            bytes: bytes[0],
            checkOnly: checkOnly.checked,
            describe,
          }, transfer);
        posted();
        return finishTask(await replied, entries, read, { names, sent, verify });
      } finally {
        posted();
      }
    })();
    return { whenPosted, reply };
  }

  function finishTask(reply, entries, read, { names, sent, verify }) {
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
        const repaired = await checkTask(entries, read, { repair: true }).reply;
        addResult(repaired);
        showInfo(repaired.info ?? "");
      });
    }
    return reply;
  }

  // Files chosen or dropped together are checked one by one in their order, each with its own
  // lines in the log and its own line in the outcome; a chip set's files are checked together.
  // A few tasks are on their way at once, so that the next files are read while the worker
  // checks; the outcome list is drawn once, when every task is done, and the identity shown is
  // that of the last.
  const tasksOnTheirWay = 8;
  function checkFiles(entries) {
    return run(async () => {
      clearOutcome();
      const files = entries.map(({ file }) => file);
      const { tasks } = await ask("plan", {
        names: files.map((file) => file.name),
        sizes: files.map((file) => file.size),
      });
      const results = document.createDocumentFragment();
      const waiting = [];
      let turn = Promise.resolve();
      let last = null;
      const settle = async () => {
        last = await waiting.shift();
        results.append(makeResult(last));
      };
      for (const [k, task] of tasks.entries()) {
        if (waiting.length === tasksOnTheirWay) {
          await settle();
        }
        const started = checkTask(task.files.map((index) => entries[index]), task.read,
          { verify: task.verify, describe: k === tasks.length - 1 }, turn);
        turn = started.whenPosted;
        waiting.push(started.reply);
      }
      while (waiting.length) {
        await settle();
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
      await logged("selfTest");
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
  document.addEventListener("drop", (event) => {
    if (!carriesFiles(event)) {
      return;
    }
    event.preventDefault();
    dragDepth = 0;
    dropOverlay.hidden = true;
    // A dropped folder comes as a file too; only its entry tells what it is, and only now.
    const items = [...event.dataTransfer.items].filter((item) => item.kind === "file");
    const entries = items.map((item) => ({
      file: item.getAsFile(),
      folder: item.webkitGetAsEntry?.()?.isDirectory ?? false,
    })).filter(({ file }) => file);
    if (entries.length) {
      checkFiles(entries);
    }
  });

  run(async () => {
    const { text } = await ask("start");
    log.textContent = text;
    logEnd = text.slice(-1);
    document.documentElement.dataset.ready = "true";
  });
})();
