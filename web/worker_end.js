// The worker's message loop: one reply for each command, carrying the command's id. The page
// starts several of these workers, each with a module of its own, and hands each a share of
// the files given together; it puts the replies back in the files' order itself.
  const ready = QuorvexEngine();

  // The bytes of one file as the page hands it on: none when the plan does not read it, or why
  // it cannot be read (a folder, or one that the browser fails to read). The worker reads the
  // files itself, so that the page's thread only hands them on.
  async function readFile({ file, folder }) {
    if (folder) {
      return { failure: "Is a directory" };
    }
    if (!file) {
      return { bytes: new Uint8Array(0) };
    }
    try {
      return { bytes: new Uint8Array(await file.arrayBuffer()) };
    } catch (error) {
      return { failure: error.message };
    }
  }

  // One task of the page's plan on the files as read: an image, a chip set checked as the
  // image it makes, or an image verified against its chips; a file that could not be read
  // gets the guard's "Error: " line instead.
  function checkTask(engine, task, contents) {
    const unreadable = contents.findIndex((content) => content.failure !== undefined);
    if (unreadable >= 0) {
      return engine.unreadableFile(task.names[unreadable], contents[unreadable].failure);
    }
    const bytes = contents.map((content) => content.bytes);
    if (task.verify) {
      return engine.verifyChipSet(task.names, bytes, task.taken);
    }
    if (task.names.length > 1) {
      return engine.checkChipSet(task.names, task.sizes, bytes, task.repair, task.taken);
    }
    return engine.checkImage(task.names[0], task.sizes[0], bytes[0], task.checkOnly,
      task.describe);
  }

  // Every file of the tasks is asked for at once; each task is checked as soon as its own
  // files are in, in the tasks' order.
  async function checkTasks(engine, { tasks }) {
    const reads = tasks.map((task) => Promise.all(task.files.map(readFile)));
    const results = [];
    for (const [k, task] of tasks.entries()) {
      const contents = await reads[k];
      const started = performance.now();
      const result = checkTask(engine, task, contents);
      result.milliseconds = performance.now() - started;
      results.push(result);
    }
    return { results };
  }

  const commands = {
    start: (engine) => ({ text: engine.initialPanelText() }),
    plan: (engine, { names, sizes, heads }) =>
      ({ tasks: engine.planChecks(names, sizes, heads) }),
    checkTasks,
    fill: (engine, { bytes, size }) => ({ bytes: engine.filledChip(new Uint8Array(bytes), size) }),
    chipFiles: (engine, { name, bytes, lanes }) =>
      ({ chips: engine.chipFiles(name, new Uint8Array(bytes), lanes) }),
    selfTest: (engine) => engine.selfTest(),
    // The text goes to the engine as UTF-8 from TextEncoder, which makes an unpaired
    // surrogate U+FFFD and keeps the character after it.
    logFile: (engine, { text }) => ({ bytes: engine.logFileBytes(new TextEncoder().encode(text)) }),
  };

  // The bytes that a reply hands back go to the page without a copy.
  function transferred(reply) {
    const arrays = [];
    for (const result of reply.results ?? [reply]) {
      const chips = [...(result.splits ?? []).flatMap((split) => split.chips),
        ...(result.chips ?? [])];
      arrays.push(result.image, result.bytes, ...chips.map((chip) => chip.bytes));
    }
    return arrays.filter(Boolean).map((array) => array.buffer);
  }

  self.onmessage = async ({ data: request }) => {
    const engine = await ready;
    const reply = await commands[request.command](engine, request);
    reply.id = request.id;
    self.postMessage(reply, transferred(reply));
  };
}
