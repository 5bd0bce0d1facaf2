// The recovery code in the browser: "Save to a file" downloads the words shown, and a code typed
// on the page brings its player there. The code below is that of RFC 8032's first test seed, so
// the board must be asked with that RFC's public key: the page's tweetnacl makes of a seed the
// key libsodium makes on the desktop (tests/desktop/test_desktop_keys.cpp), and a code moves
// between the hosts. A small board on 127.0.0.1 answers as kobi-scores does.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { openBrowser, openGame } = require('./harness');

const CONFIG = '/tmp/kobi-web-config-kobi.conf';
const RFC_CODE = 'pens audio hint thus subtle credit under mode warn ours around mirror empty toll prior help horn ' +
  'solo axis froze cube fresh would aspect cliff guide';
const RFC_KEY = 'd75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a';

// A board that answers the progress and the name of RFC_KEY's player, and 404 to the rest; the
// paths asked, in order.
async function startBoard() {
  const asked = [];
  const server = http.createServer((req, res) => {
    const cors = { 'Access-Control-Allow-Origin': '*', 'Access-Control-Allow-Headers': 'Content-Type',
      'Access-Control-Allow-Methods': 'GET, POST' };
    if (req.method === 'OPTIONS') return res.writeHead(204, cors).end();
    asked.push(req.url);
    const json = (status, body) => res.writeHead(status, { ...cors, 'Content-Type': 'application/json' }).end(JSON.stringify(body));
    req.resume();
    req.on('end', () => {
      if (req.url === `/v1/players/${RFC_KEY}/progress`)
        return json(200, { key: RFC_KEY, head: 'e'.repeat(64), segments: 3, credited_coins: 0,
          progress: { coins: 7777, cannon: 2, gun: 1, car: 3, rocket: 1, sound_on: 1 } });
      if (req.url === `/v1/players/${RFC_KEY}`) return json(200, { key: RFC_KEY, name: 'Ada', best: {} });
      json(404, { error: 'no such player' });
    });
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return { asked, url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((r) => server.close(r)) };
}

async function openWithBoard(b, boardUrl) {
  const g = await openGame(b);
  await g.ready();
  await g.page.evaluate((p, data) => window.kobiAutomation.writeFile(p, data), CONFIG,
    Buffer.from(`scores_url = ${boardUrl}\n`).toString('base64'));
  await g.start(['--settings', '/kobi/settings.txt', '--config', CONFIG, '--start', 'Main_page']);
  await g.step(1.5);
  await g.openLeaderboard();
  await g.tapOverlay('Recovery code');
  return g;
}

test('the code shown is downloaded as a file with the same words', async () => {
  const b = await openBrowser();
  try {
    const g = await openWithBoard(b, 'http://127.0.0.1:9/');
    // The page's link is clicked for the download: what it would save is kept instead.
    await g.page.evaluate(() => {
      window.__saved = [];
      const blobs = new Map();
      const make = URL.createObjectURL.bind(URL);
      URL.createObjectURL = (blob) => {
        const url = make(blob);
        blobs.set(url, blob);
        return url;
      };
      HTMLAnchorElement.prototype.click = function click() {
        const blob = blobs.get(this.href);
        window.__saved.push(blob.text().then((text) => ({ name: this.download, text })));
      };
    });
    await g.tapOverlay('Show my code');
    await g.tapOverlay('Show it');
    const shown = (await g.overlayTexts()).filter((t) => /^\d{1,2}\. [a-z]+$/.test(t));
    assert.strictEqual(shown.length, 26, (await g.overlayTexts()).join(' | '));
    await g.tapOverlay('Save to a file');
    const saved = await g.page.evaluate(() => Promise.all(window.__saved));
    assert.strictEqual(saved.length, 1, 'one download');
    assert.strictEqual(saved[0].name, 'kobi-recovery-code.txt');
    assert.ok(saved[0].text.includes(shown.join('\n') + '\n'), saved[0].text);
    assert.ok((await g.overlayTexts()).includes('Downloaded as kobi-recovery-code.txt'));
  } finally {
    await b.close();
  }
});

test('a code typed on the page asks the board with its RFC 8032 key and brings that player here', async () => {
  const board = await startBoard();
  const b = await openBrowser();
  try {
    const g = await openWithBoard(b, board.url);
    await g.tapOverlay('Enter a code');
    // A word typed wrong first: named, and nothing asked.
    const words = RFC_CODE.split(' ');
    await g.page.keyboard.type(words.map((w, i) => (i === 2 ? 'pens' : w)).join(' '));
    await g.page.keyboard.press('Enter');
    await g.step(0.3);
    assert.ok((await g.overlayTexts()).some((t) => t.startsWith('Word 3, ')), (await g.overlayTexts()).join(' | '));
    assert.ok(!board.asked.some((p) => p.includes(RFC_KEY)), board.asked.join(' '));
    // Typed again after Cancel, in capitals.
    await g.tapOverlay('Cancel');
    await g.tapOverlay('Enter a code');
    await g.page.keyboard.type(RFC_CODE.toUpperCase());
    await g.page.keyboard.press('Enter');
    let coins = 0;
    for (let i = 0; i < 50 && coins !== 7777; ++i) {
      await g.step(0.2);
      await new Promise((r) => setTimeout(r, 100));
      coins = await g.setting('coins');
    }
    assert.strictEqual(coins, 7777, `${board.asked.join(' ')}\n${g.log.join('\n')}`);
    assert.ok(board.asked.includes(`/v1/players/${RFC_KEY}/progress`), board.asked.join(' '));
    assert.strictEqual(await g.setting('car'), 3);
    assert.strictEqual(await g.screen(), 'Main_page');
    const player = await g.page.evaluate(() => window.kobiAutomation.readFile('/kobi/settings.scores/player.txt'));
    const text = Buffer.from(player, 'base64').toString();
    assert.ok(text.includes(`key ${RFC_KEY}\n`) && text.includes('name Ada\n'), text);
  } finally {
    await b.close();
    await board.close();
  }
});

// The code as the saved file holds it: a heading and advice (words that are no part of the code),
// then the numbered words.
const SAVED =
    'Kobi recovery code for Ada\n\nWhoever has these words can play as you: keep them where only you can ' +
    'read them.\nOn a new device, open the leaderboard, then Recovery code, Enter a code.\n\n' +
    RFC_CODE.split(' ').map((w, i) => `${i + 1}. ${w}`).join('\n') + '\n';

// A paste as the browser hands it to the page on Ctrl+V, Cmd+V or its menu.
async function pasteOnPage(g, text) {
  await g.page.evaluate((t) => {
    const data = new DataTransfer();
    data.setData('text/plain', t);
    document.dispatchEvent(
        new ClipboardEvent('paste', {clipboardData: data, bubbles: true, cancelable: true}));
  }, text);
  await g.step(0.3);
}

// Until the code box answers what was brought in (its line is no longer what it said before: the
// file or the clipboard is read in the page's own time, and a refusal may already show).
async function boxAnswered(g, before) {
  for (let i = 0; i < 100; ++i) {
    await g.step(0.1);
    const texts = await g.overlayTexts();
    if (texts.join('\n') !== before &&
        texts.some((t) => t.includes('in the box') || t.includes('nothing was changed')))
      return;
    await new Promise((r) => setTimeout(r, 50));
  }
}

// The file input the page picks a file with, given `text` as a .txt file of the player's.
async function pickFile(g, text) {
  const before = (await g.overlayTexts()).join('\n');
  await g.tapOverlay('Open the saved file');
  const input = await g.page.$('#kobi-code-file');
  assert.ok(input, 'a file input for the saved code');
  assert.strictEqual(await input.evaluate((e) => e.accept), '.txt,text/plain');
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'kobi-code-')), 'kobi-recovery-code.txt');
  fs.writeFileSync(file, text);
  await input.uploadFile(file);
  await boxAnswered(g, before);
}

