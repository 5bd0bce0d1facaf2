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
    const server = b.server;  // the same origin for the restarted browser
    await b.chromium.close();

    b = await openBrowser({ profile, server });
    g = await openGame(b);
    await g.start(ARGS);
    for (const [key, value] of [['coins', 500], ['cannon', 2], ['best_distance', 1234]])
      assert.strictEqual(await g.setting(key), value, `${key} after a browser restart`);
  } finally {
    await b.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
});

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/// The settings file as IndexedDB holds it now (read straight from the database, so that the
/// look itself starts no sync), or null.
function storedSettings(page) {
  return page.evaluate(
    () =>
      new Promise((resolve, reject) => {
        const open = indexedDB.open('/kobi');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const db = open.result;
          const get = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').get('/kobi/settings.txt');
          get.onerror = () => reject(get.error);
          get.onsuccess = () => {
            db.close();
            resolve(get.result ? new TextDecoder().decode(get.result.contents) : null);
          };
        };
      }),
  );
}
const storedValue = async (page, key) => {
  const m = new RegExp(`^${key}=(-?\\d+)$`, 'm').exec((await storedSettings(page)) || '');
  return m ? Number(m[1]) : undefined;
};
const allStored = (page) => page.waitForFunction(() => window.kobiPage.stored(), { timeout: 20000, polling: 50 });

// Test hooks on the page's IndexedDB: `refuse` aborts every transaction that writes, as a full
// quota does (IDBFS then never answers); `holdMs` keeps each one that writes open that long
// after its writes, as a slow disk does.
const idbHooks = (page, hooks) =>
  page.evaluate((h) => {
    if (!window.__kobiOpen) {
      window.__kobiOpen = IDBDatabase.prototype.transaction;
      IDBDatabase.prototype.transaction = function (stores, mode, ...rest) {
        const t = window.__kobiOpen.call(this, stores, mode, ...rest);
        const hk = window.__kobiHooks;
        if (mode === 'readwrite' && hk.refuse) setTimeout(() => t.abort(), 0);
        if (mode === 'readwrite' && hk.holdMs > 0) {
          const until = performance.now() + hk.holdMs, store = t.objectStore(t.objectStoreNames[0]);
          (function spin() {
            if (performance.now() < until) store.count().onsuccess = spin;
          })();
        }
        return t;
      };
    }
    window.__kobiHooks = h;
  }, { refuse: false, holdMs: 0, ...hooks });
const refuseWrites = (page, refuse) => idbHooks(page, { refuse });

test('an aborted sync ends, tells the player once, and saving resumes when storage takes writes again', async () => {
  const b = await openBrowser();
  try {
    const g = await openGame(b);
    await g.start(ARGS);
    await g.step(0.5);
    await g.cmd({ cmd: 'set', key: 'coins', value: 1111 });
    await allStored(g.page);
    assert.strictEqual(await storedValue(g.page, 'coins'), 1111);

    await refuseWrites(g.page, true);
    await g.cmd({ cmd: 'set', key: 'coins', value: 2222 });
    // The aborted sync ends: nothing stays busy for the rest of the session.
    await g.page.waitForFunction(() => !window.kobiPage.storage.busy && window.kobiPage.storage.failing, { timeout: 8000 });
    await g.step(0.1);
    assert.match((await g.cmd({ cmd: 'bridge' })).notice, /Cannot save your progress/);
    await g.cmd({ cmd: 'set', key: 'coins', value: 3333 });
    await sleep(2500);  // a retry fails too
    await g.step(0.1);
    const told = g.log.filter((l) => l.includes("cannot save the game in the browser's storage"));
    assert.strictEqual(told.length, 1, g.log.join('\n'));
    assert.strictEqual(await storedValue(g.page, 'coins'), 1111, 'nothing half written');
    assert.strictEqual(await g.page.evaluate(() => window.kobiPage.stored()), false);

    await refuseWrites(g.page, false);  // space comes back
    await allStored(g.page);
    assert.strictEqual(await storedValue(g.page, 'coins'), 3333, 'the next retry saved what was held');
    assert.ok(g.log.some((l) => l.includes('works again')), g.log.join('\n'));
  } finally {
    await b.close();
  }
});

test('a write made while a sync is on its way is stored once that sync ends', async () => {
  const b = await openBrowser();
  try {
    const g = await openGame(b);
    await g.start(ARGS);
    await g.step(0.5);
    await allStored(g.page);
    await idbHooks(g.page, { holdMs: 400 });
    await g.cmd({ cmd: 'set', key: 'coins', value: 4444 });  // its sync writes, then stays open
    await sleep(150);
    await g.cmd({ cmd: 'set', key: 'coins', value: 5555 });  // while it is on its way
    const overlapped = await g.page.evaluate(() => window.kobiPage.storage.busy);
    await idbHooks(g.page, {});
    assert.ok(overlapped, 'the second write came while the first sync ran');
    await sleep(1500);  // no command and no frame: only the end of the first sync starts another
    assert.strictEqual(await storedValue(g.page, 'coins'), 5555);
  } finally {
    await b.close();
  }
});

/// One frame and the balance it leaves, in one turn of the page: no time passes between the
/// credit and the answer.
const frameAndCoins = (g) =>
  g.page.evaluate(() => {
    const A = window.kobiAutomation;
    A.command(JSON.stringify({ cmd: 'step', seconds: 1 / 60 }));
    return JSON.parse(A.command(JSON.stringify({ cmd: 'settings' }))).settings.coins;
  });

// The sandbox store sells pack 4; the browser is killed a few milliseconds after the coin
// store shows the credit. The restarted game has the coins, whatever the moment.
test('a coin pack credited just before the browser dies is kept', async () => {
  const store = ['--settings', '/kobi/settings.txt', '--start', 'StoreCoins', '--store', 'sandbox'];
  for (const delay of [0, 5, 15, 30, 50]) {
    const profile = profileFolder();
    let b = await openBrowser({ profile });
    try {
      let g = await openGame(b);
      await g.start(store);
      await idbHooks(g.page, { holdMs: 100 });  // each sync takes a tenth of a second, as on a slow phone
      await g.step(2);
      const before = await g.setting('coins');
      const pack = await g.button(4);
      assert.ok(pack, 'the lower right pack');
      await g.cmd({ cmd: 'tap', x: pack.x, y: pack.y });
      await g.step(0.1);
      const buy = (await g.cmd({ cmd: 'nodes' })).overlay.find((n) => n.text === 'Buy');
      assert.ok(buy, 'the sandbox store asks');
      await g.cmd({ cmd: 'tap', x: buy.x, y: buy.y });
      let shown = false;
      for (let i = 0; i < 900 && !shown; ++i) shown = (await frameAndCoins(g)) === before + 125000;
      assert.ok(shown, 'credited');
      await sleep(delay);
      b.browser.process().kill('SIGKILL');
      const server = b.server;  // the same origin for the restarted browser
      await new Promise((r) => (b.browser.process().exitCode !== null ? r() : b.browser.process().once('exit', r)));

      b = await openBrowser({ profile, server });
      g = await openGame(b);
      await g.start(store);
      await g.step(0.5);
      assert.strictEqual(await g.setting('coins'), before + 125000, `killed ${delay} ms after the credit showed`);
      assert.strictEqual(await g.setting('coins_tag_add'), 0);
      await g.step(0.5);
      assert.strictEqual(await g.setting('coins'), before + 125000, 'credited once');
    } finally {
      await b.close().catch(() => {});
      fs.rmSync(profile, { recursive: true, force: true });
    }
  }
});
