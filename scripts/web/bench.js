#!/usr/bin/env node
// Web benchmarks, reported as ratios against the desktop measured in the same run:
//  1. the busiest run scene: the same seed, settings and script of frames and touches played on
//     the desktop's software renderer (bench_run_scene) and in headless chromium (WebGL on
//     SwiftShader), then frames timed with and without drawing;
//  2. the engine's sprite benchmark: N spinning, moving sprites, desktop (bench_render) against
//     the browser (bench_sprites.html of the web build, when it was built);
//  3. the time from opening the page to the main page, data served from 127.0.0.1, on a first
//     visit and on a return visit (service worker and cache warm);
//  4. the first visit on a throttled link (chromium's network emulation: 10 Mbit/s with 70 ms
//     latency, and 1.6 Mbit/s with 150 ms): bytes before the main page, bytes of the whole game,
//     the time to the main page, to the first road's package and to the last package; and the first PLAY
//     tapped 2 s after the main page: the time to the story's first screen, and (the story
//     skipped) to the first run's screen with its shop and to its first road's package
//     (first_play.js);
//  5. a phone's frame rate: a busy run played at 844x390 CSS pixels at 3 device pixels per CSS
//     pixel on the page's own frame loop, against a bare WebGL clear of the same canvas in the
//     same run (blocks of each in turn), median and 99th percentile of the intervals between
//     drawn frames (a frame held back for a picture counts as the player's wait), and
//     the drawing density the page settled at; the last --warmup (300) of the 600 frames before
//     the timing are played by the page, with --load busy processes (0) beside it for at most 300 s;
//     --fixed-density keeps the canvas at the game's size, for a comparison.
//   node scripts/web/bench.js --desktop-bench DIR [--web DIR] [--reps N] [--only throttled,phone]
//                             [--load N] [--warmup FRAMES] [--fixed-density]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync, spawn } = require('child_process');
const { launchChromium } = require('./chromium');
const { serveFolder } = require('./serve');
const { buttonPlaces, firstPlay } = require('./first_play');

