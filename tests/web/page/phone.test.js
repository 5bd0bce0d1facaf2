// A phone's thumbs on the page: one finger aims while another fires the cannon, every button
// takes touches over at least 48 CSS pixels without overlapping its neighbours, a press on a
// letterbox bar is refused, the picture fits with the smaller scale, follows the viewport as it
// grows and stays inside the safe area.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { openBrowser, openGame, PHONE } = require('./harness');

/// The canvas's box in the page.
const canvasBox = (page) =>
  page.evaluate(() => {
    const r = document.querySelector('canvas').getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height, right: r.right, bottom: r.bottom };
  });

/// A phone page started on `screen` at the size a played game takes there.
async function phoneGame(b, screen, phone = PHONE) {
  const g = await openGame(b, { phone });
  const [w, h] = await g.page.evaluate(() => kobiGameSize());
  await g.start(['--settings', '/kobi/settings.txt', '--start', screen, '--seed', '7', '--size', `${w}x${h}`]);
  return { g, size: [w, h] };
}

test('one thumb aims and fires while the other fires the cannon', async () => {
  const b = await openBrowser({ width: 844, height: 390 });
  try {
    const { g, size } = await phoneGame(b, 'GameScene');
    await g.step(1.2);
    const close = await g.button(6);
    assert.ok(close, 'the shop is up');
    const at = await g.pagePoint(close.x, close.y, size);
    await g.page.touchscreen.tap(at.x, at.y);
    await g.step(0.5);
    assert.strictEqual((await g.cmd({ cmd: 'state' })).touch_enabled, true, 'play began');

    const sky = await g.pagePoint(size[0] * 0.7, size[1] * 0.8, size);
    const aim = await g.page.touchscreen.touchStart(sky.x, sky.y);
    await g.step(0.3);
    await g.effects();
    const cannon = await g.button(2);
    assert.ok(cannon, 'the cannon button');
    const c = await g.pagePoint(cannon.x, cannon.y, size);
    const thumb = await g.page.touchscreen.touchStart(c.x, c.y);
    await g.step(0.05);
    await thumb.end();
    await g.step(0.05);
    const state = await g.cmd({ cmd: 'state' });
    assert.strictEqual(state.cannon_ball_active, true, 'the second finger fired the cannon');
    await g.step(1.2);
    const shots = (await g.effects()).filter((f) => f === 'gun.mp3').length;
    assert.ok(shots >= 2, `the gun kept firing for the aiming finger: ${shots} shots`);
    await aim.end();
    await g.step(0.1);
    await g.effects();
    await g.step(1.2);
    assert.deepStrictEqual((await g.effects()).filter((f) => f === 'gun.mp3'), [], 'lifting the aiming finger stops the gun');
  } finally {
    await b.close();
  }
});

// Every visible button's touch area on `screen`, in CSS pixels of the page.
async function touchAreasCss(g, size) {
  const box = await canvasBox(g.page);
  const k = box.width / size[0];
  const areas = [];
  for (const n of await g.nodes()) {
    if (!n.touch || !n.visible) continue;
    areas.push({ tag: n.tag, picture: n.picture, w: n.touch.w * k, h: n.touch.h * k, x: n.touch.x * k, y: n.touch.y * k, picW: n.w * k, picH: n.h * k });
  }
  return areas;
}

// Each area at least 48 CSS px each way, and no two overlapping.
function expectFingerSized(screen, areas) {
  for (const a of areas) {
    assert.ok(a.w >= 47.9 && a.h >= 47.9, `${screen}: ${a.picture} (tag ${a.tag}) takes ${a.w.toFixed(1)} x ${a.h.toFixed(1)} CSS px`);
  }
  for (let i = 0; i < areas.length; ++i) {
    for (let j = i + 1; j < areas.length; ++j) {
      const p = areas[i], q = areas[j];
      const apart = p.x + p.w <= q.x + 0.01 || q.x + q.w <= p.x + 0.01 || p.y + p.h <= q.y + 0.01 || q.y + q.h <= p.y + 0.01;
      // Buttons drawn over one another (an invisible button over the coin counter) keep their own boxes.
      const drawnApart = Math.abs(p.x + p.w / 2 - (q.x + q.w / 2)) * 2 >= p.picW + q.picW || Math.abs(p.y + p.h / 2 - (q.y + q.h / 2)) * 2 >= p.picH + q.picH;
      if (drawnApart) assert.ok(apart, `${screen}: the areas of ${p.picture} (${p.tag}) and ${q.picture} (${q.tag}) overlap`);
    }
  }
}

