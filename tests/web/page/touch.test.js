// A phone held in landscape, as chromium emulates it: the whole picture fits the 844x390 screen,
// a tap closes the run's shop, a finger put down and dragged aims the turret and fires, and a
// double tap does not zoom the page.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { openBrowser, openGame } = require('./harness');

test('taps and a touch drag aim the turret and fire on a landscape phone', async () => {
  const b = await openBrowser({ width: 844, height: 390 });
  try {
    const g = await openGame(b, { phone: true });
    // The size a played game takes on this phone (the window at the screen's density).
    const [w, h] = await g.page.evaluate(() => kobiGameSize());
    await g.start(['--settings', '/kobi/settings.txt', '--start', 'GameScene', '--seed', '7', '--size', `${w}x${h}`]);
    await g.step(1.2);
    const state = await g.cmd({ cmd: 'state' });
    const size = state.screen_size;
    assert.ok(size && size[0] > size[1], `a landscape screen: ${JSON.stringify(size)}`);
    const box = await g.page.evaluate(() => {
      const r = document.querySelector('canvas').getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, scrollW: document.documentElement.scrollWidth, scrollH: document.documentElement.scrollHeight };
    });
    assert.ok(box.left >= 0 && box.top >= 0 && box.right <= 844.5 && box.bottom <= 390.5, `the picture fits the screen: ${JSON.stringify(box)}`);
    assert.ok(box.scrollW <= 844 && box.scrollH <= 390, 'nothing to scroll');

    // The shop's close button takes a tap.
    const close = await g.button(6);
    assert.ok(close, 'the shop is up with its close button');
    const at = await g.pagePoint(close.x, close.y, size);
    await g.page.touchscreen.tap(at.x, at.y);
    await g.step(0.5);
    let s = await g.cmd({ cmd: 'state' });
    assert.strictEqual(s.touch_enabled, true, 'the tap closed the shop and play began');

    // Where the game aims for a finger at a point, as the automation's own touch gives it.
    const aimFor = async (x, y) => {
      await g.cmd({ cmd: 'touch', phase: 'began', x, y });
      const target = (await g.cmd({ cmd: 'state' })).fire_target;
      await g.cmd({ cmd: 'touch', phase: 'ended', x, y });
      return target;
    };
    const from = [size[0] * 0.7, size[1] * 0.8];
    const to = [size[0] * 0.5, size[1] * 0.45];
    const expectFrom = await aimFor(...from);
    const expectTo = await aimFor(...to);
    assert.notDeepStrictEqual(expectFrom, expectTo);
    await g.step(1);
    await g.effects();  // what played so far
    // The aim point lies far along the line through the finger: a page pixel off is a few
    // game pixels there.
    const near = (a, b) => Math.abs(a[0] - b[0]) <= 12 && Math.abs(a[1] - b[1]) <= 12;

    // A finger down on the sky: the turret aims there and fires at once and every half second.
    const p1 = await g.pagePoint(from[0], from[1], size);
    await g.page.touchscreen.touchStart(p1.x, p1.y);
    await g.step(0.1);
    s = await g.cmd({ cmd: 'state' });
    assert.ok(near(s.fire_target, expectFrom), `aimed at ${s.fire_target} for a finger at ${from}, as ${expectFrom}`);

    // Dragged lower and to the left, in steps as a finger moves: the aim follows.
    const p2 = await g.pagePoint(to[0], to[1], size);
    for (let i = 1; i <= 5; ++i) {
      await g.page.touchscreen.touchMove(p1.x + ((p2.x - p1.x) * i) / 5, p1.y + ((p2.y - p1.y) * i) / 5);
      await g.step(0.1);
    }
    s = await g.cmd({ cmd: 'state' });
    assert.ok(near(s.fire_target, expectTo), `aimed at ${s.fire_target} after the drag to ${to}, as ${expectTo}`);
    await g.step(0.5);
    const held = (await g.effects()).filter((f) => f === 'gun.mp3').length;
    assert.ok(held >= 2 && held <= 3, `shots in 1.1 s of a held finger: ${held}`);

    await g.page.touchscreen.touchEnd();
    await g.step(0.1);
    await g.effects();
    await g.step(1.5);
    assert.deepStrictEqual((await g.effects()).filter((f) => f === 'gun.mp3'), [], 'a lifted finger stops the fire');

    // A quick double tap on the road zooms, scrolls and selects nothing.
    const road = await g.pagePoint(size[0] * 0.5, size[1] * 0.15, size);
    await g.page.touchscreen.tap(road.x, road.y);
    await g.page.touchscreen.tap(road.x, road.y);
    await g.step(0.5);
    const view = await g.page.evaluate(() => ({
      scale: window.visualViewport.scale,
      scrolled: [window.scrollX, window.scrollY],
      selected: String(window.getSelection()),
      touchAction: getComputedStyle(document.querySelector('canvas')).touchAction,
    }));
    assert.deepStrictEqual(view, { scale: 1, scrolled: [0, 0], selected: '', touchAction: 'none' });
  } finally {
    await b.close();
  }
});
