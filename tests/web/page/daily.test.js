// Today's challenge on the web build, on a phone: started from the leaderboard panel's Daily
// tab, the day's run is played and kept with the recordings, naming its day, and the settings
// in the browser's storage are byte for byte what they were before it.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { openBrowser, openGame } = require('./harness');

// Port 9 on loopback: nothing answers there; the panel still has its tabs.
const CONF = Buffer.from('scores_url = http://127.0.0.1:9/\n').toString('base64');
const ARGS = ['--settings', '/kobi/settings.txt', '--config', '/kobi/kobi.conf', '--start', 'Main_page'];

async function tapOverlay(g, text) {
  const r = await g.cmd({ cmd: 'nodes' });
  const b = (r.overlay || []).find((n) => n.text === text && n.visible !== false);
  assert.ok(b, `the panel's "${text}" button`);
  await g.cmd({ cmd: 'tap', x: b.x, y: b.y });
}

test('the daily run on a phone leaves the settings as they were and is kept naming its day', async () => {
  const b = await openBrowser();
  try {
    const g = await openGame(b, { phone: true });
    await g.ready();
    await g.page.evaluate((c) => window.kobiAutomation.writeFile('/kobi/kobi.conf', c), CONF);
    await g.start(ARGS);
    await g.step(1.5);
    await g.cmd({ cmd: 'set', key: 'coins', value: 4321 });  // the player's own progress
    await g.step(1.5);  // written behind
    const before = await g.page.evaluate(() => window.kobiAutomation.readFile('/kobi/settings.txt'));
    assert.ok(before, 'the settings are kept');
    const board = await g.button(6, 'm_6.png');
    assert.ok(board, 'the main page\'s leaderboard button');
    await g.cmd({ cmd: 'tap', x: board.x, y: board.y });
    await g.step(0.6);
    await tapOverlay(g, 'Daily');
    await g.step(0.3);
    await tapOverlay(g, 'Play today\'s road');
    assert.ok(await g.reach('GameScene', 5), 'the day\'s run comes in');
    assert.notStrictEqual(await g.setting('coins'), 4321, 'played on the day\'s coins');
    await g.step(1.2);
    const close = await g.button(6);
    assert.ok(close, 'the shop\'s close button');
    await g.cmd({ cmd: 'tap', x: close.x, y: close.y });
    for (let i = 0; i < 600 && (await g.screen()) === 'GameScene'; i++) await g.step(1);
    assert.ok(await g.reach('Main_page', 10), 'back on the main page after the run');
    assert.strictEqual(await g.setting('coins'), 4321, 'the player\'s coins back');
    await g.step(2);
    const after = await g.page.evaluate(() => window.kobiAutomation.readFile('/kobi/settings.txt'));
    assert.strictEqual(after, before, 'the settings byte for byte as they were');
    const today = new Date().toISOString().slice(0, 10);
    const runs = await g.page.evaluate(() => {
      const A = window.kobiAutomation;
      return A.listFiles('/kobi/settings.txt.runs').filter((f) => f.name.endsWith('.txt'))
        .map((f) => atob(A.readFile(`/kobi/settings.txt.runs/${f.name}`) || ''));
    });
    assert.ok(runs.some((r) => r.includes(`\ndaily ${today}\n`)), 'the daily run is kept naming its day');
  } finally {
    await b.close();
  }
});
