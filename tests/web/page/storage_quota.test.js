// A nearly full browser storage: the progress is saved apart from the run recordings, so a
// recording that does not fit never holds back a best distance or an upgrade; the oldest stored
// recordings make room first, and the player is told what was not kept.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const { attach, openBrowser, openGame, profileFolder } = require('./harness');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const ARGS = ['--settings', '/kobi/settings.txt', '--start', 'GameScene', '--seed', '7'];
const RUNS = '/kobi/settings.txt.runs';

/// A quota on the page's IndexedDB: a transaction that would leave more than `budget` bytes of
/// file contents stored is aborted with QuotaExceededError, as a browser does at its quota.
/// `budget` null lifts it. The bytes stored are counted from the database as it is now.
const setQuota = (page, budget) =>
  page.evaluate(async (budget) => {
    const sizeOf = (v) => (v && v.contents ? v.contents.byteLength : 0);
    const sizes = await new Promise((resolve, reject) => {
      const open = indexedDB.open('/kobi');
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const db = open.result, out = new Map();
        const cursor = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').openCursor();
        cursor.onsuccess = () => {
          const c = cursor.result;
          if (!c) {
            db.close();
            return resolve(out);
          }
          out.set(c.key, sizeOf(c.value));
          c.continue();
        };
      };
    });
    window.__kobiQuota = { budget, sizes };
    if (window.__kobiQuotaHooked) return;
    window.__kobiQuotaHooked = true;
    // What a transaction wrote counts once it commits, before its own handlers hear of it.
    const open = IDBDatabase.prototype.transaction;
    IDBDatabase.prototype.transaction = function (...args) {
      const t = open.apply(this, args);
      t.__pending = new Map();
      t.addEventListener('complete', () => t.__pending.forEach((n, k) => window.__kobiQuota.sizes.set(k, n)));
      return t;
    };
    const P = IDBObjectStore.prototype, put = P.put, del = P.delete;
    const pending = (t) => t.__pending;
    const check = (t) => {
      const q = window.__kobiQuota;
      if (q.budget === null || t.__refused) return;
      let total = 0;
      new Map([...q.sizes, ...t.__pending]).forEach((n) => (total += n));
      if (total <= q.budget) return;
      t.__refused = true;
      Object.defineProperty(t, 'error', { value: new DOMException('the quota is used up', 'QuotaExceededError') });
      t.abort();
    };
    P.put = function (value, key) {
      const r = put.call(this, value, key);
      pending(this.transaction).set(key, sizeOf(value));
      check(this.transaction);
      return r;
    };
    P.delete = function (key) {
      const r = del.call(this, key);
      pending(this.transaction).set(key, 0);
      return r;
    };
  }, budget);

/// What IndexedDB holds now: path -> bytes.
const stored = (page) =>
  page.evaluate(
    () =>
      new Promise((resolve, reject) => {
        const open = indexedDB.open('/kobi');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const db = open.result, out = {};
          const cursor = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').openCursor();
          cursor.onsuccess = () => {
            const c = cursor.result;
            if (!c) {
              db.close();
              return resolve(out);
            }
            out[c.key] = c.value && c.value.contents ? new TextDecoder().decode(c.value.contents) : null;
            c.continue();
          };
        };
      }),
  );
const storedTotal = async (page) =>
  Object.values(await stored(page)).reduce((n, text) => n + (text ? Buffer.byteLength(text) : 0), 0);
const storedValue = async (page, key) => {
  const m = new RegExp(`^${key}=(-?\\d+)$`, 'm').exec((await stored(page))['/kobi/settings.txt'] || '');
  return m ? Number(m[1]) : undefined;
};
const allStored = (page) => page.waitForFunction(() => window.kobiPage.stored(), { timeout: 20000, polling: 50 });
const recordings = (g) => g.page.evaluate((dir) => window.kobiAutomation.listFiles(dir).map((f) => f.name).sort(), RUNS);

