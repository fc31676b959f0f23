// The page: the window's three commands over the engine in a worker, the log panel, the
// downloads and the drop zone. Every text of the log comes from the engine.
"use strict";

(() => {
  const byId = (id) => document.getElementById(id);
  const log = byId("log");
  const imageFile = byId("image-file");
  const checkOnly = byId("check-only");
  const outcome = byId("outcome");
  const outcomeText = byId("outcome-text");
  const downloadImage = byId("download-image");
  const downloadChips = byId("download-chips");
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
    outcomeText.textContent = "The checking engine could not start in this browser.";
    outcome.dataset.outcome = "error";
    outcome.hidden = false;
  };

  function ask(command, fields = {}, transfer = []) {
    return new Promise((resolve) => {
      const id = nextId++;
      replies.set(id, resolve);
      worker.postMessage({ id, command, ...fields }, transfer);
    });
  }

  // Commands run one after the other, as in the window. The panel is read-only while one
  // runs, so the end of its text, which decides how the new lines join it, stays as sent.
  let queue = Promise.resolve();
  let finished = 0;
  function run(task) {
    const next = queue.then(async () => {
      log.readOnly = true;
      document.body.setAttribute("aria-busy", "true");
      try {
        return await task();
      } finally {
        log.readOnly = false;
        document.body.removeAttribute("aria-busy");
        // How many commands are done, for whoever waits for one (the page's test).
        finished += 1;
        document.body.dataset.finished = String(finished);
      }
    });
    queue = next.catch(() => {});
    return next;
  }

  async function logged(command, fields, transfer) {
    const reply = await ask(command, { ...fields, last: log.value.slice(-1) }, transfer);
    log.value += reply.insertion;
    log.scrollTop = log.scrollHeight;
    return reply;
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

  let repaired = null;
  let chips = [];

  function showOutcome(name, reply) {
    repaired = reply.outcome === "repaired" ? { name, image: reply.image } : null;
    chips = reply.chips ?? [];
    downloadImage.hidden = repaired === null;
    downloadChips.hidden = chips.length === 0;
    downloadChips.textContent = `Download the ${chips.length} chip files`;
    const texts = {
      correct: `${name}: every control sum is correct.`,
      repaired: `${name}: the control sums were repaired in this page's copy. The file on your ` +
        "disk is unchanged until you download the repaired image and keep it.",
      wrong: `${name}: a control sum is wrong. Nothing was changed; turn off "Check only" ` +
        "to repair it.",
      error: `${name} could not be checked; the log says why.`,
    };
    const chipNames = chips.map((chip) => chip.name).join(", ");
    outcomeText.textContent =
      texts[reply.outcome] +
      (chips.length ? ` Its chip files are ready: ${chipNames}. The browser may ask once ` +
        "whether this page may download several files." : "");
    outcome.dataset.outcome = reply.outcome;
    outcome.dataset.milliseconds = reply.milliseconds.toFixed(1);
    outcome.dataset.roundTripMilliseconds = reply.roundTrip.toFixed(1);
    outcome.hidden = false;
  }

  function checkImage(file) {
    return run(async () => {
      const bytes = await file.arrayBuffer();
      const sent = performance.now();
      const reply = await logged(
        "check", { name: file.name, bytes, checkOnly: checkOnly.checked }, [bytes]);
      reply.roundTrip = performance.now() - sent;
      showOutcome(file.name, reply);
    });
  }

  byId("check-fix").addEventListener("click", () => imageFile.click());
  imageFile.addEventListener("change", () => {
    const [file] = imageFile.files;
    // Cleared, so that choosing the same file again is a change too.
    imageFile.value = "";
    if (file) {
      checkImage(file);
    }
  });

  byId("test-crc").addEventListener("click", () => run(() => logged("selfTest")));

  byId("save-log").addEventListener("click", () =>
    run(async () => {
      const { bytes } = await ask("logFile", { text: log.value });
      saveAs("log.txt", bytes, "text/plain");
    }));

  downloadImage.addEventListener("click", () => {
    if (repaired) {
      saveAs(repaired.name, repaired.image);
    }
  });

  downloadChips.addEventListener("click", () => {
    for (const chip of chips) {
      saveAs(chip.name, chip.bytes);
    }
  });

  // The whole page takes a dropped image; the overlay shows while files are dragged over it.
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
    const [file] = event.dataTransfer.files;
    if (file) {
      checkImage(file);
    }
  });

  run(async () => {
    const { text } = await ask("start");
    log.value = text;
    document.documentElement.dataset.ready = "true";
  });
})();
