#!/usr/bin/env node
// Screenshots, as the phone shows them, of a run's HUD and of the save-me prompt drawn at the
// page's lowest drawing density and at the full one, for checking by eye that text stays
// readable when a slow phone draws fewer pixels:
//   node scripts/web/low_density.js OUT_DIR        (the build in $KOBI_WEB_DIR or build-web/)
// Shapes: 844x390 at 3x (19.5:9) and 960x412 at 2.625x (21:9).
'use strict';
const fs = require('fs');
const path = require('path');
const { openBrowser, openGame } = require('../../tests/web/page/harness');

const SHAPES = [
  { name: '844x390', viewport: { width: 844, height: 390, deviceScaleFactor: 3 } },
  { name: '960x412', viewport: { width: 960, height: 412, deviceScaleFactor: 2.625 } },
];
const UA = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0.0.0 Mobile Safari/537.36';

/// The frame drawn at `scale` (null: the page's floor), as the page shows it, into `file`.
async function shot(g, scale, file) {
  await g.page.evaluate((s) => kobiPage.setDensity(s === null ? kobiPage.density().floor : s), scale);
  await g.cmd({ cmd: 'screenshot', path: '/tmp/shot.png' });
  await g.page.screenshot({ path: file });
  await g.page.evaluate(() => kobiPage.setDensity(1));
  return file;
}

async function shoot(b, shape, out) {
  const phone = { viewport: { ...shape.viewport, isMobile: true, hasTouch: true, isLandscape: true }, userAgent: UA };
  const g = await openGame(b, { phone });
  const [w, h] = await g.page.evaluate(() => kobiGameSize());
  await g.start(['--settings', '/kobi/settings.txt', '--start', 'GameScene', '--seed', '7', '--size', `${w}x${h}`]);
  await g.step(1.2);
  const close = await g.button(6);
  await g.cmd({ cmd: 'tap', x: close.x, y: close.y });
  await g.step(4);
  const files = [];
  const floor = await g.page.evaluate(() => kobiPage.density().floor);
  const low = `${Math.round(w * floor)}x${Math.round(h * floor)}`;
  files.push(await shot(g, 1, path.join(out, `run-${shape.name}-full.png`)));
  files.push(await shot(g, null, path.join(out, `run-${shape.name}-low-${low}.png`)));
  for (let t = 0; t < 90; ++t) {
    await g.step(1);
    if ((await g.cmd({ cmd: 'state' })).car_health < 1) break;
  }
  await g.step(0.8);
  if (await g.button(1, 'save.png')) {
    files.push(await shot(g, 1, path.join(out, `saveme-${shape.name}-full.png`)));
    files.push(await shot(g, null, path.join(out, `saveme-${shape.name}-low-${low}.png`)));
  }
  await g.page.close();
  return files;
}

(async () => {
  const out = process.argv[2];
  if (!out) {
    process.stderr.write('usage: low_density.js OUT_DIR\n');
    process.exit(2);
  }
  fs.mkdirSync(out, { recursive: true });
  const b = await openBrowser({ width: 960, height: 412 });
  try {
    for (const shape of SHAPES) for (const f of await shoot(b, shape, out)) console.log(f);
  } finally {
    await b.close();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
