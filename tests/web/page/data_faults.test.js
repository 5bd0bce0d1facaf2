// The page against a poor link and stray input, as a player meets them: a later data package
// that fails for 20 s comes in when the link is back and the game goes on; a package cut short
// is fetched again; the mouse's right and middle buttons press nothing; and a picture decoded
// in less than a moment shows no loading cover.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { openBrowser, openGame } = require('./harness');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/// Starts a played game (real time, the page's own frame loop) on the automation page, as the
/// page starts one for a player, at `screen`.
function play(g, screen) {
  return g.page.evaluate(async (screen) => {
    await window.kobiAutomation.ready;
    const size = kobiGameSize();
    const args = ['--settings', '/kobi/settings.txt', '--seed', '7', '--start', screen];
    const r = JSON.parse(ccall('kobi_start', 'string', ['string', 'number', 'number', 'number'], [JSON.stringify(args), 0, size[0], size[1]]));
    if (!r.ok) return r;
    kobiStarted = true;
    kobiDrawingStart(r);
    kobiLayout();
    kobiInstallInput();
    requestAnimationFrame(kobiFrame);
    return r;
  }, screen);
}

/// Whether the loading cover is up, and the game's clock.
const look = (page) =>
  page.evaluate(() => ({ cover: document.getElementById('loading').style.display !== 'none', time: kobiPage.time(), screen: kobiPage.screen() }));

/// Answers every request of the page through `route(url)`: 'fail' (a network error), a Buffer
/// (served as the body), or undefined (the real file).
async function routeRequests(page, route) {
  await page.setRequestInterception(true);
  page.on('request', (req) => {
    const what = route(req.url());
    if (what === 'fail') req.abort('internetdisconnected');
    else if (Buffer.isBuffer(what)) req.respond({ status: 200, contentType: 'application/octet-stream', body: what });
    else req.continue();
  });
}

test('a later package that fails for 20 s comes in once the link is back, and the run goes on', async () => {
  const b = await openBrowser({ width: 844, height: 390 });
  try {
    const page = await b.browser.newPage();
    const tries = {};
    let failUntil = Infinity;
    // Every package after the main page's fails until the link comes back.
    await routeRequests(page, (url) => {
      const m = /\/data\/([a-z]+)-[0-9a-f]{12}\.pack$/.exec(url);
      if (!m || ['start', 'main'].includes(m[1])) return undefined;
      tries[m[1]] = (tries[m[1]] || 0) + 1;
      return Date.now() < failUntil ? 'fail' : undefined;
    });
    await page.goto(`${b.server.url}index.html?automation=1`, { waitUntil: 'load' });
    const g = { page };
    failUntil = Date.now() + 20000;
    const started = await play(g, 'GameScene');
    assert.ok(started.ok, JSON.stringify(started));
    await sleep(3000);
    let now = await look(page);
    assert.ok(now.cover, 'the run waits for its pictures with the loading cover');
    await sleep(Math.max(0, failUntil - Date.now()));
    const failed = Object.values(tries).reduce((a, n) => a + n, 0);
    assert.ok(failed >= 4, `the packages were tried again while the link was down (${JSON.stringify(tries)})`);
    // The next try (at most 10 s later) gets them: the cover goes and the run's clock runs.
    let playing = false;
    for (let i = 0; i < 300 && !playing; ++i) {
      await sleep(100);
      now = await look(page);
      playing = !now.cover && now.time > 1;
    }
    assert.ok(playing, `the run goes on after the link came back: ${JSON.stringify(now)}`);
    assert.strictEqual(now.screen, 'GameScene');
    assert.ok(await page.evaluate(() => kobiData.packs.every((p) => p.bytes)), 'every package came in');
  } finally {
    await b.close();
  }
});

