#!/usr/bin/env node
// The web build against the desktop, on the same machine in the same run: drawing the busiest
// run scene (bench/busy_run.jsonl) and whole frames of the sprite benchmark scene, in headless
// chromium (software WebGL) and with SDL's software renderer (bench_desktop_side), as ratios;
// and the time from opening the page to the main page, served from 127.0.0.1.
//
//   node bench/web_bench.js [--desktop build-bench/bench/bench_desktop_side] [--frames N] [--sprites N]
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { launchChromium } = require('../scripts/web/chromium');
const { serveFolder } = require('../scripts/web/serve');

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

async function openPage(chromium, url) {
  const page = await chromium.browser.newPage();
  page.on('pageerror', (e) => process.stderr.write(`page: ${e.message}\n`));
  await page.goto(url, { waitUntil: 'load' });
  return page;
}

async function main() {
  const root = path.join(__dirname, '..');
  const frames = Number(option('--frames', 60));
  const sprites = Number(option('--sprites', 1000));
  const desktopBin = option('--desktop', path.join(root, 'build-bench', 'bench', 'bench_desktop_side'));
  const webDir = path.resolve(process.env.KOBI_WEB_DIR || path.join(root, 'build-web'));
  const script = fs.readFileSync(path.join(__dirname, 'busy_run.jsonl'), 'utf8').split('\n').filter((l) => l.trim());

  const server = await serveFolder(webDir);
  const chromium = await launchChromium({ width: 1024, height: 768 });
  const web = {};
  try {
    let page = await openPage(chromium, `${server.url}index.html?automation=1`);
    await page.evaluate(() => window.kobiAutomation.ready);
    await page.evaluate(() => window.kobiAutomation.start(['--settings', '/kobi/bench.txt', '--seed', '7']));
    for (const line of script) await page.evaluate((l) => window.kobiAutomation.command(l), line);
    web.busy_draw_ms = await page.evaluate((n) => ccall('kobi_bench_draw', 'number', ['number'], [n]), frames);
    await page.close();

    page = await openPage(chromium, `${server.url}index.html?automation=1`);
    await page.evaluate(() => window.kobiAutomation.ready);
    web.sprites_ms = await page.evaluate((c, n) => ccall('kobi_bench_sprites', 'number', ['number', 'number'], [c, n]),
                                         sprites, frames);
    await page.close();

    // Played, as a visitor opens it: from navigation to the main page on screen.
    const times = [];
    for (let i = 0; i < 3; ++i) {
      page = await openPage(chromium, `${server.url}index.html`);
      await page.waitForFunction(() => window.kobiPage && window.kobiPage.mainPageAt !== null, { timeout: 60000 });
      // Both on the page's clock, which starts at the navigation.
      times.push(await page.evaluate(() => window.kobiPage.loadStarted + window.kobiPage.mainPageAt));
      await page.close();
    }
    web.main_page_ms = times.sort((a, b) => a - b)[1];
  } finally {
    await chromium.close();
    await server.close();
  }
  const desktop = JSON.parse(execFileSync(desktopBin, ['--frames', String(frames), '--sprites', String(sprites)],
                                          { env: { ...process.env, SDL_VIDEODRIVER: 'dummy' } }).toString());
  const r = (a, b) => (a / b).toFixed(2);
  console.log(`busiest run scene, drawing: web ${web.busy_draw_ms.toFixed(2)} ms, desktop ${desktop.busy_draw_ms.toFixed(2)} ms, web/desktop ${r(web.busy_draw_ms, desktop.busy_draw_ms)}`);
  console.log(`sprite scene (${sprites} sprites), frame: web ${web.sprites_ms.toFixed(2)} ms, desktop ${desktop.sprites_ms.toFixed(2)} ms, web/desktop ${r(web.sprites_ms, desktop.sprites_ms)}`);
  console.log(`page opened to main page (median of 3, cached files): ${Math.round(web.main_page_ms)} ms`);
}

main().catch((e) => {
  process.stderr.write(`web_bench: ${e.stack || e}\n`);
  process.exit(1);
});
