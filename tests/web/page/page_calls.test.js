// A tool polling the page from its first moment: the page's calls answer null until the game's
// runtime is up, and the game's own answers after.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { openBrowser } = require('./harness');

// Evaluated in the page: every call a tool may make, each kept apart so that one throwing shows.
function page_calls_in_page() {
  const out = {};
  for (const name of ['screen', 'time', 'notice', 'density']) {
    try {
      out[name] = window.kobiPage[name]();
    } catch (e) {
      out[name] = `threw: ${e.message}`;
    }
  }
  return out;
}

test('the page answers null before the runtime is up, and the game after', async () => {
  const b = await openBrowser();
  try {
    const page = await b.browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    // The runtime's code is held back until the page has been asked.
    let release;
    const held = new Promise((resolve) => { release = resolve; });
    await page.setRequestInterception(true);
    page.on('request', (req) => {
      if (req.url().endsWith('kobi.wasm')) held.then(() => req.continue());
      else req.continue();
    });
    await page.goto(`${b.server.url}index.html?automation=1`, { waitUntil: 'domcontentloaded' });
    await page.waitForFunction(() => Boolean(window.kobiPage), { timeout: 20000 });
    const before = await page.evaluate(page_calls_in_page);
    assert.deepStrictEqual(before, { screen: null, time: null, notice: null, density: null });

    release();
    await page.waitForFunction(() => Boolean(window.kobiAutomation), { timeout: 60000 });
    await page.evaluate(() => window.kobiAutomation.ready);
    const up = await page.evaluate(page_calls_in_page);
    assert.strictEqual(up.screen, '', 'no screen before the game starts');
    assert.strictEqual(up.time, 0);
    const r = await page.evaluate(() => window.kobiAutomation.start(['--settings', '/kobi/settings.txt', '--start', 'Main_page']));
    assert.ok(r.ok, JSON.stringify(r));
    assert.strictEqual(await page.evaluate(() => window.kobiPage.screen()), 'Main_page');
    assert.deepStrictEqual(errors, []);
  } finally {
    await b.close();
  }
});

test('a site without kobi.conf: the played page reaches the main page with a clean console', async () => {
  const b = await openBrowser();
  try {
    const page = await b.browser.newPage();
    const errors = [];
    page.on('console', (m) => { if (m.type() === 'error') errors.push(`${m.text()} ${JSON.stringify(m.location())}`); });
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(`${b.server.url}index.html`, { waitUntil: 'load' });
    await page.waitForFunction(() => window.kobiPage.screen() === 'Main_page', { timeout: 60000 });
    await new Promise((r) => setTimeout(r, 500));
    assert.deepStrictEqual(errors, []);
    // The addresses are the defaults: the page handed the game no configuration file.
    assert.strictEqual(await page.evaluate(() => FS.analyzePath('/page/kobi.conf').exists), false);
  } finally {
    await b.close();
  }
});
