  // The worker's message loop: one reply for each command, carrying the command's id.
  const ready = QuorvexEngine();

  const commands = {
    start: (engine) => ({ text: engine.initialPanelText() }),
    check: (engine, { name, bytes, checkOnly }) =>
      engine.checkImage(name, new Uint8Array(bytes), checkOnly),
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
    const arrays = [reply.image, reply.bytes, ...(reply.chips ?? []).map((chip) => chip.bytes)];
    const transfer = arrays.filter(Boolean).map((array) => array.buffer);
    self.postMessage(reply, transfer);
  };
}
