// Progress kept in the browser's storage: an upgrade bought in the store and a plain write
// survive a reload of the page and a restart of the browser on the same profile.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const { attach, openBrowser, openGame, profileFolder } = require('./harness');

const ARGS = ['--settings', '/kobi/settings.txt', '--start', 'Store'];

test('a reload and a browser restart keep coins and upgrades', async () => {
  const profile = profileFolder();
  let b = await openBrowser({ profile });
  try {
    let g = await openGame(b);
    await g.start(ARGS);
    await g.step(1);
    await g.cmd({ cmd: 'set', key: 'coins', value: 3500 });
    await g.step(1 / 60);
    const upgrade = await g.button(1, 'upgrade.png');
    assert.ok(upgrade, 'the cannon\'s upgrade button');
    await g.cmd({ cmd: 'tap', x: upgrade.x, y: upgrade.y });
    await g.step(0.1);
    assert.strictEqual(await g.setting('cannon'), 2);
    assert.strictEqual(await g.setting('coins'), 500);
    // A write that is not flushed reaches the storage within a second.
    await g.cmd({ cmd: 'set', key: 'best_distance', value: 1234 });
    await g.step(1 / 60);
    await new Promise((r) => setTimeout(r, 1200));

    await g.page.reload({ waitUntil: 'load' });
    g = attach(g.page);
    await g.start(ARGS);
    for (const [key, value] of [['coins', 500], ['cannon', 2], ['best_distance', 1234]])
      assert.strictEqual(await g.setting(key), value, `${key} after a reload`);
    const port = b.server.port;
    await b.close();

    b = await openBrowser({ profile, port });
    g = await openGame(b);
    await g.start(ARGS);
    for (const [key, value] of [['coins', 500], ['cannon', 2], ['best_distance', 1234]])
      assert.strictEqual(await g.setting(key), value, `${key} after a browser restart`);
  } finally {
    await b.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
});