const PHONES = [
  { name: '844x390 at DPR 3', phone: PHONE },
  {
    name: '915x412 at DPR 2.625',
    phone: { ...PHONE, viewport: { ...PHONE.viewport, width: 915, height: 412, deviceScaleFactor: 2.625 } },
  },
];

for (const { name, phone } of PHONES) {
  test(`every button takes touches over at least 48 CSS px, none overlapping, on a ${name} phone`, async () => {
    const b = await openBrowser({ width: phone.viewport.width, height: phone.viewport.height });
    try {
      // Each screen and the moment its buttons stand still.
      const screens = [
        ['Main_page', 3],
        ['Store', 2],
        ['StoreCoins', 2],
        ['AfterGameScreen', 2],
        ['GameScene', 1.5],  // the shop before the run
      ];
      for (const [screen, seconds] of screens) {
        const { g, size } = await phoneGame(b, screen, phone);
        await g.step(seconds);
        const areas = await touchAreasCss(g, size);
        assert.ok(areas.length > 0, `${screen} has buttons`);
        expectFingerSized(screen, areas);
        await g.page.close();
      }
      // A real tap beside the small pause button, outside its picture but inside its area, pauses.
      const { g, size } = await phoneGame(b, 'GameScene', phone);
      await g.step(1.5);
      const close = await g.button(6);
      const at = await g.pagePoint(close.x, close.y, size);
      await g.page.touchscreen.tap(at.x, at.y);
      await g.step(0.5);
      expectFingerSized('the run', await touchAreasCss(g, size));
      const pause = (await g.nodes()).find((n) => n.visible && n.kind === 'toggle' && n.tag === 1);
      assert.ok(pause && pause.touch, 'the pause toggle');
      const box = await canvasBox(g.page);
      const k = box.width / size[0];
      assert.ok(pause.w * k < 46, `the pause picture itself is small: ${(pause.w * k).toFixed(1)} CSS px`);
      const beside = await g.pagePoint(pause.x + pause.w / 2 + 2 / k, pause.y, size);  // 2 CSS px right of it
      await g.page.touchscreen.tap(beside.x, beside.y);
      await g.step(0.1);
      assert.strictEqual((await g.cmd({ cmd: 'state' })).is_paused, true, 'a tap just beside the picture paused');
      await g.step(0.6);
      expectFingerSized('the pause panel', await touchAreasCss(g, size));
    } finally {
      await b.close();
    }
  });
}

