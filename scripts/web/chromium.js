// Starts Debian's chromium headless for the web build's tools and tests, through puppeteer-core
// (which never downloads a browser of its own here).
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

/// The chromium binary: $KOBI_CHROMIUM when set, else the first of the usual names on PATH.
function findChromium() {
  const asked = process.env.KOBI_CHROMIUM;
  if (asked) return asked;
  const names = ['chromium', 'chromium-browser', 'google-chrome', 'google-chrome-stable'];
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of names) {
      const file = path.join(dir || '.', name);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch (_) {
        // not here
      }
    }
  }
  throw new Error('no chromium found on PATH (install the chromium package or set KOBI_CHROMIUM)');
}

/// Flags for a quiet, self-contained headless chromium. Without the background-networking flags
/// chromium keeps trying outside connections, which this machine refuses. WebGL runs on
/// SwiftShader, the software renderer, since there is no GPU.
function chromiumFlags(userDataDir) {
  const flags = [
    '--disable-gpu',
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    '--disable-quic',
    '--no-first-run',
    '--no-default-browser-check',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--disable-features=Translate,MediaRouter,OptimizationHints',
    '--disable-dev-shm-usage',
    '--mute-audio',
    '--hide-scrollbars',
    `--user-data-dir=${userDataDir}`,
  ];
  if (typeof process.getuid === 'function' && process.getuid() === 0) flags.push('--no-sandbox');
  return flags;
}

/// A fresh profile folder; it carries the owner's pid so that a later start can clear folders
/// left behind by a driver that was killed.
function freshProfile() {
  const base = os.tmpdir();
  for (const name of fs.readdirSync(base)) {
    if (!name.startsWith('kobi-chromium-')) continue;
    const dir = path.join(base, name);
    let owner = 0;
    try {
      owner = Number(fs.readFileSync(path.join(dir, 'owner.pid'), 'utf8'));
    } catch (_) {
      continue;
    }
    // A folder whose driver died a while ago; a recent one may still have a browser closing in it.
    if (owner > 0 && !alive(owner) && ageSeconds(dir) > 120) removeFolder(dir);
  }
  const dir = fs.mkdtempSync(path.join(base, 'kobi-chromium-'));
  fs.writeFileSync(path.join(dir, 'owner.pid'), String(process.pid));
  return dir;
}

function ageSeconds(dir) {
  try {
    return (Date.now() - fs.statSync(path.join(dir, 'owner.pid')).mtimeMs) / 1000;
  } catch (_) {
    return 0;
  }
}

/// Removes a profile folder; a browser process still writing into it only delays that, and a
/// folder that cannot go is left for a later start.
function removeFolder(dir) {
  try {
    fs.rmSync(dir, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 });
  } catch (_) {
    // left behind
  }
}

function alive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch (e) {
    return e.code === 'EPERM';
  }
}

/// Launches headless chromium; `close()` on the answer ends it and removes its profile (unless
/// `profile` named one to use, which is kept, as a player's browser keeps its storage).
/// Talks to it over a pipe, so that chromium also ends when this process dies.
async function launchChromium({ width = 1024, height = 768, extraFlags = [], profile: kept = '' } = {}) {
  const profile = kept || freshProfile();
  const browser = await puppeteer.launch({
    executablePath: findChromium(),
    headless: true,
    pipe: true,
    args: [...chromiumFlags(profile), `--window-size=${width},${height}`, ...extraFlags],
    defaultViewport: { width, height },
    timeout: 120000,  // a loaded machine (tests in parallel) can take long to start a browser
    protocolTimeout: 1800000,  // one automation command may play many minutes of game time
    handleSIGINT: false,
    handleSIGTERM: false,
    handleSIGHUP: false,
  });
  const close = async () => {
    try {
      await browser.close();
    } catch (_) {
      // already gone
    }
    if (!kept) removeFolder(profile);
  };
  return { browser, profile, close };
}

module.exports = { findChromium, chromiumFlags, launchChromium };
