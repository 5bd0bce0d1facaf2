// A phone's drawing buffer at a lower density: the game keeps the size it laid out for, the
// canvas keeps its box on the page, a finger on the same spot of the screen aims at the same
// game point, and the screenshot is the same picture at the game's size, only softer.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { openBrowser, openGame } = require('./harness');
const { readPng, meanPixelDifference } = require('../../../scripts/web/png');

test('a lower drawing density keeps the game\'s size, where touches land and the picture', async () => {
  const b = await openBrowser({ width: 844, height: 390 });
  try {
    const g = await openGame(b, { phone: true });
    const { page } = g;
    const [w, h] = await page.evaluate(() => kobiGameSize());
    await g.start(['--settings', '/kobi/settings.txt', '--start', 'GameScene', '--seed', '7', '--size', `${w}x${h}`]);
    await g.step(1.2);
    const close = await g.button(6);
    assert.ok(close, 'the shop is up');
    await g.cmd({ cmd: 'tap', x: close.x, y: close.y });
    await g.step(0.5);
    assert.strictEqual((await g.cmd({ cmd: 'state' })).touch_enabled, true, 'play began');

    const look = () => page.evaluate(() => {
      const r = kobiCanvas.getBoundingClientRect();
      return { box: [r.left, r.top, r.width, r.height], canvas: [kobiCanvas.width, kobiCanvas.height], density: kobiPage.density() };
    });
    const size = async () => (await g.cmd({ cmd: 'state' })).screen_size;
    // Where the turret aims for a finger put down on a page point (and lifted again).
    const aimFor = async (p) => {
      await page.touchscreen.touchStart(p.x, p.y);
      await g.step(0.05);
      const target = (await g.cmd({ cmd: 'state' })).fire_target;
      await page.touchscreen.touchEnd();
      await g.step(0.05);
      return target;
    };
    const shot = async (name) => {
      const file = `/kobi/${name}.png`;
      const r = await g.cmd({ cmd: 'screenshot', path: file });
      assert.ok(r.ok, `screenshot ${name}: ${JSON.stringify(r)}`);
      return readPng(Buffer.from(await page.evaluate((f) => window.kobiAutomation.readFile(f), file), 'base64'));
    };

    const before = await look();
    const laidOut = await size();
    assert.deepStrictEqual(before.canvas, [w, h], 'the canvas starts at the game\'s size');
    assert.deepStrictEqual(before.density.game, [w, h]);
    const floor = before.density.floor;
    // Three quarters of a pixel per CSS pixel, or 360 rows for the smallest text when that is more.
    const expected = Math.max((0.75 * 844) / w, 360 / h);
    assert.ok(Math.abs(floor - expected) < 1e-6, `the floor: ${floor} (${Math.round(floor * w)}x${Math.round(floor * h)})`);
    assert.ok(floor * h >= 359.5, `at least 360 rows at the floor: ${floor * h}`);
    const spots = [
      { x: before.box[0] + before.box[2] * 0.8, y: before.box[1] + before.box[3] * 0.25 },
      { x: before.box[0] + before.box[2] * 0.45, y: before.box[1] + before.box[3] * 0.6 },
    ];
    const aims = [];
    for (const p of spots) aims.push(await aimFor(p));
    assert.notDeepStrictEqual(aims[0], aims[1], 'two spots, two aims');
    for (const scale of [0.75, 844 / w, floor, 1]) {
      await page.evaluate(() => kobiPage.setDensity(1));
      const full = await shot('full');
      assert.deepStrictEqual([full.width, full.height], [w, h]);
      await page.evaluate((s) => kobiPage.setDensity(s), scale);
      const now = await look();
      const label = `at ${scale.toFixed(3)} (${now.density.scene.join('x')})`;
      assert.deepStrictEqual(now.density.scene, [Math.round(w * scale), Math.round(h * scale)], `${label}: the scene's drawing buffer`);
      assert.deepStrictEqual(now.canvas, [w, h], `${label}: the canvas, where text is drawn, keeps the game's size`);
      assert.deepStrictEqual(now.box, before.box, `${label}: the canvas keeps its box on the page`);
      assert.deepStrictEqual(await size(), laidOut, `${label}: the game keeps its size`);
      // The same frame again (no step between): the same picture at the game's size.
      const again = await shot(`at-${scale}`);
      assert.deepStrictEqual([again.width, again.height], [w, h], `${label}: the screenshot is at the game's size`);
      const diff = meanPixelDifference(full, again);
      assert.ok(diff < (scale === 1 ? 0.01 : 6), `${label}: the picture differs by ${diff.toFixed(2)} on average`);
      for (let i = 0; i < spots.length; ++i) {
        assert.deepStrictEqual(await aimFor(spots[i]), aims[i], `${label}: a finger at ${JSON.stringify(spots[i])} aims where it did`);
      }
    }
  } finally {
    await b.close();
  }
});

