// engine.js: the engine and the worker's message loop inside one function. The page starts its
// worker from this function's own text, because a page opened from disk may load a script
// beside it but may not start a worker from a file.
function quorvexEngineWorker() {
