// The installed web app: after one visit the service worker has cached the game, and with the
// server gone the page still loads and plays. The manifest names the icons it offers.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { attach, openBrowser, openGame } = require('./harness');

test('the page starts and plays offline after its first load', async () => {
  const b = await openBrowser();
  try {
    const first = await openGame(b, { query: '' });  // a player's visit: the page registers its worker
    const manifest = await first.page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      return link ? (await fetch(link.href)).json() : null;
    });
    assert.ok(manifest && manifest.icons && manifest.icons.length > 0, 'a manifest with icons');
    // What the rich install prompt wants: an id, a maskable icon, screenshots of a size it takes,
    // each file there at the size the manifest gives.
    assert.ok(typeof manifest.id === 'string' && manifest.id.length > 0, 'the manifest has an id');
    assert.ok(manifest.icons.some((i) => (i.purpose || '').split(' ').includes('maskable')), 'a maskable icon');
    assert.ok(manifest.screenshots && manifest.screenshots.some((s) => s.form_factor === 'wide') &&
              manifest.screenshots.some((s) => !s.form_factor || s.form_factor === 'narrow'), 'screenshots for wide and phone screens');
    const images = [...manifest.icons, ...manifest.screenshots];
    const measured = await first.page.evaluate(async (images) => Promise.all(images.map(async (i) => {
      const r = await fetch(i.src);
      const b = await createImageBitmap(await r.blob());
      return { src: i.src, declared: i.sizes, type: i.type, served: r.headers.get('Content-Type'), size: `${b.width}x${b.height}` };
    })), images);
    for (const m of measured) {
      assert.strictEqual(m.size, m.declared, `${m.src} is ${m.size}, the manifest says ${m.declared}`);
      assert.strictEqual(m.served, m.type, `${m.src} is served as ${m.served}`);
    }
    for (const s of manifest.screenshots) {
      const [w, h] = s.sizes.split('x').map(Number);
      assert.ok(Math.min(w, h) >= 320 && Math.max(w, h) <= 3840 && Math.max(w, h) <= 2.3 * Math.min(w, h), `${s.src}: ${s.sizes} is a size the prompt shows`);
      assert.ok(['image/png', 'image/jpeg'].includes(s.type), `${s.src}: PNG or JPEG`);
    }
    await first.page.evaluate(() => navigator.serviceWorker.ready);
    // Wait until the game's code and every data package are in a cache.
    const wanted = await first.page.evaluate(() => ['kobi.wasm', 'kobi.js', 'data/packs.js', ...KOBI_PACKS.packs.map((p) => p.url)]);
    assert.ok(wanted.length > 4, `more than one data package: ${wanted}`);
    await first.page.waitForFunction(
      async (wanted) => {
        const urls = [];
        for (const name of await caches.keys()) for (const r of await (await caches.open(name)).keys()) urls.push(r.url);
        return wanted.every((f) => urls.some((u) => new URL(u).pathname.endsWith(`/${f}`)));
      },
      { timeout: 60000, polling: 200 },
      wanted,
    );

    await b.server.close();
    const seen = b.server.requests.length;
    await first.page.goto(`${b.server.url}index.html?automation=1`, { waitUntil: 'load' });
    const off = attach(first.page);
    await off.start(['--settings', '/kobi/settings.txt']);
    assert.ok(await off.reach('Main_page', 4), 'the main page, offline');
    assert.strictEqual(b.server.requests.length, seen, 'nothing reached the server');
    assert.ok((await off.nodes()).some((n) => n.kind === 'button' && n.tag === 3), 'the play button is there');
    // The packages fetched in the background (the run, the monsters, the music, the comic) come
    // offline too, and a run's pictures reach their textures.
    const arrived = await first.page.evaluate(() =>
      Promise.race([kobiData.whenAll().then(() => kobiData.packs.map((p) => p.bytes.length)), new Promise((r) => setTimeout(() => r(null), 20000))]));
    assert.deepStrictEqual(arrived, await first.page.evaluate(() => KOBI_PACKS.packs.map((p) => p.bytes)));
    const play = await off.button(3);
    await off.cmd({ cmd: 'tap', x: play.x, y: play.y });
    assert.ok(await off.reach('comic', 4), 'the story comic (a first run starts with it), offline');
    await off.step(1);
    const later = await first.page.evaluate(() => kobiData.asked.filter((n) => KOBI_PACKS.files[n][0] > 0));
    assert.ok(later.length > 0, 'the comic asked for pictures of a package fetched in the background');
    assert.strictEqual(await first.page.evaluate(() => kobiData.waiting), 0, 'and they are in their textures');
  } finally {
    await b.close();
  }
});
