  // The worker's message loop: one reply for each command, carrying the command's id.
  const ready = QuorvexEngine();

  const commands = {
    start: (engine) => ({ text: engine.initialPanelText() }),
    plan: (engine, { names, sizes }) => ({ tasks: engine.planChecks(names, sizes) }),
    check: (engine, { name, size, bytes, checkOnly, describe }) =>
      engine.checkImage(name, size, new Uint8Array(bytes ?? 0), checkOnly, describe ?? true),
    checkChips: (engine, { names, sizes, bytes, repair }) =>
      engine.checkChipSet(names, sizes, bytes.map((chip) => new Uint8Array(chip ?? 0)), repair),
    verify: (engine, { names, bytes }) =>
      engine.verifyChipSet(names, bytes.map((file) => new Uint8Array(file))),
    fill: (engine, { bytes, size }) => ({ bytes: engine.filledChip(new Uint8Array(bytes), size) }),
    unreadable: (engine, { name, reason }) => engine.unreadableFile(name, reason),
    chipFiles: (engine, { name, bytes, lanes }) =>
      ({ chips: engine.chipFiles(name, new Uint8Array(bytes), lanes) }),
    selfTest: (engine) => ({ lines: engine.selfTestLines() }),
    // The text goes to the engine as UTF-8 from TextEncoder, which makes an unpaired
    // surrogate U+FFFD and keeps the character after it.
    logFile: (engine, { text }) => ({ bytes: engine.logFileBytes(new TextEncoder().encode(text)) }),
  };

  // The last character of the page's log as the replies leave it: the page sends it along
  // when it has no request on its way, and the lines of several requests on their way join
  // the log as each reply before them left it.
  let logEnd = "";
  self.onmessage = async ({ data: request }) => {
    const engine = await ready;
    const started = performance.now();
    const reply = commands[request.command](engine, request);
    reply.id = request.id;
    reply.milliseconds = performance.now() - started;
    if (typeof request.last === "string") {
      logEnd = request.last;
    }
    if (reply.lines) {
      reply.insertion = engine.panelInsertion(logEnd, reply.lines);
      logEnd = reply.insertion ? reply.insertion.slice(-1) : logEnd;
    }
    const chips = [...(reply.splits ?? []).flatMap((split) => split.chips), ...(reply.chips ?? [])];
    const arrays = [reply.image, reply.bytes, ...chips.map((chip) => chip.bytes)];
    const transfer = arrays.filter(Boolean).map((array) => array.buffer);
    self.postMessage(reply, transfer);
  };
}
