// The played page's life in the browser, on its own clock: a hidden tab stops the game's clock
// and its sound and a shown one starts both again; a non-web address in the kobi.conf served
// beside the page opens nothing, a web one opens a new tab with no way back to the game.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { openBrowser, openGame, PHONE, gameSeconds } = require('./harness');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const gameTime = (page) => page.evaluate(() => window.kobiPage.time());
const audioState = (page) => page.evaluate(() => (Module.kobiAudio && Module.kobiAudio.ctx ? Module.kobiAudio.ctx.state : 'none'));

/// Where the buttons of `screen` are at 1024x768, from the automation page: {tag: [x, y]}.
async function buttonPlaces(b, screen) {
  const g = await openGame(b);
  await g.start(['--settings', '/tmp/places.txt', '--start', screen, '--size', '1024x768']);
  await g.step(2);
  const places = {};
  for (const n of await g.nodes()) if (n.kind === 'button' && n.visible && !(n.tag in places)) places[n.tag] = [n.x, n.y];
  await g.page.close();
  return places;
}

/// A click where the game draws the point (x, y) of its 1024x768 screen.
async function clickGamePoint(page, x, y) {
  const p = await page.evaluate(
    (gx, gy) => {
      const c = document.querySelector('canvas');
      const r = c.getBoundingClientRect();
      return { x: r.left + (gx * r.width) / c.width, y: r.top + (1 - gy / c.height) * r.height };
    },
    x,
    y,
  );
  await page.mouse.click(p.x, p.y);
}

async function playedToTheMainPage(b) {
  const g = await openGame(b, { query: '' });
  await g.page.waitForFunction(() => window.kobiPage.mainPageAt !== null, { timeout: 60000, polling: 50 });
  await gameSeconds(g.page, 2);  // the buttons slide in
  return g;
}

test('a hidden tab stops the clock and the sound; shown again, both go on', async () => {
  const b = await openBrowser();
  try {
    const g = await playedToTheMainPage(b);
    await clickGamePoint(g.page, 20, 384);  // a gesture on empty sky starts the sound
    await g.page.waitForFunction(() => Module.kobiAudio.ctx.state === 'running', { timeout: 5000 });

    const other = await b.browser.newPage();  // another tab in front hides the game's
    await other.bringToFront();
    await g.page.waitForFunction(() => document.visibilityState === 'hidden');
    await sleep(200);
    const hiddenAt = await gameTime(g.page);
    assert.strictEqual(await audioState(g.page), 'suspended', 'no sound from a hidden tab');
    await sleep(1500);
    assert.ok((await gameTime(g.page)) - hiddenAt < 0.05, 'the clock stands while hidden');

    const showing = Date.now();
    await g.page.bringToFront();
    await g.page.waitForFunction(() => document.visibilityState === 'visible');
    const shownAt = await gameTime(g.page);
    const sinceShown = (Date.now() - showing) / 1000;
    assert.ok(shownAt - hiddenAt < sinceShown + 0.1, `no catching up on the 1.5 s hidden: ${hiddenAt} -> ${shownAt} in ${sinceShown} s`);
    // The clock goes on once shown (a clock that stands times out here).
    await g.page.waitForFunction((t) => window.kobiPage.time() > t + 0.3, { timeout: 30000, polling: 50 }, shownAt);
    assert.strictEqual(await audioState(g.page), 'running');
  } finally {
    await b.close();
  }
});

test('a non-web address in kobi.conf opens nothing; a web one opens a tab without an opener', async () => {
  const opened = 'opened-by-the-game.html';
  const b = await openBrowser({
    overrides: {
      '/kobi.conf': (url) => `# served beside the page\nfacebook_url = ${url}${opened}\ntwitter_url = javascript:alert(1)\n`,
      [`/${opened}`]: '<!doctype html><title>opened</title>',
    },
  });
  try {
    const places = await buttonPlaces(b, 'Main_page');
    assert.ok(places[8] && places[9], 'the Facebook and Twitter buttons');
    const g = await playedToTheMainPage(b);
    const targets = [];
    b.browser.on('targetcreated', (t) => targets.push(t));

    await clickGamePoint(g.page, ...places[9]);
    await sleep(1000);
    assert.deepStrictEqual(targets.map((t) => t.url()), [], 'the javascript: address opened nothing');
    assert.deepStrictEqual(await g.page.evaluate(() => window.kobiPage.opened), []);
    assert.ok(g.log.some((l) => l.includes('refused to open')), g.log.join('\n'));

    await clickGamePoint(g.page, ...places[8]);
    const tab = await b.browser.waitForTarget((t) => t.url().endsWith(opened), { timeout: 10000 });
    const tabPage = await tab.page();
    await tabPage.waitForFunction(() => document.readyState === 'complete');
    assert.strictEqual(await tabPage.evaluate(() => window.opener), null, 'opened with noopener');
    assert.deepStrictEqual(await g.page.evaluate(() => window.kobiPage.opened), [`${b.server.url}${opened}`]);
    // The host heard that the tab opened: it says so, rather than that nothing could be opened.
    assert.strictEqual(await g.page.evaluate(() => window.kobiPage.notice()), 'Opening the web browser...');
    assert.strictEqual(targets.filter((t) => t.type() === 'page').length, 1, 'one tab, for the web address');
  } finally {
    await b.close();
  }
});

