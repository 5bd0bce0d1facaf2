// The shared board's key and the runs waiting for the server live in the browser's storage beside
// the settings: a run played with the server down is still queued, under the same key, after a reload.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const { attach, openBrowser, openGame, profileFolder } = require('./harness');

// Port 9 on loopback: nothing answers there.
const CONF = Buffer.from('scores_url = http://127.0.0.1:9/\n').toString('base64');
const ARGS = ['--settings', '/kobi/settings.txt', '--config', '/kobi/kobi.conf', '--start', 'GameScene', '--seed', '7'];

async function scoresFiles(g) {
  return g.page.evaluate(() => {
    const A = window.kobiAutomation;
    return {
      player: A.readFile('/kobi/settings.scores/player.txt'),
      queue: A.listFiles('/kobi/settings.scores/queue').map((f) => f.name).filter((n) => n.endsWith('.json')),
    };
  });
}

test('a run queued while the server is down and the key survive a reload', async () => {
  const profile = profileFolder();
  const b = await openBrowser({ profile });
  try {
    let g = await openGame(b);
    await g.ready();
    await g.page.evaluate((c) => window.kobiAutomation.writeFile('/kobi/kobi.conf', c), CONF);
    await g.start(ARGS);
    await g.step(1.2);  // the shop opens
    const close = await g.button(6);
    assert.ok(close, 'the shop\'s close button');
    await g.cmd({ cmd: 'tap', x: close.x, y: close.y });
    assert.ok(await g.reach('AfterGameScreen', 300), 'the run ends');
    await g.step(2);
    const before = await scoresFiles(g);
    assert.ok(before.player, 'the key pair is kept');
    assert.strictEqual(before.queue.length, 1, 'the run waits in the queue');
    // Every file the game wrote is in the page's storage before the reload.
    await g.page.waitForFunction(() => window.kobiPage.stored(), { timeout: 30000, polling: 50 });

    await g.page.reload({ waitUntil: 'load' });
    g = attach(g.page);
    await g.ready();
    const after = await scoresFiles(g);
    assert.strictEqual(after.player, before.player, 'the same key after a reload');
    assert.deepStrictEqual(after.queue, before.queue, 'the same run waiting after a reload');
  } finally {
    await b.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
});
