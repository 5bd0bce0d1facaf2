// A game process (build/kobi --headless or scripts/kobi-web --headless) spoken to one JSON line
// at a time, for the browser tests and the web benchmarks.
'use strict';
const { spawn } = require('child_process');
const readline = require('readline');

/// Every process started here that has not exited yet: a test whose assertion fails before it
/// ends its process still ends it through endAll(), so a failure fails and never hangs.
const alive = new Set();

/// Kills (SIGKILL) every process started here that still runs; call it from test.after or
/// test.afterEach. A killed kobi-web takes its chromium with it.
function endAll() {
  for (const child of alive) child.kill('SIGKILL');
  alive.clear();
}

function converse(binary, args, env = {}) {
  const child = spawn(binary, args, { env: { ...process.env, ...env }, stdio: ['pipe', 'pipe', 'pipe'] });
  alive.add(child);
  child.on('exit', () => alive.delete(child));
  const answers = [];
  const waiting = [];
  let stderr = '';
  child.stderr.on('data', (d) => (stderr += d));
  readline.createInterface({ input: child.stdout }).on('line', (l) => (waiting.length ? waiting.shift()(l) : answers.push(l)));
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  exited.then(() => waiting.splice(0).forEach((w) => w(null)));
  return {
    child,
    exited,
    stderr: () => stderr,
    /// One command (an object or a raw line); the parsed answer, or null when none came.
    ask(cmd) {
      child.stdin.write(`${typeof cmd === 'string' ? cmd : JSON.stringify(cmd)}\n`);
      return new Promise((resolve) => (answers.length ? resolve(answers.shift()) : waiting.push(resolve))).then((l) =>
        l === null ? null : JSON.parse(l),
      );
    },
    /// Ends the input and waits for the exit, at most `ms`; then the process is killed.
    async end(ms = 120000) {
      child.stdin.end();
      let timer;
      const late = new Promise((resolve) => (timer = setTimeout(resolve, ms)));
      await Promise.race([exited, late]);
      clearTimeout(timer);
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
      return exited;
    },
  };
}

module.exports = { converse, endAll };
