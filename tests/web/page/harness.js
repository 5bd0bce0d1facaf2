// What the browser tests share: the web build ($KOBI_WEB_DIR) served on 127.0.0.1, headless
// chromium on it, the page's automation seam, and game points mapped to page points.
'use strict';
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { launchChromium } = require('../../../scripts/web/chromium');
const { serveFolder } = require('../../../scripts/web/serve');

const WEB_DIR = process.env.KOBI_WEB_DIR || path.join(__dirname, '..', '..', '..', 'build-web');

/// A landscape phone as chromium emulates it: touch events, a 844x390 viewport.
const PHONE = {
  viewport: { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true },
  userAgent:
    'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0.0.0 Mobile Safari/537.36',
};

/// A folder for a browser profile that outlives one chromium (a restart keeps its storage).
function profileFolder() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'kobi-web-test-profile-'));
}

/// Serves the web build and opens chromium. `overrides` maps URL paths to the text served instead.
/// The storage belongs to the address, port included: a browser that comes back to the same
/// storage takes the `server` of the one before, still serving (closing only its chromium), so
/// that no other process can take the port in between; `port` asks a new server for one.
async function openBrowser({ width = 1024, height = 768, overrides = {}, profile = '', port = 0, server = null } = {}) {
  if (!fs.existsSync(path.join(WEB_DIR, 'index.html'))) throw new Error(`no web build in ${WEB_DIR}`);
  server = server || (await serveFolder(WEB_DIR, { overrides, port }));
  const chromium = await launchChromium({ width, height, profile });
  return {
    server,
    chromium,
    browser: chromium.browser,
    async close() {
      await chromium.close();
      await server.close();
    },
  };
}

/// A page of the game in `b`: opened at `query` ("automation=1" unless told), with its console
/// lines kept in `log`. `phone` emulates the phone above (true) or the one given.
async function openGame(b, { query = 'automation=1', phone = false } = {}) {
  const page = await b.browser.newPage();
  if (phone) await page.emulate(phone === true ? PHONE : phone);
  const log = [];
  page.__kobiLog = log;
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push(`pageerror: ${e.message}`));
  await page.goto(`${b.server.url}index.html${query ? `?${query}` : ''}`, { waitUntil: 'load' });
  return attach(page);
}

/// The game helpers for a page opened by openGame, after it was reloaded or sent elsewhere.
function attach(page) {
  const log = page.__kobiLog;
  const g = {
    page,
    log,
    /// Waits for the seam (module loaded, storage mounted).
    async ready() {
      await page.waitForFunction(() => Boolean(window.kobiAutomation && window.kobiAutomation.ready), { timeout: 60000 });
      await page.evaluate(() => window.kobiAutomation.ready);
    },
    async start(args) {
      await g.ready();
      const r = await page.evaluate((a) => window.kobiAutomation.start(a), args);
      if (!r || !r.ok) throw new Error(`start failed: ${JSON.stringify(r)}\n${log.join('\n')}`);
      return r;
    },
    /// One automation command; the parsed answer.
    async cmd(c) {
      const text = await page.evaluate((line) => window.kobiAutomation.command(line), JSON.stringify(c));
      return JSON.parse(text);
    },
    async step(seconds) {
      return g.cmd({ cmd: 'step', seconds });
    },
    async setting(key) {
      return (await g.cmd({ cmd: 'settings' })).settings[key];
    },
    async screen() {
      return (await g.cmd({ cmd: 'screen' })).screen;
    },
    async nodes() {
      return (await g.cmd({ cmd: 'nodes' })).nodes;
    },
    /// Taps the main page's leaderboard button and lets its panel open; fails the test when the
    /// button is not there.
    async openLeaderboard() {
      const board = await g.button(6, 'm_6.png');
      assert.ok(board, 'the leaderboard button');
      await g.cmd({ cmd: 'tap', x: board.x, y: board.y });
      await g.step(0.5);
    },
    /// Every text the host's overlay shows now.
    async overlayTexts() {
      return ((await g.cmd({ cmd: 'nodes' })).overlay || []).map((n) => n.text).filter(Boolean);
    },
    /// Taps the overlay button labelled `text` (a button is listed just before its box and label),
    /// then steps `seconds`; fails the test when there is none.
    async tapOverlay(text, seconds = 0.5) {
      const list = (await g.cmd({ cmd: 'nodes' })).overlay || [];
      const i = list.findIndex((n, k) => n.kind === 'button' && list.slice(k + 1, k + 3).some((m) => m.text === text));
      assert.ok(i >= 0, `no overlay button "${text}" among ${list.map((n) => n.text).filter(Boolean).join(' | ')}`);
      await g.cmd({ cmd: 'tap', x: list[i].x, y: list[i].y });
      await g.step(seconds);
    },
    /// The first visible button with `tag` (and `picture`, when given), or undefined.
    async button(tag, picture = '') {
      return (await g.nodes()).find((n) => n.visible && (n.kind === 'button' || n.kind === 'toggle') && n.tag === tag && (!picture || n.picture === picture));
    },
    /// Steps until `screen` runs with no transition, at most `limit` seconds of game time.
    async reach(screen, limit) {
      for (let t = 0; t <= limit; t += 0.5) {
        const r = await g.cmd({ cmd: 'screen' });
        if (r.screen === screen && !r.transitioning) return true;
        await g.step(0.5);
      }
      return false;
    },
    /// The page point (CSS pixels) of a game point (screen pixels, origin bottom left), through
    /// the canvas's box and the game's screen size.
    async pagePoint(x, y, screenSize) {
      const rect = await page.evaluate(() => {
        const r = document.querySelector('canvas').getBoundingClientRect();
        return { left: r.left, top: r.top, width: r.width, height: r.height };
      });
      const [w, h] = screenSize;
      return { x: rect.left + (x * rect.width) / w, y: rect.top + (1 - y / h) * rect.height };
    },
    /// Every effect file played since the last look.
    async effects() {
      const r = await g.cmd({ cmd: 'audio' });
      return (r.calls || []).filter((c) => c.op === 'playEffect').map((c) => c.file);
    },
  };
  return g;
}

/// Until the game's own clock (`kobiPage.time()`) has gone on by `seconds` from now: what an
/// animation of the game needs, however slowly a loaded machine draws its frames.
async function gameSeconds(page, seconds, timeout = 60000) {
  const from = await page.evaluate(() => window.kobiPage.time());
  await page.waitForFunction((until) => window.kobiPage.time() >= until, { timeout, polling: 50 }, from + seconds);
}

module.exports = { WEB_DIR, PHONE, profileFolder, openBrowser, openGame, attach, gameSeconds };