async function waitForCoins(g, board, coins) {
  let got = 0;
  for (let i = 0; i < 50 && got !== coins; ++i) {
    await g.step(0.2);
    await new Promise((r) => setTimeout(r, 100));
    got = await g.setting('coins');
  }
  assert.strictEqual(got, coins, `${board.asked.join(' ')}\n${g.log.join('\n')}`);
}

// The page's Paste control: the browser's clipboard read with the permission granted.
async function pasteControl(g, text) {
  const before = (await g.overlayTexts()).join('\n');
  await g.page.bringToFront();
  await g.page.evaluate((t) => navigator.clipboard.writeText(t), text);
  await g.tapOverlay('Paste');
  await boxAnswered(g, before);
}

// Each way a saved code comes in: refused texts first (told, nothing asked or changed), then
// the saved file, which brings its player once Restore is pressed.
const BRINGS = [
  {how: 'a paste event', bring: pasteOnPage, refused: ['Meet at noon by the old mill']},
  {how: 'the Paste control', bring: pasteControl, refused: ['Meet at noon by the old mill']},
  {how: 'the file input', bring: pickFile, refused: ['Meet at noon', SAVED + ' '.repeat(70000)]},
];
for (const {how, bring, refused} of BRINGS) {
  test(
      `the saved file brought in through ${how} brings its player; a text that is no code is refused`,
      async () => {
        const board = await startBoard();
        const b = await openBrowser();
        try {
          await b.browser.defaultBrowserContext().overridePermissions(
              b.server.url.replace(/\/$/, ''),
              ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
          const g = await openWithBoard(b, board.url);
          await g.tapOverlay('Enter a code');
          const before = await g.setting('coins');
          for (const text of refused) {
            await bring(g, text);
            const texts = await g.overlayTexts();
            assert.ok(texts.some((t) => t.endsWith('nothing was changed')), texts.join(' | '));
          }
          assert.ok(!board.asked.some((p) => p.includes(RFC_KEY)), board.asked.join(' '));
          assert.strictEqual(await g.setting('coins'), before);
          await bring(g, SAVED);
          assert.ok(
              (await g.overlayTexts()).includes('The code is in the box: press Restore'),
              (await g.overlayTexts()).join(' | '));
          await g.page.keyboard.press('Enter');
          await waitForCoins(g, board, 7777);
          assert.ok(board.asked.includes(`/v1/players/${RFC_KEY}/progress`), board.asked.join(' '));
          assert.strictEqual(await g.setting('car'), 3);
        } finally {
          await b.close();
          await board.close();
        }
      });
}