const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
};
const root = path.join(__dirname, '..', '..');
const WEB = path.resolve(arg('--web', process.env.KOBI_WEB_DIR || path.join(root, 'build-web')));
const DESKTOP = path.resolve(arg('--desktop-bench', path.join(root, 'build-bench', 'bench')));
const REPS = Number(arg('--reps', 5));
const SIZE = [1024, 768];
const median = (v) => {
  const s = [...v].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const fmt = (x, d = 2) => Number(x).toFixed(d);

// The run: a strong car, the shop closed by a tap on its cross, a finger held on the sky, and
// 10 s of play: a dozen enemies, bullets and blasts on screen (the busiest stretch of a seeded
// run before the car goes down).
const SETTINGS = [['car', 4], ['gun', 4]];
const CLOSE = [991.5, 735.5];  // the shop's close button at 1024x768
const SCRIPT = `f72 tap:${CLOSE[0]},${CLOSE[1]} f6 down:700,520 f600`;
const BLOCK = 30;  // frames per timed block

function settingsFile() {
  // The settings file both start from, made by the desktop game itself.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kobi-bench-web-'));
  const file = path.join(dir, 'settings.txt');
  const kobi = path.join(DESKTOP, '..', 'kobi');
  const lines = SETTINGS.map(([key, value]) => JSON.stringify({ cmd: 'set', key, value })).join('\n');
  execFileSync(kobi, ['--headless', '--settings', file], { input: `${lines}\n{"cmd":"step","seconds":0.1}\n` });
  return file;
}

function desktopRunScene(settings) {
  const copy = `${settings}.desktop`;
  fs.copyFileSync(settings, copy);
  const out = execFileSync(path.join(DESKTOP, 'bench_run_scene'), [
    '--settings', copy, '--seed', '7', '--start', 'GameScene', '--size', SIZE.join('x'),
    '--script', SCRIPT, '--frames', String(BLOCK), '--reps', String(REPS),
  ]);
  return JSON.parse(out.toString().trim().split('\n').pop());
}

/// The same script in the page: the game started as played (drawing, Web Audio) but stepped by
/// this tool, one call a block, with the GPU work waited for at the end of each block.
async function webRunScene(page, settings) {
  const data = fs.readFileSync(settings).toString('base64');
  return page.evaluate(
    async (data, script, size, block, reps) => {
      await window.kobiAutomation.ready;
      window.kobiAutomation.writeFile('/kobi/bench.txt', data);
      const args = ['--settings', '/kobi/bench.txt', '--seed', '7', '--start', 'GameScene'];
      const started = JSON.parse(ccall('kobi_start', 'string', ['string', 'number', 'number', 'number'], [JSON.stringify(args), 0, size[0], size[1]]));
      if (!started.ok) throw new Error(JSON.stringify(started));
      const frames = (n) => ccall('kobi_frames', 'number', ['number'], [n]);
      const touch = (phase, x, y) => ccall('kobi_touch', null, ['number', 'number', 'number'], [phase, x, y]);
      for (const w of script.split(' ')) {
        const [op, at] = w.split(':');
        const [x, y] = at ? at.split(',').map(Number) : [0, 0];
        if (!at && op[0] === 'f') frames(Number(op.slice(1)));
        else if (op === 'down') touch(0, x, y);
        else if (op === 'move') touch(1, x, y);
        else if (op === 'up') touch(2, x, y);
        else if (op === 'tap') {
          touch(0, x, y);
          touch(2, x, y);
        }
      }
      // Every picture asked for in its texture (the page decodes them while it waits).
      if (typeof kobiData !== 'undefined') while (kobiData.holding()) await kobiData.whenSettled();
      const gl = typeof GLctx !== 'undefined' ? GLctx : GL.currentContext.GLctx;
      const pixel = new Uint8Array(4);
      const sync = () => gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
      const oneDrawn = [], allDrawn = [];
      for (let r = 0; r < reps; ++r) {
        sync();
        let t0 = performance.now();
        frames(block);  // only the last frame of the block is drawn
        sync();
        oneDrawn.push(performance.now() - t0);
        t0 = performance.now();
        for (let i = 0; i < block; ++i) frames(1);
        sync();
        allDrawn.push(performance.now() - t0);
      }
      return { oneDrawn, allDrawn, screen: window.kobiPage.screen(), time: window.kobiPage.time() };
    },
    data, SCRIPT, SIZE, BLOCK, REPS,
  );
}

/// Milliseconds from the navigation to the main page, as the page itself measures it.
async function openToMainPage(page, url) {
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.kobiPage && window.kobiPage.mainPageAt !== null, { timeout: 120000, polling: 20 });
  return page.evaluate(() => window.kobiPage.loadStarted + window.kobiPage.mainPageAt);
}

async function spriteBench(server, chromium) {
  if (!fs.existsSync(path.join(WEB, 'bench_sprites.html'))) return null;
  const page = await chromium.browser.newPage();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  await page.goto(`${server.url}bench_sprites.html?reps=${REPS}&frames=20`, { waitUntil: 'load' });
  await page.waitForFunction(() => window.benchDone === true, { timeout: 600000, polling: 200 });
  await page.close();
  return lines.filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));
}

function desktopSprites() {
  const out = execFileSync(path.join(DESKTOP, 'bench_render'), ['--reps', String(REPS), '--frames', '20'], {
    env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' },
  }).toString();
  return out;
}

const LINKS = [
  { name: '10 Mbit/s, 70 ms', down: 10e6 / 8, up: 5e6 / 8, latency: 70 },
  { name: '1.6 Mbit/s, 150 ms', down: 1.6e6 / 8, up: 0.75e6 / 8, latency: 150 },
];

