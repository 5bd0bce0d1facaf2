// The web drawing backend draws what its blends and pictures say, batch by batch: the cases of
// tests/web/graphics/graphics_test.cpp, run in chromium on the web build's tests/graphics_test.html.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { openBrowser } = require('./harness');

test('each case of the drawing check gives the worked-out pixel', async () => {
  const b = await openBrowser({ width: 64, height: 64 });
  try {
    const page = await b.browser.newPage();
    const lines = [];
    page.on('console', (m) => lines.push(m.text()));
    await page.goto(`${b.server.url}tests/graphics_test.html`, { waitUntil: 'load' });
    await page.waitForFunction(() => window.kobiGraphicsDone === true, { timeout: 60000, polling: 50 });
    const cases = lines.filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));
    assert.ok(cases.length > 0, `the check reported nothing:\n${lines.join('\n')}`);
    for (const c of cases) assert.ok(c.ok, `${c.case}: got ${c.got}, expected ${c.expected} ${c.error || ''}`);
  } finally {
    await b.close();
  }
});
