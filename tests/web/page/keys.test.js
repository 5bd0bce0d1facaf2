// The keyboard through the page: a key held down presses its button once, however many repeats
// the browser sends while it is held.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { openBrowser, openGame } = require('./harness');

test('a held key presses its button once; the browser\'s repeats are dropped', async () => {
  const b = await openBrowser();
  try {
    const g = await openGame(b);
    await g.start(['--settings', '/kobi/settings.txt', '--start', 'Main_page']);
    await g.step(1);
    assert.strictEqual(await g.setting('sound_on'), 1);
    await g.page.evaluate(() => {
      window.kobiTestRepeats = [];
      window.addEventListener('keydown', (e) => window.kobiTestRepeats.push(e.repeat));
    });
    // M is the sound toggle. Held down: the first keydown, then the browser's repeats.
    for (let i = 0; i < 4; ++i) await g.page.keyboard.down('m');
    assert.deepStrictEqual(await g.page.evaluate(() => window.kobiTestRepeats), [false, true, true, true]);
    await g.page.keyboard.up('m');
    await g.step(0.2);
    assert.strictEqual(await g.setting('sound_on'), 0, 'one press: sound off, not toggled back and forth');
    await g.page.keyboard.press('m');
    await g.step(0.2);
    assert.strictEqual(await g.setting('sound_on'), 1, 'a new press after the key came up');
  } finally {
    await b.close();
  }
});