/// A first visit on an emulated link: what came before the main page, and the whole game.
async function throttledVisit(server, link) {
  const c = await launchChromium({ width: SIZE[0], height: SIZE[1] });
  try {
    const page = (await c.browser.pages())[0];
    const cdp = await page.target().createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false, latency: link.latency, downloadThroughput: link.down, uploadThroughput: link.up,
    });
    const mainAt = await openToMainPage(page, `${server.url}index.html`);
    // Every package in (an old build has one data file and no packages).
    await page.waitForFunction(() => !window.kobiData || window.kobiData.packs.every((p) => p.bytes), { timeout: 600000, polling: 100 });
    return await page.evaluate((mainAt) => {
      const entries = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
      const bytes = (list) => list.reduce((sum, e) => sum + (e.transferSize || 0), 0);
      const packs = window.kobiData ? window.kobiData.packs : [];
      const index = window.KOBI_PACKS ? window.KOBI_PACKS.packs : [];
      // The first road's package (an older build had one package for the whole run).
      const road = index.findIndex((p) => p.name === 'road');
      const run = road >= 0 ? road : index.findIndex((p) => p.name === 'run');
      return {
        main_page_ms: mainAt,
        bytes_before_main_page: bytes(entries.filter((e) => e.responseEnd <= mainAt)),
        bytes_total: bytes(entries),
        run_package_ms: run >= 0 ? packs[run].at : null,
        all_packages_ms: packs.length ? Math.max(...packs.map((p) => p.at)) : mainAt,
      };
    }, mainAt);
  } finally {
    await c.close();
  }
}

const PHONE = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };
const PHONE_BLOCK = 120;  // frames per timed block

const percentile = (v, q) => {
  const s = [...v].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(q * s.length))];
};

