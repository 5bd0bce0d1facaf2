// Watching a board run on a phone: a run played in the browser, verified by the real scores
// server, fetched from the all-time board and watched with a finger's taps to its end at 4x,
// with the distance the board gives it; paused on the way, left with Back, and the settings in
// the page's storage byte for byte as they were.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const net = require('net');
const { spawn } = require('child_process');
const { openBrowser, openGame } = require('./harness');

const desktop = process.env.KOBI_DESKTOP_BINARY || '';
const SCORES = process.env.KOBI_SCORES_BINARY || (desktop && path.join(path.dirname(desktop), 'server', 'kobi-scores'));
const RESOURCES = process.env.KOBI_SCORES_RESOURCES || (desktop && path.join(path.dirname(desktop), 'Resources'));

function freePort() {
  return new Promise((resolve) => {
    const s = net.createServer().listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

// The real server on loopback, stopped by the test (and with it, at the latest, by its end).
async function startServer(folder) {
  const port = await freePort();
  const log = [];
  const child = spawn(SCORES, ['--data', path.join(folder, 'data'), '--port', String(port), '--resources', RESOURCES,
    '--lease', '5'], { stdio: ['ignore', 'ignore', 'pipe'] });
  child.stderr.on('data', (d) => log.push(String(d)));
  for (let i = 0; i < 200 && !log.join('').includes('listening on'); ++i) await new Promise((r) => setTimeout(r, 50));
  assert.ok(log.join('').includes('listening on'), `the scores server listens: ${log.join('')}`);
  return { url: `http://127.0.0.1:${port}/`, log, stop: () => child.kill('SIGTERM') };
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

test('a verified board run is watched on a phone to its end at 4x with the board\'s distance', {
  skip: !SCORES || !fs.existsSync(SCORES) ? 'no kobi-scores binary (KOBI_SCORES_BINARY)' : false,
}, async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kobi-web-watch-'));
  const server = await startServer(folder);
  const b = await openBrowser({ width: 844, height: 390 });
  try {
    const g = await openGame(b, { phone: true });
    await g.ready();
    const conf = Buffer.from(`scores_url = ${server.url}\n`).toString('base64');
    await g.page.evaluate((c) => window.kobiAutomation.writeFile('/kobi/kobi.conf', c), conf);
    const [w, h] = await g.page.evaluate(() => kobiGameSize());
    await g.start(['--settings', '/kobi/settings.txt', '--config', '/kobi/kobi.conf', '--start', 'GameScene',
      '--seed', '7', '--size', `${w}x${h}`]);
    await g.step(1.2);
    const size = (await g.cmd({ cmd: 'state' })).screen_size;
    const tap = async (x, y) => {
      const at = await g.pagePoint(x, y, size);
      await g.page.touchscreen.tap(at.x, at.y);
    };
    const overlay = async () => (await g.cmd({ cmd: 'nodes' })).overlay;
    const texts = async () => (await overlay()).map((n) => n.text).filter(Boolean);
    // The overlay button showing `text`, listed just before its picture and its label.
    const overlayButton = async (text) => {
      const list = await overlay();
      for (let i = 0; i < list.length; ++i)
        if (list[i].kind === 'button' && list.slice(i + 1, i + 3).some((n) => n.text === text)) return list[i];
      return undefined;
    };
    const press = async (text) => {
      const button = await overlayButton(text);
      assert.ok(button, `the overlay shows ${text}: ${JSON.stringify(await texts())}`);
      await tap(button.x, button.y);
      return button;
    };
    const until = async (what, check, tries = 150) => {
      for (let i = 0; i < tries; ++i) {
        if (await check()) return;
        await g.step(0.2);
        await sleep(100);
      }
      assert.fail(`${what}: ${JSON.stringify(await texts())}\n${server.log.join('')}`);
    };

    const close = await g.button(6);
    await tap(close.x, close.y);
    assert.ok(await g.reach('AfterGameScreen', 300), 'the run ends');
    const distance = await g.setting('distance');
    await g.step(1);
    const home = await g.button(4);
    await tap(home.x, home.y);
    await g.step(1.5);
    const board = await g.button(6, 'm_6.png');
    await tap(board.x, board.y);
    await g.step(0.5);
    await press('All time');
    await until('the run verified', async () => (await texts()).some((t) => t.includes('verified, rank 1')));
    await press('Today');
    await g.step(0.2);
    await press('All time');
    await until('the entry on the board', async () => (await texts()).includes(`${distance} m`));

    // Watch and the speeds take a finger: at least 48 CSS pixels each way.
    const canvas = await g.page.evaluate(() => document.querySelector('canvas').getBoundingClientRect().width);
    const css = canvas / size[0];
    // Every button of the board with a watchable row on it takes a finger (the rows, closer than
    // that, are picked by a tap but are no buttons), Watch among them.
    const buttons = (await overlay()).filter((n) => n.kind === 'button');
    assert.ok(await overlayButton('Watch'), 'a Watch button');
    for (const button of buttons)
      assert.ok(button.touch && button.touch.w * css >= 47.5 && button.touch.h * css >= 47.5,
        `finger-sized: ${JSON.stringify(button)}`);
    const settings = await g.page.evaluate(() => window.kobiAutomation.readFile('/kobi/settings.txt'));

    await press('Watch');
    await until('the viewer', async () => (await g.cmd({ cmd: 'watch' })).watching);
    for (const speed of ['1x', '2x', '4x', 'Pause', 'Back']) {
      const button = await overlayButton(speed);
      assert.ok(button.touch.w * css >= 47.5 && button.touch.h * css >= 47.5, `${speed} is finger-sized`);
    }
    await press('4x');
    await g.step(1);
    let state = await g.cmd({ cmd: 'watch' });
    assert.strictEqual(state.speed, 4);
    await press('Pause');
    await g.step(1);
    assert.strictEqual((await g.cmd({ cmd: 'watch' })).frame, state.frame, 'held still while paused');
    await press('Resume');
    for (let i = 0; i < 300 && !state.over; ++i) {
      await g.step(1);
      state = await g.cmd({ cmd: 'watch' });
    }
    assert.ok(state.over, 'played to its end');
    assert.strictEqual(state.distance, distance, 'the distance the board gives it');
    await press('Back');
    await g.step(0.5);
    assert.strictEqual((await g.cmd({ cmd: 'watch' })).watching, false);
    assert.ok((await texts()).includes('All time'), 'the board comes back on its tab');
    assert.strictEqual(await g.screen(), 'Main_page');
    const after = await g.page.evaluate(() => window.kobiAutomation.readFile('/kobi/settings.txt'));
    assert.strictEqual(after, settings, 'the settings untouched by the watched run');
  } finally {
    await b.close();
    server.stop();
    fs.rmSync(folder, { recursive: true, force: true });
  }
});