// The leaderboard's panels by touch: the board's tabs, Close and Change name, then the name box's
// keys, each taking at least 48 CSS px, none over another, and a real tap on a key types it.
for (const { name, phone } of PHONES) {
  test(`the leaderboard's panels take touches over at least 48 CSS px on a ${name} phone`, async () => {
    const b = await openBrowser({ width: phone.viewport.width, height: phone.viewport.height });
    try {
      const g = await openGame(b, { phone });
      await g.ready();
      const config = '/tmp/kobi-web-phone-kobi.conf';
      await g.page.evaluate((p, data) => window.kobiAutomation.writeFile(p, data), config,
        Buffer.from('scores_url = http://127.0.0.1:9/\n').toString('base64'));
      const [w, h] = await g.page.evaluate(() => kobiGameSize());
      const size = [w, h];
      await g.start(['--settings', '/kobi/settings.txt', '--config', config, '--start', 'Main_page', '--seed', '7', '--size', `${w}x${h}`]);
      await g.step(3);
      const board = await g.button(6, 'm_6.png');
      const at = await g.pagePoint(board.x, board.y, size);
      await g.page.touchscreen.tap(at.x, at.y);
      await g.step(1);
      const box = await canvasBox(g.page);
      const k = box.width / size[0];
      const panelAreas = async () => {
        const list = (await g.cmd({ cmd: 'nodes' })).overlay || [];
        return list.flatMap((n, i) => (n.kind === 'button' && n.touch
          ? [{ tag: n.tag, picture: (list.slice(i + 1, i + 3).find((m) => m.text) || {}).text, w: n.touch.w * k, h: n.touch.h * k, x: n.touch.x * k, y: n.touch.y * k, picW: n.w * k, picH: n.h * k }]
          : []));
      };
      const tabs = await panelAreas();
      assert.ok(tabs.some((a) => a.picture === 'Around me') && tabs.some((a) => a.picture === 'Change name'), JSON.stringify(tabs));
      expectFingerSized('the board', tabs);
      const rename = tabs.find((a) => a.picture === 'Change name');
      await g.page.touchscreen.tap(box.left + rename.x + rename.w / 2, box.top + box.height - (rename.y + rename.h / 2));
      await g.step(0.5);
      const keys = await panelAreas();
      assert.ok(keys.length >= 40, `the name box's keys: ${keys.length}`);
      expectFingerSized('the name box', keys);
      const before = (await g.cmd({ cmd: 'nodes' })).overlay.map((n) => n.text).filter(Boolean);
      const q = keys.find((a) => a.picture === 'q');
      await g.page.touchscreen.tap(box.left + q.x + q.w / 2, box.top + box.height - (q.y + q.h / 2));
      await g.step(0.2);
      const typed = (await g.cmd({ cmd: 'nodes' })).overlay.map((n) => n.text).filter((t) => t && t.endsWith('_'));
      assert.ok(typed.length === 1 && typed[0].endsWith('q_'), `${typed} (before: ${before.filter((t) => t.endsWith('_'))})`);
    } finally {
      await b.close();
    }
  });
}

test('the picture fits with the smaller scale, refuses presses on its bars and follows the viewport', async () => {
  const b = await openBrowser({ width: 1200, height: 600 });
  try {
    const g = await openGame(b);
    await g.page.setViewport({ width: 1200, height: 600 });
    await g.start(['--settings', '/kobi/settings.txt', '--start', 'comic', '--size', '1024x768']);
    await g.step(0.5);
    // Wide and tall windows: the whole picture inside, touching two opposite sides.
    for (const [vw, vh] of [[1200, 600], [700, 900], [1024, 768], [500, 1200]]) {
      await g.page.setViewport({ width: vw, height: vh });
      await g.page.waitForFunction((w, h) => window.kobiPage.area().seen === `${w}x${h}`, {}, vw, vh);
      const box = await canvasBox(g.page);
      assert.ok(box.left >= 0 && box.top >= 0 && box.right <= vw + 0.5 && box.bottom <= vh + 0.5, `${vw}x${vh}: ${JSON.stringify(box)}`);
      const scale = Math.min(vw / 1024, vh / 768);
      assert.ok(Math.abs(box.width - 1024 * scale) <= 1 && Math.abs(box.height - 768 * scale) <= 1, `${vw}x${vh}: the smaller scale, ${JSON.stringify(box)}`);
      assert.ok(Math.abs(box.left + box.width / 2 - vw / 2) <= 1 && Math.abs(box.top + box.height / 2 - vh / 2) <= 1, 'centred');
    }
    // The skip button touches the picture's left edge: a click on the bar beside it does nothing.
    await g.page.setViewport({ width: 1200, height: 600 });
    await g.page.waitForFunction(() => window.kobiPage.area().seen === '1200x600');
    const skip = await g.button(1);
    assert.ok(skip && skip.x - skip.w / 2 <= 1, `the skip button at the left edge: ${JSON.stringify(skip)}`);
    const p = await g.pagePoint(skip.x, skip.y, [1024, 768]);
    const box = await canvasBox(g.page);
    await g.page.mouse.click(box.left - 3, p.y);
    await g.step(0.1);
    assert.strictEqual((await g.cmd({ cmd: 'screen' })).transitioning, false, 'a click on the bar is refused');
    await g.page.mouse.click(box.left + 3, p.y);
    await g.step(0.1);
    assert.strictEqual((await g.cmd({ cmd: 'screen' })).transitioning, true, 'a click on the picture beside it skips');
  } finally {
    await b.close();
  }
});

