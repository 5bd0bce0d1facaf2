// The web build draws what the desktop draws: for the same seed, screen size, settings and
// frame, the web screenshot (scripts/kobi-web) and the desktop's headless one ($KOBI_DESKTOP_BINARY)
// differ by a small mean per-pixel difference, on the main page, the run's shop, a busy run and
// the host's panels (the leaderboard, the confirm box).
// The pictures and the measured values are left in $KOBI_PIXELS_DIR (a temp folder by default).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { converse, endAll } = require('../conversation');
const { readPng, meanPixelDifference } = require('../../../scripts/web/png');
const { WEB_DIR } = require('./harness');

const DESKTOP = process.env.KOBI_DESKTOP_BINARY || path.join(__dirname, '..', '..', '..', 'build', 'kobi');
const WEB = path.join(__dirname, '..', '..', '..', 'scripts', 'kobi-web');
// Mean absolute difference of red, green and blue over all pixels, on the 0-255 scale. Both
// draw the same pictures with the same formulas; what differs is how WebGL and the desktop's
// software renderer filter scaled pictures, blend edges and rasterise text.
const BOUND = 6.0;
const SIZE = '1024x768';

test.after(endAll);  // a game left running by a failed assertion goes

const OUT = process.env.KOBI_PIXELS_DIR || fs.mkdtempSync(path.join(os.tmpdir(), 'kobi-pixels-'));

/// Plays `scene` on one binary and returns the screenshot's path.
async function shoot(binary, which, scene) {
  const dir = path.join(OUT, which);
  fs.mkdirSync(dir, { recursive: true });
  const settings = path.join(dir, `${scene.name}-settings.txt`);
  for (const f of fs.readdirSync(dir)) if (f.startsWith(`${scene.name}-settings`)) fs.rmSync(path.join(dir, f), { recursive: true, force: true });
  for (const [name, text] of Object.entries(scene.files || {})) fs.writeFileSync(path.join(dir, `${scene.name}-settings${name}`), text);
  if (scene.before) {
    const setup = converse(binary, ['--headless', '--settings', settings, '--size', SIZE], { KOBI_WEB_DIR: WEB_DIR });
    for (const [key, value] of scene.before) await setup.ask({ cmd: 'set', key, value });
    await setup.ask({ cmd: 'step', seconds: 1 / 60 });
    await setup.end();
  }
  const k = converse(binary, ['--headless', '--settings', settings, '--size', SIZE, '--seed', '7', ...scene.args], { KOBI_WEB_DIR: WEB_DIR });
  try {
    await scene.play(k);
    const shot = path.join(dir, `${scene.name}.png`);
    const r = await k.ask({ cmd: 'screenshot', path: shot });
    assert.ok(r && r.ok, `${which} ${scene.name}: ${JSON.stringify(r)}\n${k.stderr()}`);
    return shot;
  } finally {
    await k.end();
  }
}

async function tapButton(k, tag) {
  const nodes = (await k.ask({ cmd: 'nodes' })).nodes;
  const b = nodes.find((n) => n.visible && n.kind === 'button' && n.tag === tag);
  assert.ok(b, `button ${tag}`);
  await k.ask({ cmd: 'tap', x: b.x, y: b.y });
}

// The host's panels over the main page and the coin store: the board with its rows and medals,
// and the sandbox store's confirm box.
const BOARD = '3120\n2875\n1402\n980\n455\n#end 5\n';

const SCENES = [
  { name: 'main-page', args: [], play: (k) => k.ask({ cmd: 'step', seconds: 5 }) },
  { name: 'shop', args: ['--start', 'GameScene'], play: (k) => k.ask({ cmd: 'step', seconds: 1.5 }) },
  {
    name: 'leaderboard',
    args: ['--start', 'Main_page'],
    files: { '.leaderboard.txt': BOARD },
    async play(k) {
      await k.ask({ cmd: 'step', seconds: 4 });
      await tapButton(k, 6);
      await k.ask({ cmd: 'step', seconds: 1 });
    },
  },
  {
    name: 'confirm-box',
    args: ['--start', 'StoreCoins', '--store', 'sandbox'],
    async play(k) {
      await k.ask({ cmd: 'step', seconds: 2 });
      await tapButton(k, 1);  // the first coin pack
      await k.ask({ cmd: 'step', seconds: 1 });
    },
  },
  {
    name: 'busy-run',
    args: ['--start', 'GameScene'],
    before: [['car', 4], ['gun', 4]],
    async play(k) {
      await k.ask({ cmd: 'step', seconds: 1.2 });
      await tapButton(k, 6);  // close the shop
      await k.ask({ cmd: 'touch', phase: 'began', x: 700, y: 520 });
      for (let i = 0; i < 16; ++i) await k.ask({ cmd: 'step', seconds: 1 });  // a dozen enemies, the car still up
    },
  },
];

test('web and desktop screenshots of the same frames differ by little', async (t) => {
  const measured = {};
  const pictures = {};
  for (const scene of SCENES) {
    const [desk, web] = await Promise.all([shoot(DESKTOP, 'desktop', scene), shoot(WEB, 'web', scene)]);
    const a = readPng(desk);
    const b = readPng(web);
    assert.deepStrictEqual([b.width, b.height], [a.width, a.height], `${scene.name}: the same size`);
    measured[scene.name] = Number(meanPixelDifference(a, b).toFixed(3));
    pictures[scene.name] = a;
    t.diagnostic(`${scene.name}: mean per-pixel difference ${measured[scene.name]} (bound ${BOUND})`);
  }
  fs.writeFileSync(path.join(OUT, 'measured.json'), `${JSON.stringify({ bound: BOUND, measured }, null, 2)}\n`);
  // The measure tells pictures apart: two different screens are far beyond the bound.
  const apart = meanPixelDifference(pictures['main-page'], pictures.shop);
  t.diagnostic(`main page against the shop (different screens): ${apart.toFixed(3)}`);
  assert.ok(apart > 3 * BOUND, `different screens differ by ${apart}`);
  for (const [name, value] of Object.entries(measured)) assert.ok(value <= BOUND, `${name}: ${value} > ${BOUND} (pictures in ${OUT})`);
});
