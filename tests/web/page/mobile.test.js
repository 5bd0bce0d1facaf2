// What a phone game is expected to do beside its screens: short vibrations for a hit on the car
// and a paid continue (not for a purchase, not with the sound off, not before the player has
// touched the page), and the page's own full-screen and install buttons by their rules.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { openBrowser, openGame, PHONE } = require('./harness');

// navigator.vibrate as a recorder, in place before the page's scripts run.
const STUB_VIBRATE = () => {
  window.kobiTestBuzz = [];
  navigator.vibrate = (pattern) => { window.kobiTestBuzz.push(pattern); return true; };
};
const buzzes = (g) => g.page.evaluate(() => window.kobiTestBuzz.splice(0));

/// A run on the automation page, its shop closed: `buy` first buys an item there.
async function run(b, { touched, soundOn, buy }) {
  const g = await openGame(b, { phone: PHONE });
  await g.page.evaluate(STUB_VIBRATE);
  await g.ready();
  if (touched) await g.page.touchscreen.tap(4, 4);
  const [w, h] = await g.page.evaluate(() => kobiGameSize());
  await g.start(['--settings', '/kobi/settings.txt', '--start', 'GameScene', '--seed', '7', '--size', `${w}x${h}`]);
  await g.cmd({ cmd: 'set', key: 'coins', value: 5000 });
  await g.cmd({ cmd: 'set', key: 'sound_on', value: soundOn ? 1 : 0 });
  await g.step(1.2);
  if (buy) {
    const item = await g.button(1, 'buy_ingame.png');
    await g.cmd({ cmd: 'tap', x: item.x, y: item.y });
    await g.step(0.2);
  }
  const bought = await buzzes(g);
  const close = await g.button(6);
  await g.cmd({ cmd: 'tap', x: close.x, y: close.y });
  let state;
  for (let t = 0; t < 60; ++t) {
    await g.step(1);
    state = await g.cmd({ cmd: 'state' });
    if (state.car_health < 1) break;
  }
  assert.ok(state.car_health < 1, 'the car was hit until it went down');
  const hits = await buzzes(g);
  await g.step(0.6);
  const save = await g.button(1, 'save.png');
  assert.ok(save, 'the save-me prompt is up');
  await g.cmd({ cmd: 'tap', x: save.x, y: save.y });
  await g.step(0.2);
  assert.ok((await g.cmd({ cmd: 'state' })).car_health >= 1, 'the continue was paid');
  const paid = await buzzes(g);
  await g.page.close();
  return { bought, hits, paid };
}

test('vibrations: a hit and a paid continue, with the sound on and the page touched only', async () => {
  const b = await openBrowser({ width: 844, height: 390 });
  try {
    const cases = [
      { name: 'touched, sound on', touched: true, soundOn: true, hits: [[30]], paid: [[90, 60, 160]] },
      { name: 'touched, sound on, a purchase in the shop', touched: true, soundOn: true, buy: true, hits: [[30]], paid: [[90, 60, 160]] },
      { name: 'sound off', touched: true, soundOn: false, hits: [], paid: [] },
      { name: 'never touched', touched: false, soundOn: true, hits: [], paid: [] },
    ];
    for (const c of cases) {
      const got = await run(b, c);
      assert.deepStrictEqual(got.bought, [], `${c.name}: a purchase is no continue`);
      // Hits come in bursts; one buzz for a burst in one moment of real time.
      assert.deepStrictEqual(got.hits.slice(0, c.hits.length), c.hits, `${c.name}: hits ${JSON.stringify(got.hits)}`);
      if (!c.hits.length) assert.deepStrictEqual(got.hits, [], `${c.name}: no buzz for hits`);
      assert.deepStrictEqual(got.paid, c.paid, `${c.name}: the paid continue`);
    }
  } finally {
    await b.close();
  }
});

/// The played page (no automation) on `device`, at the main page, its buttons as shown.
async function playedPage(b, device, { before } = {}) {
  const page = await b.browser.newPage();
  if (device) await page.emulate(device);
  if (before) await before(page);
  await page.goto(`${b.server.url}index.html`, { waitUntil: 'load' });
  await page.waitForFunction(() => kobiPage.screen() === 'Main_page', { timeout: 60000 });
  return page;
}
const shown = (page) => page.evaluate(() => kobiPage.chrome());
const centre = (page, id) =>
  page.evaluate((i) => {
    const r = document.getElementById(i).getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2, w: r.width, h: r.height };
  }, id);

