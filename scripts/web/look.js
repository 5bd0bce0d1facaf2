#!/usr/bin/env node
// Screenshots of the played page (the main page, with the page's own buttons) and of game screens
// (the automation page) at the phone and tablet shapes we check by eye:
//   node scripts/web/look.js OUT_DIR [SCREEN[@SECONDS]...]   (default: played Main_page GameScene)
// "played" is the played page at its main page; SECONDS of game time are stepped before the shot.
// Each shape: 844x390 at 3x, 915x412 at 2.625x with a notch (insets 47,0,47,21), 1180x820 tablet.
'use strict';
const fs = require('fs');
const path = require('path');
const { openBrowser, openGame, gameSeconds } = require('../../tests/web/page/harness');

const SHAPES = [
  { name: '844x390', viewport: { width: 844, height: 390, deviceScaleFactor: 3 } },
  { name: '915x412-notch', viewport: { width: 915, height: 412, deviceScaleFactor: 2.625 }, insets: { left: 47, top: 0, right: 47, bottom: 21 } },
  { name: '1180x820', viewport: { width: 1180, height: 820, deviceScaleFactor: 2 } },
];
const UA = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0.0.0 Mobile Safari/537.36';

async function shoot(b, shape, asked, out) {
  const [screen, seconds] = asked.split('@');
  const phone = { viewport: { ...shape.viewport, isMobile: true, hasTouch: true, isLandscape: true }, userAgent: UA };
  const played = screen === 'played';
  const g = await openGame(b, { phone, query: played ? '' : 'automation=1' });
  if (shape.insets) {
    const cdp = await g.page.createCDPSession();
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: shape.insets });
  }
  if (played) {
    await g.page.waitForFunction(() => kobiPage.screen() === 'Main_page' && !kobiData.holding(), { timeout: 60000 });
    await gameSeconds(g.page, 1.5);  // the buttons slide in, on the game's clock
  } else {
    const [w, h] = await g.page.evaluate(() => kobiGameSize());
    await g.start(['--settings', '/kobi/settings.txt', '--start', screen, '--seed', '7', '--size', `${w}x${h}`]);
    await g.step(seconds ? Number(seconds) : screen === 'GameScene' ? 1.5 : 3);
    await g.page.evaluate(() => { window.kobiAutomation.command(JSON.stringify({ cmd: 'screenshot', path: '/tmp/x.png' })); });
  }
  const file = path.join(out, `${screen}${seconds ? `-${seconds}s` : ''}-${shape.name}.png`);
  await g.page.screenshot({ path: file });
  await g.page.close();
  return file;
}

(async () => {
  const out = process.argv[2];
  const screens = process.argv.length > 3 ? process.argv.slice(3) : ['played', 'Main_page', 'GameScene'];
  fs.mkdirSync(out, { recursive: true });
  const b = await openBrowser({ width: 1180, height: 820 });
  try {
    for (const shape of SHAPES) for (const s of screens) console.log(await shoot(b, shape, s, out));
  } finally {
    await b.close();
  }
})().catch((e) => { console.error(e); process.exit(1); });
