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
    await first.page.evaluate(() => navigator.serviceWorker.ready);
    // Wait until the game's code and data are in a cache.
    await first.page.waitForFunction(
      async () => {
        const urls = [];
        for (const name of await caches.keys()) for (const r of await (await caches.open(name)).keys()) urls.push(r.url);
        return ['kobi.wasm', 'kobi.data', 'kobi.js'].every((f) => urls.some((u) => new URL(u).pathname.endsWith(`/${f}`)));
      },
      { timeout: 60000, polling: 200 },
    );

    await b.server.close();
    const seen = b.server.requests.length;
    await first.page.goto(`${b.server.url}index.html?automation=1`, { waitUntil: 'load' });
    const off = attach(first.page);
    await off.start(['--settings', '/kobi/settings.txt']);
    assert.ok(await off.reach('Main_page', 4), 'the main page, offline');
    assert.strictEqual(b.server.requests.length, seen, 'nothing reached the server');
    assert.ok((await off.nodes()).some((n) => n.kind === 'button' && n.tag === 3), 'the play button is there');
  } finally {
    await b.close();
  }
});
