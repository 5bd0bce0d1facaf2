#!/usr/bin/env node
// A first visit through `kobi-scores --site` against the same visit through the build's own
// static server (serve.js), in turns in one run, on chromium's emulated 1.6 Mbit/s, 150 ms link:
// bytes as transferred before the main page and for the whole game, and the time to the main
// page, with the ratio kobi-scores / serve.js of each (medians over --reps visits).
//   node scripts/web/site-visit.js --scores build/server/kobi-scores [--web build-web] [--reps 3]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');
const { launchChromium } = require('./chromium');
const { serveFolder } = require('./serve');

const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
};
const root = path.resolve(__dirname, '..', '..');
const WEB = path.resolve(arg('--web', path.join(root, 'build-web')));
const SCORES = arg('--scores', '');
const REPS = Number(arg('--reps', 3));
const LINK = { down: 1.6e6 / 8, up: 0.75e6 / 8, latency: 150 };

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

// kobi-scores on a port of its own choosing (--port 0, read back from the line it prints when
// it listens) with a throwaway database, until close().
async function startScores() {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'kobi-site-visit-'));
  const child = spawn(SCORES, ['--data', data, '--port', '0', '--listen', '127.0.0.1', '--verifiers', '0', '--site', WEB],
    { stdio: ['ignore', 'ignore', 'pipe'] });
  const url = await new Promise((resolve, reject) => {
    let said = '';
    const timer = setTimeout(() => reject(new Error(`kobi-scores did not listen within 60 s: ${said}`)), 60000);
    child.stderr.on('data', (chunk) => {
      process.stderr.write(chunk);
      said += chunk;
      const m = /listening on (http:\/\/[^/\s]+\/)/.exec(said);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`kobi-scores ended (${code}): ${said}`));
    });
  });
  const close = () => new Promise((done) => {
    child.once('exit', () => {
      fs.rmSync(data, { recursive: true, force: true });
      done();
    });
    child.kill('SIGTERM');
  });
  return { url, close };
}

async function visit(url) {
  const c = await launchChromium({ width: 960, height: 540 });
  try {
    const page = (await c.browser.pages())[0];
    const cdp = await page.target().createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false, latency: LINK.latency, downloadThroughput: LINK.down, uploadThroughput: LINK.up,
    });
    await page.goto(`${url}index.html`, { waitUntil: 'load' });
    await page.waitForFunction(() => window.kobiPage && window.kobiPage.mainPageAt !== null, { timeout: 300000, polling: 20 });
    const mainAt = await page.evaluate(() => window.kobiPage.loadStarted + window.kobiPage.mainPageAt);
    await page.waitForFunction(() => !window.kobiData || window.kobiData.packs.every((p) => p.bytes), { timeout: 600000, polling: 100 });
    return await page.evaluate((mainAt) => {
      const entries = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
      const bytes = (list) => list.reduce((sum, e) => sum + (e.transferSize || 0), 0);
      return { main_page_ms: mainAt, bytes_before_main_page: bytes(entries.filter((e) => e.responseEnd <= mainAt)), bytes_total: bytes(entries) };
    }, mainAt);
  } finally {
    await c.close();
  }
}

async function main() {
  if (!SCORES) throw new Error('--scores names the kobi-scores binary');
  if (!fs.existsSync(path.join(WEB, 'index.html'))) throw new Error(`no web build in ${WEB}`);
  const own = await serveFolder(WEB);
  const scores = await startScores();
  const runs = { serve: [], scores: [] };
  try {
    for (let r = 0; r < REPS; ++r) {
      runs.serve.push(await visit(own.url));
      runs.scores.push(await visit(scores.url));
    }
  } finally {
    await own.close();
    await scores.close();
  }
  const mib = (b) => (b / 1048576).toFixed(2);
  console.log('== A first visit at 1.6 Mbit/s, 150 ms (medians) ==');
  for (const key of ['bytes_before_main_page', 'bytes_total', 'main_page_ms']) {
    const a = median(runs.serve.map((v) => v[key])), b = median(runs.scores.map((v) => v[key]));
    const shown = (x) => (key.startsWith('bytes') ? `${mib(x)} MiB` : `${Math.round(x)} ms`);
    console.log(`${key.padEnd(24)} serve.js ${shown(a).padStart(10)}   kobi-scores ${shown(b).padStart(10)}   ratio ${(b / a).toFixed(2)}`);
  }
}

main().catch((e) => {
  console.error(`site-visit.js: ${e.stack || e}`);
  process.exit(1);
});
