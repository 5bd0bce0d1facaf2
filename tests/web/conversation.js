// A game process (build/kobi --headless or scripts/kobi-web --headless) spoken to one JSON line
// at a time, for the browser tests and the web benchmarks.
'use strict';
const { spawn } = require('child_process');
const readline = require('readline');

function converse(binary, args, env = {}) {
  const child = spawn(binary, args, { env: { ...process.env, ...env }, stdio: ['pipe', 'pipe', 'pipe'] });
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
    async end() {
      child.stdin.end();
      return exited;
    },
  };
}

module.exports = { converse };
