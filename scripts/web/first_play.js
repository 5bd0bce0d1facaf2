// The first PLAY of a first visit on an emulated link, as a player meets it (scripts/web/bench.js
// reports it with the throttled visit): the page played as it is, PLAY tapped 2 s after the main
// page, then
//   story: the time from PLAY to the story's first screen whole on screen (nothing awaited);
//   run:   the story skipped at once, the time from PLAY to the first run's screen whole with
//          its shop open, and to the package of its first road (the run plays on from there
//          without a wait for its enemies);
// both in ms from the tap, with the package each first screen waited for.
'use strict';
const { launchChromium } = require('./chromium');

const SIZE = [1024, 768];

/// Where the buttons of `screen` are at the bench's size, from an automation page on a fast link.
async function buttonPlaces(server, screen) {
  const c = await launchChromium({ width: SIZE[0], height: SIZE[1] });
  try {
    const page = (await c.browser.pages())[0];
    await page.goto(`${server.url}index.html?automation=1`, { waitUntil: 'load' });
    return await page.evaluate(async (screen, size) => {
      await window.kobiAutomation.ready;
      const r = window.kobiAutomation.start(['--settings', '/tmp/places.txt', '--start', screen, '--size', size.join('x')]);
      if (!r.ok) throw new Error(JSON.stringify(r));
      window.kobiAutomation.run(JSON.stringify({ cmd: 'step', seconds: 2 }));
      const places = {};
      for (const n of JSON.parse(window.kobiAutomation.run(JSON.stringify({ cmd: 'nodes' }))).nodes)
        if (n.kind === 'button' && n.visible && !(n.tag in places)) places[n.tag] = [n.x, n.y];
      return places;
    }, screen, SIZE);
  } finally {
    await c.close();
  }
}

/// In the played page: waits until `screen` is up with no picture awaited (and `extra()` holds);
/// the performance.now() of that moment.
const SETTLED = `(screen, extra) => new Promise((resolve) => {
  const check = () => {
    if (kobiPage.screen() === screen && !kobiData.holding() && (!extra || extra())) resolve(performance.now());
    else setTimeout(check, 10);
  };
  check();
})`;

async function firstPlay(server, link, places) {
  const out = {};
  for (const skip of [false, true]) {
    const c = await launchChromium({ width: SIZE[0], height: SIZE[1] });
    try {
      const page = (await c.browser.pages())[0];
      const cdp = await page.target().createCDPSession();
      await cdp.send('Network.enable');
      await cdp.send('Network.emulateNetworkConditions', {
        offline: false, latency: link.latency, downloadThroughput: link.down, uploadThroughput: link.up,
      });
      await page.goto(`${server.url}index.html`, { waitUntil: 'load' });
      await page.waitForFunction(() => window.kobiPage && window.kobiPage.mainPageAt !== null, { timeout: 120000, polling: 20 });
      await new Promise((r) => setTimeout(r, 2000));
      const r = await page.evaluate(async (places, skip, settled) => {
        const wait = eval(settled);   // eslint-disable-line no-eval
        const tap = (p) => { ccall('kobi_touch', null, ['number', 'number', 'number'], [0, p[0], p[1]]);
                             ccall('kobi_touch', null, ['number', 'number', 'number'], [2, p[0], p[1]]); };
        const packOf = (names) => [...new Set(names.map((n) => KOBI_PACKS.packs[KOBI_PACKS.files[n][0]].name))];
        kobiData.asked = [];
        const at = performance.now();
        tap(places.main[3]);
        const story = await wait('comic');
        const storyAsked = packOf(kobiData.asked);
        if (!skip) return { story_ms: story - at, story_waits_for: storyAsked };
        kobiData.asked = [];
        // Skipped as soon as the skip takes a tap (the story's screen may still be fading in).
        while (kobiPage.screen() === 'comic') {
          tap(places.comic[1]);
          await new Promise((r) => setTimeout(r, 100));
        }
        // The run's screen with its shop open (its buy button drawn), nothing awaited.
        const run = await wait('GameScene', () => kobiData.asked.includes('buy_ingame.png'));
        const road = KOBI_PACKS.packs.findIndex((p) => p.name === 'road');
        const roadAt = road >= 0 ? await kobiData.packs[road].promise.then(() => kobiData.packs[road].at) : null;
        const all = await kobiData.whenAll().then(() => Math.max(...kobiData.packs.map((p) => p.at)));
        return { run_ms: run - at, run_waits_for: packOf(kobiData.asked), road_package_ms: roadAt === null ? null : Math.max(0, roadAt - at),
                 all_packages_ms: all - at };
      }, places, skip, SETTLED);
      Object.assign(out, r);
    } finally {
      await c.close();
    }
  }
  return out;
}

module.exports = { buttonPlaces, firstPlay };
