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

// A first visit on a slow link: PLAY needs only what comes right after the main page. The story's
// first screen and the first run's screen with its shop wait for nothing fetched after the
// `play` package, the first road's enemies, shots and blasts for nothing after `road`, and the
// run's end (the save-me prompt, the after-game screen) for nothing after `end`.
test('each first screen after PLAY waits only for the packages fetched first', async () => {
  const b = await openBrowser();
  try {
    const g = await openGame(b);
    await g.start(['--settings', '/kobi/settings.txt', '--seed', '3']);
    assert.ok(await g.reach('Main_page', 6), 'the main page');
    await g.step(2);
    // The packages of the pictures asked for since the last look.
    const asked = () =>
      g.page.evaluate(() => {
        const out = kobiData.asked.map((n) => [n, KOBI_PACKS.files[n][0]]);
        kobiData.asked = [];
        return out;
      });
    const order = await g.page.evaluate(() => KOBI_PACKS.packs.map((p) => p.name));
    const after = (list, pack) => {
      const last = order.indexOf(pack);
      assert.ok(last > 0, `there is a ${pack} package: ${order}`);
      return list.filter(([, i]) => i > last).map(([n, i]) => `${n} (${order[i]})`);
    };
    await asked();

    const play = await g.button(3, 'm_3.png');
    await g.cmd({ cmd: 'tap', x: play.x, y: play.y });
    assert.ok(await g.reach('comic', 4), 'a first PLAY opens the story');
    const story = await asked();
    assert.ok(story.length > 0, 'the story asked for its pictures');
    assert.deepStrictEqual(after(story, 'play'), [], "the story's first screen");

    const skip = await g.button(1);
    await g.cmd({ cmd: 'tap', x: skip.x, y: skip.y });
    assert.ok(await g.reach('GameScene', 4), 'the story skipped, the run');
    await g.step(1.5);  // the shop opens
    const run = await asked();
    assert.ok(run.some(([n]) => n === 'buy_ingame.png'), 'the shop is open');
    assert.deepStrictEqual(after(run, 'play'), [], 'the run and its shop');

    const close = await g.button(6);
    await g.cmd({ cmd: 'tap', x: close.x, y: close.y });
    const size = (await g.cmd({ cmd: 'state' })).screen_size;
    // The first road until the car is lost, the turret firing at the sky, a cannon shot every
    // 5 s; then the save-me prompt and the after-game screen.
    let road = [], end = [];
    for (let t = 0; t < 60 && (await g.screen()) === 'GameScene'; ++t) {
      if (t % 5 === 0) {
        const cannon = (await g.nodes()).find((n) => n.visible && n.kind === 'button' && n.picture === 'canon.png');
        if (cannon) await g.cmd({ cmd: 'tap', x: cannon.x, y: cannon.y });
        await g.cmd({ cmd: 'touch', phase: 'began', x: size[0] * 0.7, y: size[1] * 0.7 });
      }
      await g.step(1);
      const now = await asked();
      if (!end.length && !now.some(([n]) => n === 'save.png')) road = road.concat(now);
      else end = end.concat(now);
    }
    assert.ok(road.length > 10, `the road asked for its enemies and shots (${road.length})`);
    assert.deepStrictEqual(after(road, 'road'), [], 'the first road');
    assert.ok(end.length > 0, 'the run ended');
    assert.deepStrictEqual(after(end, 'end'), [], "the run's end");
  } finally {
    await b.close();
  }
});