/// A tap where the game draws (x, y) of its own screen, with a finger (the game's size, not the
/// canvas's drawing buffer, which follows the frame rate).
async function tapGamePoint(g, x, y) {
  const p = await g.pagePoint(x, y, await g.page.evaluate(() => window.kobiPage.density().game));
  await g.page.touchscreen.tap(p.x, p.y);
}

/// Where the buttons of `screen` are on the phone, from the automation page at its game size.
async function phonePlaces(b, screen) {
  const g = await openGame(b, { phone: true });
  const [w, h] = await g.page.evaluate(() => kobiGameSize());
  await g.start(['--settings', '/tmp/places.txt', '--start', screen, '--size', `${w}x${h}`]);
  await g.step(2);
  const places = {};
  for (const n of await g.nodes()) if (n.kind === 'button' && n.visible && !(n.tag in places)) places[n.tag] = [n.x, n.y];
  await g.page.close();
  return places;
}

// The run's distance as the page last saved it (the settings are written behind within a second).
const savedDistance = (page) =>
  page.evaluate(() => Number((/(?:^|\n)distance=(\d+)/.exec(FS.readFile('/kobi/settings.txt', { encoding: 'utf8' })) || [])[1]));
/// Whether the run's distance grows over two seconds.
async function driving(page) {
  const before = await savedDistance(page);
  await sleep(2000);
  return (await savedDistance(page)) > before;
}

test('a run sent away (tab hidden, phone turned upright) comes back paused', async () => {
  const b = await openBrowser({ width: 844, height: 390 });
  try {
    const main = await phonePlaces(b, 'Main_page');
    const run = await phonePlaces(b, 'GameScene');
    const comic = await phonePlaces(b, 'comic');
    const g = await openGame(b, { query: '', phone: true });
    const screenIs = (name) => g.page.waitForFunction((n) => window.kobiPage.screen() === n, { timeout: 30000, polling: 50 }, name);
    // Played to a run in progress: the play button, the story's skip (a first visit), the shop closed.
    const toRun = async (first) => {
      await g.page.waitForFunction(() => window.kobiPage.mainPageAt !== null, { timeout: 60000, polling: 50 });
      await screenIs('Main_page');
      await gameSeconds(g.page, 2);  // the buttons slide in
      await tapGamePoint(g, ...main[3]);
      if (first) {
        await screenIs('comic');
        await gameSeconds(g.page, 1);
        await tapGamePoint(g, ...comic[1]);
      }
      await screenIs('GameScene');
      await gameSeconds(g.page, 2);  // the shop opens
      await tapGamePoint(g, ...run[6]);
      assert.strictEqual(await driving(g.page), true, 'the run plays');
    };
    const comesBackPaused = async (what) => {
      await gameSeconds(g.page, 1);  // the pause panel slides in
      assert.strictEqual(await driving(g.page), false, `${what}: the run waits on its pause panel`);
    };

    await toRun(true);
    const other = await b.browser.newPage();
    await other.bringToFront();
    await g.page.waitForFunction(() => document.visibilityState === 'hidden');
    await sleep(300);
    await g.page.bringToFront();
    await g.page.waitForFunction(() => document.visibilityState === 'visible');
    await comesBackPaused('a hidden tab');

    await g.page.reload({ waitUntil: 'load' });
    await toRun(false);
    await g.page.setViewport({ ...PHONE.viewport, width: 390, height: 844, isLandscape: false });
    await g.page.waitForFunction(() => window.kobiPage.area().seen === '390x844');
    await sleep(300);
    await g.page.setViewport(PHONE.viewport);
    await g.page.waitForFunction(() => window.kobiPage.area().seen === '844x390');
    await comesBackPaused('an upright phone');
  } finally {
    await b.close();
  }
});
