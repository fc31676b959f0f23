  // The worker's message loop: one reply for each command, carrying the command's id.
  const CheckFolder = "/check";
  const ready = QuorvexEngine().then((engine) => {
    engine.FS.mkdir(CheckFolder);
    return engine;
  });

  // The check runs on a copy of the file in the engine's own file system; a repair rewrites
  // that copy, whose bytes then go back to the page. A name the file system refuses leaves no
  // copy, and the check's open reports that as the window would.
  function check(engine, { name, bytes, checkOnly }) {
    const path = `${CheckFolder}/${name}`;
    try {
      engine.FS.writeFile(path, new Uint8Array(bytes));
    } catch (refused) {}
    const result = engine.checkImageFile(path, checkOnly);
    if (result.outcome === "repaired") {
      result.image = engine.FS.readFile(path);
    }
    try {
      engine.FS.unlink(path);
    } catch (absent) {}
    return result;
  }

  const commands = {
    start: (engine) => ({ text: engine.initialPanelText() }),
    check: (engine, request) => check(engine, request),
    selfTest: (engine) => ({ lines: engine.selfTestLines() }),
    logFile: (engine, { text }) => ({ bytes: engine.logFileBytes(text) }),
  };

  self.onmessage = async ({ data: request }) => {
    const engine = await ready;
    const started = performance.now();
    const reply = commands[request.command](engine, request);
    reply.id = request.id;
    reply.milliseconds = performance.now() - started;
    if (reply.lines) {
      reply.insertion = engine.panelInsertion(request.last ?? "", reply.lines);
    }
    const transfer = [reply.image, reply.bytes].filter(Boolean).map((array) => array.buffer);
    self.postMessage(reply, transfer);
  };
}