// A browser that offers installation only when the test says so: its own offer is kept out.
const OWN_OFFER_ONLY = (page) =>
  page.evaluateOnNewDocument(() => {
    window.addEventListener('beforeinstallprompt', (e) => { if (!e.kobiTest) e.stopImmediatePropagation(); }, true);
  });

test('the full-screen button: on a touch screen in a browser tab, gone in full screen and when installed', async () => {
  const b = await openBrowser({ width: 844, height: 390 });
  try {
    const desk = await playedPage(b, null, { before: OWN_OFFER_ONLY });
    assert.deepStrictEqual(await shown(desk), { fullscreen: false, install: false }, 'a desktop window has F11');
    await desk.close();

    const installed = await playedPage(b, PHONE, {
      before: (p) => p.evaluateOnNewDocument(() => { Object.defineProperty(navigator, 'standalone', { value: true }); }),
    });
    assert.strictEqual((await shown(installed)).fullscreen, false, 'an installed app is full screen already');
    await installed.close();

    const phone = await playedPage(b, PHONE, { before: OWN_OFFER_ONLY });
    assert.deepStrictEqual(await shown(phone), { fullscreen: true, install: false });
    const at = await centre(phone, 'fullscreen');
    assert.ok(at.w >= 48 && at.h >= 48, `finger-sized: ${at.w} x ${at.h}`);
    const before = await phone.evaluate(() => kobiPage.screen());
    await phone.touchscreen.tap(at.x, at.y);
    await phone.waitForFunction(() => Boolean(document.fullscreenElement), { timeout: 5000 });
    assert.strictEqual((await shown(phone)).fullscreen, false, 'no button in full screen');
    assert.strictEqual(await phone.evaluate(() => kobiPage.screen()), before, 'the tap never reached the game');
    await phone.close();
  } finally {
    await b.close();
  }
});

test('the install button: only while the browser offers installation, and it asks once', async () => {
  const b = await openBrowser({ width: 844, height: 390 });
  try {
    const page = await playedPage(b, PHONE, { before: OWN_OFFER_ONLY });
    assert.strictEqual((await shown(page)).install, false, 'nothing offered yet');
    await page.evaluate(() => {
      window.kobiTestPrompts = 0;
      const offer = new Event('beforeinstallprompt', { cancelable: true });
      offer.kobiTest = true;
      offer.prompt = () => { window.kobiTestPrompts += 1; return Promise.resolve(); };
      offer.userChoice = Promise.resolve({ outcome: 'dismissed' });
      window.dispatchEvent(offer);
    });
    assert.strictEqual((await shown(page)).install, true, 'offered');
    const at = await centre(page, 'install');
    assert.ok(at.w >= 48 && at.h >= 48, `finger-sized: ${at.w} x ${at.h}`);
    await page.touchscreen.tap(at.x, at.y);
    assert.strictEqual(await page.evaluate(() => window.kobiTestPrompts), 1);
    assert.strictEqual((await shown(page)).install, false, 'an offer is asked once');
    await page.close();

    const automated = await openGame(b, { phone: PHONE });
    await automated.start(['--settings', '/kobi/settings.txt', '--start', 'Main_page']);
    assert.strictEqual(await automated.page.evaluate(() => document.getElementById('chrome')), null, 'the automation page has none');
  } finally {
    await b.close();
  }
});

test('held upright, the cover asks to turn the phone, or the device on a tablet', async () => {
  const b = await openBrowser({ width: 844, height: 390 });
  try {
    for (const [name, viewport, word] of [
      ['a phone', { width: 390, height: 844, deviceScaleFactor: 3 }, 'phone'],
      ['a tablet', { width: 820, height: 1180, deviceScaleFactor: 2 }, 'device'],
    ]) {
      const page = await b.browser.newPage();
      await page.emulate({ viewport: { ...viewport, isMobile: true, hasTouch: true, isLandscape: false }, userAgent: PHONE.userAgent });
      await page.goto(`${b.server.url}index.html`, { waitUntil: 'load' });
      await page.waitForFunction(() => getComputedStyle(document.getElementById('rotate')).display === 'flex', { timeout: 20000 });
      const text = await page.evaluate(() => document.getElementById('rotate').textContent.trim());
      assert.strictEqual(text, `Turn your ${word} sideways to play`, name);
      await page.close();
    }
  } finally {
    await b.close();
  }
});
