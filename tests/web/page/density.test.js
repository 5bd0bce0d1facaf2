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
    assert.ok(floor > 0.5 && floor < 0.6, `one pixel per CSS pixel is the floor: ${floor}`);
    const spots = [
      { x: before.box[0] + before.box[2] * 0.8, y: before.box[1] + before.box[3] * 0.25 },
      { x: before.box[0] + before.box[2] * 0.45, y: before.box[1] + before.box[3] * 0.6 },
    ];
    const aims = [];
    for (const p of spots) aims.push(await aimFor(p));
    assert.notDeepStrictEqual(aims[0], aims[1], 'two spots, two aims');
    for (const scale of [0.75, floor, 1]) {
      await page.evaluate(() => kobiPage.setDensity(1));
      const full = await shot('full');
      assert.deepStrictEqual([full.width, full.height], [w, h]);
      await page.evaluate((s) => kobiPage.setDensity(s), scale);
      const now = await look();
      const label = `at ${scale.toFixed(3)} (${now.canvas.join('x')})`;
      assert.deepStrictEqual(now.canvas, [Math.round(w * scale), Math.round(h * scale)], `${label}: the drawing buffer`);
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
