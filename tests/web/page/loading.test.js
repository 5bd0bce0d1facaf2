// The data packages as a player meets them: the main page waits for no package fetched after
// it, and once the run's package is in, a run's small pictures (sprites, buttons) are in their
// textures the moment the run asks for them; only big layers are decoded on the ask.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { openBrowser, openGame } = require('./harness');

test('the main page needs only the first two packages, and a run waits for no small picture', async () => {
  const b = await openBrowser();
  try {
    const g = await openGame(b);
    await g.start(['--settings', '/kobi/settings.txt']);
    assert.ok(await g.reach('Main_page', 4), 'the main page');
    const late = await g.page.evaluate(() => kobiData.asked.filter((n) => KOBI_PACKS.files[n][0] > 1));
    assert.deepStrictEqual(late, [], 'the splash and the main page ask for nothing of the later packages');

    // Every package in and decoded ahead, then a run from a fresh start.
    await g.page.evaluate(async () => {
      await kobiData.whenAll();
      await Promise.all(Object.values(kobiData.decoding).map((p) => p.catch(() => null)));
    });
    await g.cmd({ cmd: 'quit' });
    await g.page.goto(`${b.server.url}index.html?automation=1`, { waitUntil: 'load' });
    const again = await openGame(b);
    await again.page.evaluate(async () => {
      await kobiData.whenAll();
      await Promise.all(Object.values(kobiData.decoding).map((p) => p.catch(() => null)));
    });
    const waited = await again.page.evaluate(() => {
      const r = kobiAutomation.start(['--settings', '/kobi/run.txt', '--start', 'GameScene']);
      if (!r.ok) return { error: JSON.stringify(r) };
      kobiAutomation.run(JSON.stringify({ cmd: 'step', seconds: 2 }));
      const small = (n) => KOBI_PACKS.files[n][3] * KOBI_PACKS.files[n][4] <= 300 * 300;
      return { asked: kobiData.asked.filter(small).length, awaited: Object.keys(kobiData.awaited).filter(small) };
    });
    assert.ok(!waited.error, waited.error);
    assert.ok(waited.asked > 5, `the run asked for its sprites (${waited.asked})`);
    assert.deepStrictEqual(waited.awaited, [], 'no small picture is awaited');
  } finally {
    await b.close();
  }
});
