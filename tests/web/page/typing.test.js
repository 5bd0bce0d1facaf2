// Typing the player's name on the page's keyboard: the letters reach the open name box (M types
// a letter, not the sound toggle), Backspace deletes and Enter saves.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { openBrowser, openGame } = require('./harness');

const CONFIG = '/tmp/kobi-web-config-kobi.conf';

test('a name typed on the keyboard reaches the name box and is saved, and M types a letter', async () => {
  const b = await openBrowser();
  try {
    const g = await openGame(b);
    await g.ready();
    await g.page.evaluate((p, data) => window.kobiAutomation.writeFile(p, data), CONFIG,
      Buffer.from('scores_url = http://127.0.0.1:9/\n').toString('base64'));
    await g.start(['--settings', '/kobi/settings.txt', '--config', CONFIG, '--start', 'Main_page']);
    await g.step(1.5);
    await g.openLeaderboard();
    await g.tapOverlay('Change name', 0.2);
    const sound = await g.setting('sound_on');
    for (let i = 0; i < 20; ++i) await g.page.keyboard.press('Backspace');
    await g.page.keyboard.type('Mia P');
    await g.step(0.2);
    assert.ok((await g.overlayTexts()).includes('Mia P_'), (await g.overlayTexts()).join(' | '));
    assert.strictEqual(await g.setting('sound_on'), sound, 'M and P typed letters');
    await g.page.keyboard.press('Backspace');
    await g.page.keyboard.press('Backspace');
    await g.page.keyboard.press('Enter');
    await g.step(0.3);
    assert.ok((await g.overlayTexts()).includes('Playing as Mia'), (await g.overlayTexts()).join(' | '));
  } finally {
    await b.close();
  }
});