test('a package cut short is fetched again, whole', async () => {
  const b = await openBrowser();
  try {
    const page = await b.browser.newPage();
    const log = [];
    page.on('console', (m) => log.push(m.text()));
    const served = [];
    let cut = true;
    const fs = require('fs');
    const path = require('path');
    const { WEB_DIR } = require('./harness');
    // The main page's package: the first answer stops half way, as a dropped link leaves it.
    await routeRequests(page, (url) => {
      const m = /\/data\/(main-[0-9a-f]{12}\.pack)$/.exec(url);
      if (!m) return undefined;
      served.push(url);
      if (!cut) return undefined;
      cut = false;
      const whole = fs.readFileSync(path.join(WEB_DIR, 'data', m[1]));
      return whole.subarray(0, Math.floor(whole.length / 2));
    });
    await page.goto(`${b.server.url}index.html?automation=1`, { waitUntil: 'load' });
    const got = await page.evaluate(async () => {
      await window.kobiAutomation.ready;
      const i = KOBI_PACKS.packs.findIndex((p) => /\/main-/.test(p.url));
      const bytes = await kobiData.packs[i].promise;
      return { got: bytes.length, want: KOBI_PACKS.packs[i].bytes };
    });
    assert.strictEqual(served.length, 2, `asked again after the short answer: ${served.join(', ')}`);
    assert.strictEqual(got.got, got.want, 'the package in use is the whole one');
    assert.ok(log.some((l) => /cannot fetch .*main-.*got \d+ bytes of \d+/.test(l)), log.join('\n'));
  } finally {
    await b.close();
  }
});

test('the right and the middle mouse button press no button; the left one does', async () => {
  const b = await openBrowser();
  try {
    for (const [button, presses] of [['right', false], ['middle', false], ['left', true]]) {
      const g = await openGame(b);
      await g.start(['--settings', '/kobi/settings.txt', '--start', 'Main_page']);
      assert.ok(await g.reach('Main_page', 4));
      await g.step(2);  // the buttons slide in
      const size = (await g.cmd({ cmd: 'state' })).screen_size;
      const playButton = await g.button(3, 'm_3.png');
      assert.ok(playButton, 'the main page has its PLAY button');
      const at = await g.pagePoint(playButton.x, playButton.y, size);
      await g.page.mouse.click(at.x, at.y, { button });
      await g.step(2);
      const screen = await g.screen();
      assert.strictEqual(screen !== 'Main_page', presses, `${button} button: on ${screen}`);
      await g.page.close();
    }
  } finally {
    await b.close();
  }
});

test('a picture decoded within a moment shows no loading cover; a slow one does', async () => {
  const b = await openBrowser();
  try {
    for (const [decodeMs, shown] of [[40, false], [600, true]]) {
      const g = await openGame(b);
      const started = await play(g, 'Main_page');
      assert.ok(started.ok, JSON.stringify(started));
      // Every package in, the first screen whole and the cover gone.
      await g.page.evaluate(async () => {
        await kobiData.whenAll();
        while (!kobiData.started || kobiData.holding()) await new Promise((r) => setTimeout(r, 20));
      });
      await sleep(300);
      const result = await g.page.evaluate(async (decodeMs) => {
        // Each decode takes `decodeMs`; the cover's every showing is seen.
        const real = window.createImageBitmap;
        window.createImageBitmap = () => new Promise((r) => setTimeout(r, decodeMs)).then(() => real(new ImageData(1, 1)));
        const box = document.getElementById('loading');
        let showings = 0;
        new MutationObserver(() => { if (box.style.display !== 'none') ++showings; }).observe(box, { attributes: true });
        // A big picture not decoded ahead, asked for as a screen asks for it.
        const name = Object.keys(KOBI_PACKS.files).find((n) => {
          const f = KOBI_PACKS.files[n];
          return f.length === 6 && f[3] * f[4] > 300 * 300 && !kobiData.decoded[n] && !kobiData.decoding[n];
        });
        const gl = GLctx, texture = gl.createTexture();
        const before = kobiPage.time();
        kobiData.fill(name, gl, texture);
        await kobiData.whenSettled();
        await new Promise((r) => setTimeout(r, 300));
        window.createImageBitmap = real;
        return { name, showings, held: kobiPage.time() - before };
      }, decodeMs);
      assert.ok(result.name, 'a big picture to ask for');
      assert.strictEqual(result.showings > 0, shown, `a decode of ${decodeMs} ms: ${JSON.stringify(result)}`);
      assert.ok(result.held > 0, 'the game went on');
      await g.page.close();
    }
  } finally {
    await b.close();
  }
});