test('a played page draws fewer pixels while frames run long and all of them once they are short again', async () => {
  const b = await openBrowser({ width: 844, height: 390 });
  try {
    const page = await b.browser.newPage();
    await page.emulate({ viewport: { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true },
                         userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) Chrome/126.0.0.0 Mobile Safari/537.36' });
    // Animation frames on a made-up clock: 1/60 s apart, then 40 ms (a phone that cannot keep
    // up), then 1/60 s again.
    await page.evaluateOnNewDocument(() => {
      let t = 0;
      window.kobiTestFrameMs = 1000 / 60;
      let waiting = [];
      // Every callback asked for before a frame gets that frame's time, as the browser does.
      window.requestAnimationFrame = (cb) => {
        if (!waiting.length) {
          setTimeout(() => {
            const now = waiting;
            waiting = [];
            t += window.kobiTestFrameMs;
            now.forEach((f) => f(t));
          }, 2);
        }
        waiting.push(cb);
        return 0;
      };
    });
    await page.goto(`${b.server.url}index.html`, { waitUntil: 'load' });
    await page.waitForFunction(() => typeof kobiStarted !== 'undefined' && kobiStarted && kobiPage.screen() === 'Main_page', { timeout: 60000 });
    const start = await page.evaluate(() => {
      window.kobiTestSizes = [];
      const set = kobiSetDensity;
      kobiSetDensity = (s) => { set(s); window.kobiTestSizes.push(kobiPage.density().scene); };
      const r = kobiCanvas.getBoundingClientRect();
      return { density: kobiPage.density(), box: [r.left, r.top, r.width, r.height] };
    });
    await page.evaluate(() => { window.kobiTestFrameMs = 40; });
    const [w, h] = start.density.game;
    const atFloor = [Math.round(w * start.density.floor), Math.round(h * start.density.floor)];
    await page.waitForFunction((f) => kobiPage.density().scene[0] === f[0], { timeout: 60000, polling: 50 }, atFloor);
    await page.evaluate(() => { window.kobiTestFrameMs = 1000 / 60; });
    await page.waitForFunction((full) => kobiPage.density().scene[0] === full, { timeout: 120000, polling: 50 }, w);
    const end = await page.evaluate(() => {
      const r = kobiCanvas.getBoundingClientRect();
      return { sizes: window.kobiTestSizes, box: [r.left, r.top, r.width, r.height], density: kobiPage.density(), screen: kobiPage.screen() };
    });
    const widths = end.sizes.map((s) => s[0]);
    const lowest = widths.indexOf(atFloor[0]);
    assert.ok(lowest > 0, `stepped down to the floor ${atFloor}: ${JSON.stringify(end.sizes)}`);
    for (let i = 1; i < widths.length; ++i) {
      if (i <= lowest) assert.ok(widths[i] < widths[i - 1], `down in steps, then up in steps: ${widths}`);
      else assert.ok(widths[i] > widths[i - 1], `down in steps, then up in steps: ${widths}`);
    }
    assert.strictEqual(widths[widths.length - 1], w);
    end.sizes.forEach(([sw, sh]) => assert.ok(Math.abs(sw / sh - w / h) < 0.01, `${sw}x${sh} keeps the game's shape`));
    assert.deepStrictEqual(end.box, start.box, 'the canvas keeps its box on the page');
    assert.deepStrictEqual(end.density.game, [w, h], 'the game keeps its size');
    assert.strictEqual(end.screen, 'Main_page');
  } finally {
    await b.close();
  }
});