test('the picture follows the viewport as the browser bar comes and goes, inside the safe area', async () => {
  const b = await openBrowser({ width: 844, height: 390 });
  try {
    const { g } = await phoneGame(b, 'Main_page');
    await g.step(1);
    const full = await canvasBox(g.page);
    assert.ok(Math.abs(full.width - 844) <= 1 && Math.abs(full.height - 390) <= 1, `fills the phone: ${JSON.stringify(full)}`);
    // The browser's bar slides in, then away again: the picture shrinks to fit, then fills again.
    for (const [h, wide] of [[300, false], [390, true]]) {
      await g.page.setViewport({ ...PHONE.viewport, height: h });
      await g.page.waitForFunction((hh) => window.kobiPage.area().seen === `844x${hh}`, {}, h);
      const box = await canvasBox(g.page);
      assert.ok(box.bottom <= h + 0.5 && Math.abs(box.height - h) <= 1, `${h} high: ${JSON.stringify(box)}`);
      assert.strictEqual(Math.abs(box.width - 844) <= 1, wide, `${h} high: ${JSON.stringify(box)}`);
    }
    // A notch on the left and a home bar below (what env(safe-area-inset-*) gives on such a phone).
    await g.page.evaluate(() => {
      const s = document.documentElement.style;
      s.setProperty('--kobi-safe-left', '47px');
      s.setProperty('--kobi-safe-bottom', '21px');
      window.dispatchEvent(new Event('resize'));
    });
    const safe = await canvasBox(g.page);
    assert.ok(safe.left >= 47 && safe.right <= 844.5 && safe.top >= 0 && safe.bottom <= 390 - 21 + 0.5, `inside the safe area: ${JSON.stringify(safe)}`);
    // Touches are told from the moved picture: a tap on the sound toggle where it is drawn now.
    const size = await g.page.evaluate(() => [document.querySelector('canvas').width, document.querySelector('canvas').height]);
    const toggle = (await g.nodes()).find((n) => n.visible && n.kind === 'toggle' && n.tag === 7);
    assert.ok(toggle, 'the sound toggle');
    const before = await g.setting('sound_on');
    const at = await g.pagePoint(toggle.x, toggle.y, size);
    await g.page.touchscreen.tap(at.x, at.y);
    await g.step(0.1);
    assert.notStrictEqual(await g.setting('sound_on'), before, 'the tap on the moved picture switched the sound');
  } finally {
    await b.close();
  }
});

test('a page started with the browser bar showing fills the phone once the bar has gone', async () => {
  const b = await openBrowser({ width: 844, height: 390 });
  try {
    const g = await openGame(b, { phone: PHONE });
    // The bar takes 90 px of a 844x390 screen while the page starts.
    const cdp = await g.page.target().createCDPSession();
    const metrics = (height) =>
      cdp.send('Emulation.setDeviceMetricsOverride', {
        width: 844, height, deviceScaleFactor: 3, mobile: true, screenWidth: 844, screenHeight: 390,
        screenOrientation: { type: 'landscapePrimary', angle: 90 },
      });
    await metrics(300);
    const [w, h] = await g.page.evaluate(() => kobiGameSize());
    assert.ok(Math.abs(w / h - 844 / 390) < 0.01, `laid out for the screen's shape, not the first view's: ${w}x${h}`);
    await g.start(['--settings', '/kobi/settings.txt', '--start', 'Main_page', '--seed', '7', '--size', `${w}x${h}`]);
    await g.step(0.5);
    await metrics(390);  // the bar slides away
    await g.page.waitForFunction(() => window.kobiPage.area().seen === '844x390');
    const box = await canvasBox(g.page);
    assert.ok(Math.abs(box.width - 844) <= 1 && Math.abs(box.height - 390) <= 1, `no bars left: ${JSON.stringify(box)}`);
  } finally {
    await b.close();
  }
});

