// The size the page draws a played game at: a phone's dense screen at no more than a million
// pixels (its shape kept, never below one pixel per CSS pixel), a desktop window at one pixel
// per CSS pixel as it is, the long side never past the art's 2048.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { openBrowser, openGame } = require('./harness');

const BUDGET = 1000000;
const CASES = [
  { name: 'a phone at 3 device pixels per CSS pixel', width: 844, height: 390, dpr: 3, capped: true },
  { name: 'a phone at 2.625', width: 915, height: 412, dpr: 2.625, capped: true },
  { name: 'a tablet at 2', width: 1024, height: 768, dpr: 2, capped: true },
  { name: 'a small phone at 2', width: 640, height: 360, dpr: 2, capped: false },
  { name: 'a desktop window', width: 1280, height: 800, dpr: 1, capped: false },
  { name: 'a wide desktop window', width: 2560, height: 1080, dpr: 1, capped: false },
];

test('the drawing size keeps to the pixel budget on dense screens only', async () => {
  const b = await openBrowser();
  try {
    const g = await openGame(b);
    for (const c of CASES) {
      await g.page.setViewport({ width: c.width, height: c.height, deviceScaleFactor: c.dpr });
      const [w, h] = await g.page.evaluate(() => kobiGameSize());
      const density = Math.min(c.dpr, 2048 / c.width);
      const full = [Math.round(c.width * density), Math.round(c.height * density)];
      const label = `${c.name}: ${w}x${h}`;
      assert.ok(Math.abs(w / h - c.width / c.height) < 0.01, `${label} keeps the window's shape`);
      assert.ok(w <= 2048, `${label} is at most the art's width`);
      if (c.capped) {
        assert.ok(w * h <= BUDGET * 1.01 && w * h >= BUDGET * 0.98, `${label} is drawn at the budget`);
        assert.ok(w >= c.width && w < full[0], `${label} is between the CSS size and the screen's ${full}`);
      } else {
        assert.deepStrictEqual([w, h], full, `${label} is the screen's own size`);
      }
    }
  } finally {
    await b.close();
  }
});