/// Plays one run to its game over: the shop closed at once, a few seconds of shots at the sky
/// (so the recording is some kilobytes), then the car left to its fate.
async function playToGameOver(g) {
  await g.step(1.2);
  const close = await g.button(6);
  assert.ok(close, "the shop's close button");
  await g.cmd({ cmd: 'tap', x: close.x, y: close.y });
  for (let i = 0; i < 200; ++i) {
    await g.cmd({ cmd: 'tap', x: 300 + (i % 50) * 7, y: 400 + (i % 13) * 11 });
    await g.step(1 / 30);
  }
  assert.ok(await g.reach('AfterGameScreen', 300), 'the run ends');
  await g.step(0.5);
}

// An old recording as the recorder names them (by time, so older sorts first), `bytes` long.
const oldRecording = (n, bytes) => ({
  path: `${RUNS}/run-000000000${n}-00001-00${n}.txt`,
  base64: Buffer.from('#'.repeat(bytes)).toString('base64'),
});

test('a recording that does not fit holds back neither the best distance nor a later upgrade', async () => {
  const profile = profileFolder();
  let b = await openBrowser({ profile });
  try {
    let g = await openGame(b);
    await g.start(ARGS);
    await g.step(0.2);
    await allStored(g.page);
    // Room for the progress to grow a little, not for a run's recording.
    await setQuota(g.page, (await storedTotal(g.page)) + 3000);
    await playToGameOver(g);
    const best = await g.setting('best_distance');
    assert.ok(best > 0, 'the run went some way');
    const [run] = await g.page.evaluate((dir) => window.kobiAutomation.listFiles(dir), RUNS);
    assert.ok(run && run.size > 3000, `the run was recorded in memory, larger than the room left (${run && run.size})`);
    await allStored(g.page);
    assert.strictEqual(await storedValue(g.page, 'best_distance'), best, 'the best distance is stored');
    await g.step(0.1);
    assert.match((await g.cmd({ cmd: 'bridge' })).notice, /storage is full: 1 new run recording not kept/);

    await g.cmd({ cmd: 'set', key: 'cannon', value: 3 });
    await g.step(1 / 60);
    await allStored(g.page);
    assert.strictEqual(await storedValue(g.page, 'cannon'), 3, 'a later upgrade is stored');
    assert.ok(!g.log.some((l) => l.includes('cannot save the game')), g.log.join('\n'));

    await g.page.reload({ waitUntil: 'load' });
    g = attach(g.page);
    await g.start(ARGS);
    assert.strictEqual(await g.setting('best_distance'), best, 'best distance after a reload');
    assert.strictEqual(await g.setting('cannon'), 3, 'cannon after a reload');
  } finally {
    await b.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
});

test('when space is short the oldest recordings are dropped first, and the player is told', async () => {
  const b = await openBrowser();
  try {
    const g = await openGame(b);
    await g.start(ARGS);
    await g.step(0.2);
    const old = [1, 2, 3].map((n) => oldRecording(n, 20000));
    for (const r of old) await g.page.evaluate((p, c) => window.kobiAutomation.writeFile(p, c), r.path, r.base64);
    await allStored(g.page);
    // Room for the progress to grow a little: the new recording goes in once the oldest is gone.
    await setQuota(g.page, (await storedTotal(g.page)) + 3000);
    await playToGameOver(g);
    const [newest] = (await recordings(g)).filter((n) => !n.startsWith('run-000000000'));
    assert.ok(newest, 'the run was recorded');
    const size = (await g.page.evaluate((dir) => window.kobiAutomation.listFiles(dir), RUNS)).find((f) => f.name === newest).size;
    assert.ok(size > 3000 && size < 20000, `the recording (${size} bytes) needs room, less than an old one's`);
    await allStored(g.page);
    const keys = Object.keys(await stored(g.page));
    assert.ok(keys.includes(`${RUNS}/${newest}`), 'the new recording is stored');
    assert.ok(!keys.includes(old[0].path), 'the oldest was dropped');
    assert.ok(keys.includes(old[1].path) && keys.includes(old[2].path), 'the two newer old ones are kept');
    assert.ok(!(await recordings(g)).includes(old[0].path.split('/').pop()), 'and removed from the game too');
    assert.strictEqual(await storedValue(g.page, 'best_distance'), await g.setting('best_distance'));
    await g.step(0.1);
    assert.match((await g.cmd({ cmd: 'bridge' })).notice, /the 1 oldest run recording removed to make room/);
  } finally {
    await b.close();
  }
});

// The groups of one sync are written one after the other while the game plays on: a file that
// goes meanwhile (a queued run sent, a recording pruned) is no failure, and is removed next time.
test('a file removed while its sync is on its way is no failure and is removed from storage', async () => {
  const b = await openBrowser();
  try {
    const g = await openGame(b);
    await g.start(['--settings', '/kobi/settings.txt', '--start', 'Store']);
    await g.step(0.2);
    await allStored(g.page);
    // Each transaction that writes stays open a while, as on a slow phone.
    await g.page.evaluate(() => {
      const open = IDBDatabase.prototype.transaction;
      IDBDatabase.prototype.transaction = function (stores, mode, ...rest) {
        const t = open.call(this, stores, mode, ...rest);
        if (mode === 'readwrite' && window.__kobiHold) {
          const until = performance.now() + 300, store = t.objectStore(t.objectStoreNames[0]);
          (function spin() { if (performance.now() < until) store.count().onsuccess = spin; })();
        }
        return t;
      };
      window.__kobiHold = true;
    });
    const [a, z] = [oldRecording(1, 5000), oldRecording(2, 5000)];
    await g.page.evaluate((a, z) => {
      window.kobiAutomation.writeFile(a.path, a.base64);
      window.kobiAutomation.writeFile(z.path, z.base64);   // the progress is written first, the recordings after
    }, a, z);
    await sleep(100);   // the first group is on its way
    assert.ok(await g.page.evaluate(() => window.kobiPage.storage.busy), 'the sync is on its way');
    await g.page.evaluate((p) => window.kobiAutomation.removeFile(p), a.path);
    await g.page.evaluate(() => { window.__kobiHold = false; });
    await allStored(g.page);
    const keys = Object.keys(await stored(g.page));
    assert.ok(keys.includes(z.path), 'the file that stayed is stored');
    assert.ok(!keys.includes(a.path), 'the one removed is not');
    assert.ok(!g.log.some((l) => l.includes('cannot save')), g.log.join('\n'));
  } finally {
    await b.close();
  }
});

test('progress that no longer fits makes room by dropping the oldest recording', async () => {
  const b = await openBrowser();
  try {
    const g = await openGame(b);
    await g.start(['--settings', '/kobi/settings.txt', '--start', 'Store']);
    await g.step(0.2);
    const old = [1, 2].map((n) => oldRecording(n, 8000));
    for (const r of old) await g.page.evaluate((p, c) => window.kobiAutomation.writeFile(p, c), r.path, r.base64);
    await allStored(g.page);
    await setQuota(g.page, await storedTotal(g.page));   // not one byte more
    await g.cmd({ cmd: 'set', key: 'coins', value: 123456789 });   // the settings and their copy grow
    await g.step(1 / 60);
    await allStored(g.page).catch((e) => { throw new Error(e.message + '\n' + g.log.join('\n')); });
    assert.strictEqual(await storedValue(g.page, 'coins'), 123456789, 'the progress is stored');
    const keys = Object.keys(await stored(g.page));
    assert.deepStrictEqual([keys.includes(old[0].path), keys.includes(old[1].path)], [false, true], 'the oldest recording made room');
    await g.step(0.1);
    assert.match((await g.cmd({ cmd: 'bridge' })).notice, /the 1 oldest run recording removed to make room/);
  } finally {
    await b.close();
  }
});