/// The busy run on a phone, played by the page's animation frames, against a bare clear.
async function phoneFrames(server, settings) {
  const c = await launchChromium({ width: PHONE.width, height: PHONE.height });
  try {
    const page = (await c.browser.pages())[0];
    await page.emulate({ viewport: PHONE, userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) Chrome/126.0.0.0 Mobile Safari/537.36' });
    await page.goto(`${server.url}index.html?automation=1`, { waitUntil: 'load' });
    await page.waitForFunction(() => Boolean(window.kobiAutomation), { timeout: 60000 });
    const data = fs.readFileSync(settings).toString('base64');
    return await page.evaluate(async (data, reps, block, warmup, fixed) => {
      await window.kobiAutomation.ready;
      window.kobiAutomation.writeFile('/kobi/bench.txt', data);
      const size = kobiGameSize();
      const args = ['--settings', '/kobi/bench.txt', '--seed', '7', '--start', 'GameScene'];
      const started = JSON.parse(ccall('kobi_start', 'string', ['string', 'number', 'number', 'number'], [JSON.stringify(args), 0, size[0], size[1]]));
      if (!started.ok) throw new Error(JSON.stringify(started));
      // The canvas fitted and seen, as a player sees it, its density the page's to choose.
      kobiStarted = true;
      kobiDrawingStart(started);
      kobiHideLoading();
      kobiLayout();
      const held = () => typeof kobiData !== 'undefined' && kobiData.holding();
      const settle = async () => { while (held()) await kobiData.whenSettled(); };
      const frames = async (n) => { for (let i = 0; i < n; ++i) { await settle(); ccall('kobi_frames', 'number', ['number'], [1]); } };
      const touch = (phase, x, y) => ccall('kobi_touch', null, ['number', 'number', 'number'], [phase, x, y]);
      // The shop's close button stands at its corner (65 art pixels in from each edge).
      const sy = size[1] / 1536;
      await frames(72);
      touch(0, size[0] - 65 * sy, size[1] - 65 * sy);
      touch(2, size[0] - 65 * sy, size[1] - 65 * sy);
      await frames(6);
      touch(0, size[0] * 0.68, size[1] * 0.68);
      // 10 s of the run; the last `warmup` frames played as the page plays them, so that the
      // density has settled when the timing begins.
      warmup = Math.min(600, Math.max(0, warmup));
      await frames(600 - warmup);
      await settle();
      const gl = GLctx;
      // Over `count` animation frames that each run `work`, the intervals between the frames it
      // drew (a frame the page held back for a picture is a frame the player waits for).
      const timed = (work, count = block) => new Promise((resolve) => {
        const out = [];
        let seen = 0, last = null;
        const tick = (now) => {
          if (seen++ >= count) { resolve(out); return; }
          if (work(now)) {
            if (last !== null) out.push(now - last);
            last = now;
          }
          requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
      });
      // The page's own frame (game steps, drawing density, storage), after a pause.
      const play = (into) => {
        kobiLoop.last = null;
        kobiDrawing.last = null;
        return (now) => {
          if (held()) return false;
          const t0 = performance.now(), played = kobiPage.time();
          kobiTick(now);
          if (into) into.push(performance.now() - t0);
          return kobiPage.time() !== played;
        };
      };
      // Kept at the game's size, as the page drew before its density followed the frame rate.
      if (fixed) kobiDrawing.state = kobiDensityStart(1, 1);
      await timed(play(null), warmup);
      const settled = kobiPage.density();
      const game = [], clear = [], work = [];  // work: the page's frame, the game's frame call in it
      for (let r = 0; r < reps; ++r) {
        await settle();
        game.push(...await timed(play(work)));
        clear.push(...await timed(() => {
          gl.viewport(0, 0, gl.drawingBufferWidth, gl.drawingBufferHeight);
          gl.clearColor(0, 0, 0, 1);
          gl.clear(gl.COLOR_BUFFER_BIT);
          return true;
        }));
      }
      const end = kobiPage.density();
      return { canvas: end.canvas, game_size: end.game, settled, density: end, changes: end.changes - settled.changes,
               game, clear, work, screen: kobiPage.screen(), time: kobiPage.time() };
    }, data, REPS, PHONE_BLOCK, Number(arg('--warmup', 300)), process.argv.includes('--fixed-density'));
  } finally {
    await c.close();
  }
}

/// `count` busy processes for at most `seconds` (a machine shared with builds, bounded in time).
function startLoad(count, seconds) {
  const kids = [];
  const code = `const end = Date.now() + ${seconds * 1000}; while (Date.now() < end) {}`;
  for (let i = 0; i < count; ++i) kids.push(spawn(process.execPath, ['-e', code], { stdio: 'ignore' }));
  const stop = () => kids.forEach((k) => { if (k.exitCode === null) k.kill(); });
  process.on('exit', stop);
  return { stop };
}

async function main() {
  if (!fs.existsSync(path.join(WEB, 'index.html'))) throw new Error(`no web build in ${WEB}`);
  const server = await serveFolder(WEB);
  const report = { web: WEB, reps: REPS };
  const only = arg('--only', '');
  if (only) {
    try {
      await extraBenchmarks(server, report, only.split(','));
    } finally {
      await server.close();
    }
    writeReport(report);
    return;
  }
  try {
    // 1. The busiest run scene.
    const settings = settingsFile();
    const desk = desktopRunScene(settings);
    let chromium = await launchChromium({ width: SIZE[0], height: SIZE[1] });
    const page = (await chromium.browser.pages())[0];
    await page.goto(`${server.url}index.html?automation=1`, { waitUntil: 'load' });
    await page.waitForFunction(() => Boolean(window.kobiAutomation), { timeout: 60000 });
    const web = await webRunScene(page, settings);
    const f = BLOCK;
    const d = web.allDrawn.map((all, i) => (all - web.oneDrawn[i]) / (f - 1));  // one frame's drawing
    const u = web.oneDrawn.map((one, i) => (one - d[i]) / f);                    // one frame's update
    const webFrame = median(web.allDrawn) / f;
    report.runScene = {
      desktop: { frame_ms: desk.frame_ms, update_ms: desk.update_ms, draw_ms: desk.draw_ms, screen: desk.screen, time: desk.time },
      web: { frame_ms: webFrame, update_ms: median(u), draw_ms: median(d), screen: web.screen, time: web.time },
      ratio_frame: webFrame / desk.frame_ms,
    };
    console.log('== Busiest run scene (ms per frame; web / desktop software renderer) ==');
    console.log(`desktop: frame ${fmt(desk.frame_ms)}  update ${fmt(desk.update_ms, 3)}  draw ${fmt(desk.draw_ms)}  (${desk.screen}, ${fmt(desk.time, 1)} s into the game when the timing ended)`);
    console.log(`web:     frame ${fmt(webFrame)}  update ${fmt(median(u), 3)}  draw ${fmt(median(d))}  (${web.screen}, ${fmt(web.time, 1)} s into the game when the timing ended)`);
    console.log(`ratio web/desktop per frame: ${fmt(report.runScene.ratio_frame)}`);
    await chromium.close();

    // 2. Sprites.
    console.log('\n== Engine sprite benchmark ==');
    console.log('desktop (bench_render):');
    const deskSprites = desktopSprites();
    process.stdout.write(deskSprites);
    chromium = await launchChromium({ width: SIZE[0], height: SIZE[1] });
    const sprites = await spriteBench(server, chromium);
    if (sprites) {
      console.log('web (bench_sprites.html, WebGL on SwiftShader), ms per frame:');
      const desktopEngine = {};
      for (const m of deskSprites.matchAll(/^\s+(\d+)\s+[\d.]+\s+[\d.]+\s+[\d.]+\s+[\d.]+\s+([\d.]+)/gm)) desktopEngine[m[1]] = Number(m[2]);
      for (const row of sprites) {
        row.ratio_to_desktop = desktopEngine[row.sprites] ? row.engine_ms / desktopEngine[row.sprites] : null;
        console.log(`${String(row.sprites).padStart(8)}  update ${fmt(row.update_ms, 3)}  draw ${fmt(row.draw_ms)}  engine ${fmt(row.engine_ms)}` +
          `  (${row.draw_calls} draw call${row.draw_calls === 1 ? '' : 's'})  web/desktop engine ${row.ratio_to_desktop ? fmt(row.ratio_to_desktop) : '?'}`);
      }
      report.sprites = sprites;
    } else {
      console.log('web: no bench_sprites.html in the web build');
    }
    await chromium.close();

    // 3. Opening the page.
    const cold = [], warm = [];
    for (let r = 0; r < REPS; ++r) {
      const c = await launchChromium({ width: SIZE[0], height: SIZE[1] });
      const p = (await c.browser.pages())[0];
      cold.push(await openToMainPage(p, `${server.url}index.html`));
      await p.evaluate(() => navigator.serviceWorker.ready);
      warm.push(await openToMainPage(p, `${server.url}index.html`));
      await c.close();
    }
    report.openToMainPage = { first_visit_ms: median(cold), return_visit_ms: median(warm) };
    console.log('\n== Opening the page until the main page runs (ms from navigation, median; the splash\'s 1 s included) ==');
    console.log(`first visit: ${fmt(median(cold), 0)}   return visit: ${fmt(median(warm), 0)}   (all: ${cold.map((x) => fmt(x, 0))} / ${warm.map((x) => fmt(x, 0))})`);

    await extraBenchmarks(server, report, ['throttled', 'phone']);
  } finally {
    await server.close();
  }
  writeReport(report);
}

function writeReport(report) {
  const out = arg('--json', '');
  if (out) fs.writeFileSync(out, `${JSON.stringify(report, null, 2)}\n`);
}

async function extraBenchmarks(server, report, which) {
  if (which.includes('throttled')) {
    console.log('\n== A first visit on a throttled link (bytes as transferred; ms from navigation) ==');
    report.throttled = {};
    for (const link of LINKS) {
      const v = await throttledVisit(server, link);
      report.throttled[link.name] = v;
      console.log(`${link.name.padEnd(20)} before the main page ${fmt(v.bytes_before_main_page / 1048576)} MiB, whole game ${fmt(v.bytes_total / 1048576)} MiB;` +
        ` main page at ${fmt(v.main_page_ms, 0)}, first road's package at ${v.run_package_ms === null ? '-' : fmt(v.run_package_ms, 0)}, everything at ${fmt(v.all_packages_ms, 0)}`);
    }
    console.log('\n== The first PLAY of a first visit, tapped 2 s after the main page (ms from the tap) ==');
    const places = { main: await buttonPlaces(server, 'Main_page'), comic: await buttonPlaces(server, 'comic') };
    for (const link of LINKS) {
      const p = await firstPlay(server, link, places);
      report.throttled[link.name].first_play = p;
      console.log(`${link.name.padEnd(20)} story's first screen ${fmt(p.story_ms, 0)} (waits for ${p.story_waits_for.join(', ')}); ` +
        `story skipped: the run with its shop ${fmt(p.run_ms, 0)} (waits for ${p.run_waits_for.join(', ')}), ` +
        `its first road's package ${p.road_package_ms === null ? '-' : fmt(p.road_package_ms, 0)}, everything ${fmt(p.all_packages_ms, 0)}`);
    }
  }
  if (which.includes('phone')) {
    const load = startLoad(Number(arg('--load', 0)), 300);
    let p;
    try {
      p = await phoneFrames(server, settingsFile());
    } finally {
      load.stop();
    }
    const row = (v) => ({ median_ms: median(v), p99_ms: percentile(v, 0.99) });
    report.phone = { load: Number(arg('--load', 0)), canvas: p.canvas, scene: p.density.scene, game_size: p.game_size, scale: p.density.scale,
      settled_scale: p.settled.scale, changes_while_timed: p.changes, game: row(p.game), clear: row(p.clear), work: row(p.work),
      screen: p.screen, time: p.time, intervals: { game: p.game, clear: p.clear, work: p.work } };
    report.phone.ratio_median = report.phone.game.median_ms / report.phone.clear.median_ms;
    report.phone.ratio_p99 = report.phone.game.p99_ms / report.phone.clear.p99_ms;
    const loadNote = (report.phone.load ? `, ${report.phone.load} busy processes beside it` : '') +
      (process.argv.includes('--fixed-density') ? ', density fixed' : '');
    console.log(`\n== A busy run on a phone (844x390 CSS px at DPR 3${loadNote}; intervals between drawn frames, ms) ==`);
    console.log(`game ${p.game_size.join('x')}, drawn at ${fmt(p.settled.scale)} of it when the timing began, ` +
      `${fmt(p.density.scale)} (scene ${(p.density.scene || p.canvas).join('x')}, canvas ${p.canvas.join('x')}) at its end, ${p.changes} density change${p.changes === 1 ? '' : 's'} while timed`);
    console.log(`run:         median ${fmt(report.phone.game.median_ms)}  p99 ${fmt(report.phone.game.p99_ms)}  (${p.screen}, ${fmt(p.time, 1)} s into the game)`);
    console.log(`bare clear:  median ${fmt(report.phone.clear.median_ms)}  p99 ${fmt(report.phone.clear.p99_ms)}`);
    console.log(`the page's frame (the game's frame call, density, storage): median ${fmt(report.phone.work.median_ms)}  p99 ${fmt(report.phone.work.p99_ms)}`);
    console.log(`ratio run/clear: median ${fmt(report.phone.ratio_median)}  p99 ${fmt(report.phone.ratio_p99)}`);
  }
}

main().catch((e) => {
  process.stderr.write(`bench.js: ${e && e.stack ? e.stack : e}\n`);
  process.exit(1);
});
