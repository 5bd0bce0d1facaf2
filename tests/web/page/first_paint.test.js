// The first paint of the page comes before any big download: the game's compiled code and its
// data packages are asked for only once the loading screen (or, on a phone held upright, the
// cover asking to turn it) is on screen, so that on a slow link nothing competes with it; and
// the game still reaches its main page, played, in either case.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { openBrowser, PHONE } = require('./harness');

const SHAPES = [
  { name: 'a landscape phone', emulate: PHONE, largest: 'loading' },
  {
    name: 'a phone held upright',
    emulate: { ...PHONE, viewport: { ...PHONE.viewport, width: 390, height: 844, isLandscape: false } },
    largest: 'rotate',
  },
];

for (const shape of SHAPES) {
  test(`${shape.name}: the page paints before the code and the data are fetched`, async () => {
    const b = await openBrowser({ width: 844, height: 844 });
    try {
      const page = await b.browser.newPage();
      await page.emulate(shape.emulate);
      await page.evaluateOnNewDocument(() => {
        window.kobiTestLargest = [];
        new PerformanceObserver((list) => {
          for (const e of list.getEntries()) {
            const cover = e.element && e.element.closest ? e.element.closest('.cover') : null;
            window.kobiTestLargest.push({ at: e.startTime, cover: cover ? cover.id : '' });
          }
        }).observe({ type: 'largest-contentful-paint', buffered: true });
      });
      await page.goto(`${b.server.url}index.html`, { waitUntil: 'load' });
      if (!shape.emulate.viewport.isLandscape) {
        // Upright the game waits; it is turned to landscape to play on.
        await page.waitForFunction(() => typeof kobiStarted !== 'undefined' && kobiStarted, { timeout: 60000 });
        await page.setViewport(PHONE.viewport);
      }
      await page.waitForFunction(() => kobiPage.screen() === 'Main_page', { timeout: 60000 });
      const seen = await page.evaluate(() => ({
        paint: performance.getEntriesByName('first-contentful-paint')[0].startTime,
        largest: window.kobiTestLargest,
        fetched: performance.getEntriesByType('resource').map((e) => ({ url: new URL(e.name).pathname, at: e.startTime })),
      }));
      const big = seen.fetched.filter((r) => r.url.endsWith('/kobi.wasm') || r.url.endsWith('.pack'));
      assert.ok(big.some((r) => r.url.endsWith('/kobi.wasm')) && big.some((r) => r.url.endsWith('.pack')),
        `the code and the data came: ${JSON.stringify(seen.fetched)}`);
      for (const r of big) assert.ok(r.at >= seen.paint, `${r.url} asked for at ${r.at} ms, before the first paint at ${seen.paint} ms`);
      // The largest paint is that first one, of the cover the shape shows, and nothing larger later.
      assert.ok(seen.largest.length > 0, 'a largest paint was seen');
      const last = seen.largest[seen.largest.length - 1];
      assert.strictEqual(last.cover, shape.largest, `the largest paint: ${JSON.stringify(seen.largest)}`);
      assert.ok(Math.abs(last.at - seen.paint) < 1, `the largest paint at ${last.at} ms is the first one at ${seen.paint} ms`);
    } finally {
      await b.close();
    }
  });
}