test('a hidden tab steps no frames, even while the animation frames still come', async () => {
  const b = await openBrowser();
  try {
    const g = await openGame(b, { query: '' });
    await g.page.waitForFunction(() => window.kobiPage.mainPageAt !== null, { timeout: 60000, polling: 50 });
    // Told hidden while the tab is in fact in front, so the page's frame loop keeps running.
    await g.page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    const at = await g.page.evaluate(() => window.kobiPage.time());
    await new Promise((r) => setTimeout(r, 800));
    assert.ok((await g.page.evaluate(() => window.kobiPage.time())) - at < 0.02, 'the page steps nothing while hidden');
    // Nor does the game when asked straight.
    const stepped = await g.page.evaluate(() => {
      const t = window.kobiPage.time();
      ccall('kobi_frames', 'number', ['number'], [30]);
      return window.kobiPage.time() - t;
    });
    assert.strictEqual(stepped, 0, 'kobi_frames steps nothing while hidden');
    await g.page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'visible' });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    // Shown again, the clock goes on (one that stands times out here).
    const shown = await g.page.evaluate(() => window.kobiPage.time());
    await g.page.waitForFunction((t) => window.kobiPage.time() > t + 0.2, { timeout: 30000, polling: 50 }, shown);
  } finally {
    await b.close();
  }
});

// A notched phone (the insets as the browser gives them through env(safe-area-inset-*)): the game
// is laid out for the safe area's shape, so the picture fills it, and a change of the insets alone
// (the phone turned half round, the notch now on the other side) moves the picture with them.
test('a notched phone: the picture fills the safe area, and follows a change of the insets alone', async () => {
  const b = await openBrowser({ width: 844, height: 390 });
  try {
    for (const [insets, turned] of [
      [{ left: 47, top: 0, right: 47, bottom: 21 }, null],
      [{ left: 59, top: 0, right: 0, bottom: 21 }, { left: 0, top: 0, right: 59, bottom: 21 }],
    ]) {
      const g = await openGame(b, { phone: PHONE });
      const cdp = await g.page.target().createCDPSession();
      const setInsets = (i) => cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: i });
      await setInsets(insets);
      await g.ready();
      const [w, h] = await g.page.evaluate(() => kobiGameSize());
      await g.start(['--settings', '/kobi/settings.txt', '--start', 'Main_page', '--seed', '7', '--size', `${w}x${h}`]);
      await g.step(0.5);
      // How much of the safe area the picture covers, and whether it stays inside.
      const fit = async (i) => {
        const box = await canvasBox(g.page);
        const area = { left: i.left, top: i.top, right: 844 - i.right, bottom: 390 - i.bottom };
        const inside = box.left >= area.left - 0.5 && box.top >= area.top - 0.5 && box.right <= area.right + 0.5 && box.bottom <= area.bottom + 0.5;
        const share = (box.width * box.height) / ((area.right - area.left) * (area.bottom - area.top));
        return { box, inside, share };
      };
      const at = await fit(insets);
      assert.ok(at.inside, `inside the safe area ${JSON.stringify(insets)}: ${JSON.stringify(at.box)}`);
      assert.ok(at.share >= 0.95, `fills ${(100 * at.share).toFixed(1)}% of the safe area ${JSON.stringify(insets)} (laid out ${w}x${h})`);

      if (!turned) {
        await g.page.close();
        continue;
      }
      // Turned half round: the same viewport, the insets alone change.
      await setInsets(turned);
      await g.page.waitForFunction((l) => Math.abs(document.querySelector('canvas').getBoundingClientRect().left - l) < 1,
                                   { timeout: 3000 }, turned.left + (at.box.left - insets.left));
      const after = await fit(turned);
      assert.ok(after.inside && after.share >= 0.95, `after the insets changed to ${JSON.stringify(turned)}: ${JSON.stringify(after)}`);
      // A tap lands where the picture is drawn now: the sound toggle switches.
      const size = await g.page.evaluate(() => [document.querySelector('canvas').width, document.querySelector('canvas').height]);
      const toggle = (await g.nodes()).find((n) => n.visible && n.kind === 'toggle' && n.tag === 7);
      const before = await g.setting('sound_on');
      const p = await g.pagePoint(toggle.x, toggle.y, size);
      await g.page.touchscreen.tap(p.x, p.y);
      await g.step(0.1);
      assert.notStrictEqual(await g.setting('sound_on'), before, 'a tap on the moved picture');
      await g.page.close();
    }
  } finally {
    await b.close();
  }
});
