// scripts/kobi-web against a page that offers the automation seam with no game behind it: the
// files it copies in and out, the order of log lines and answers, screenshots, option errors,
// the exit status, and that chromium goes when the driver is killed.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { execFileSync, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { converse, endAll } = require('./conversation');

const DRIVER = path.join(__dirname, '..', '..', 'scripts', 'kobi-web');
const FAKE = path.join(__dirname, 'fake-page');

/// A running driver with a line-at-a-time conversation.
function driver(args, env = {}) {
  return converse(DRIVER, args, { KOBI_WEB_DIR: FAKE, ...env });
}

const folders = [];
function folder() {
  folders.push(fs.mkdtempSync(path.join(os.tmpdir(), 'kobi-web-driver-test-')));
  return folders[folders.length - 1];
}
test.afterEach(endAll);  // a driver left running by a failed assertion goes, with its chromium
test.after(() => folders.forEach((d) => fs.rmSync(d, { recursive: true, force: true })));

test('the settings file and its neighbours go in, and nothing else of the folder', async () => {
  const dir = folder();
  for (const [name, text] of [
    ['progress.txt', 'coins=42\n'],
    ['progress.txt.bak', 'coins=41\n'],
    ['progress.txt.damaged-20260101-000000', 'garbage'],
    ['progress.leaderboard.txt', '12\n'],
    ['kobi.conf', 'facebook_url = https://example.org/\n'],
    ['other.txt', 'not the game\'s'],
    ['progress-old.txt', 'coins=1\n'],
  ])
    fs.writeFileSync(path.join(dir, name), text);
  const k = driver(['--headless', '--settings', path.join(dir, 'progress.txt')]);
  const r = await k.ask({ cmd: 'files' });
  assert.deepStrictEqual(r.files, ['kobi.conf', 'progress.leaderboard.txt', 'progress.txt', 'progress.txt.bak', 'progress.txt.damaged-20260101-000000']);
  assert.deepStrictEqual((await k.ask({ cmd: 'settings' })).settings, { coins: 42 });
  assert.strictEqual((await k.ask({ cmd: 'cat', path: '/kobi/kobi.conf' })).text, 'facebook_url = https://example.org/\n');
  await k.end();
});

test('a write is on disk when its answer arrives, and a removed file goes from the disk', async () => {
  const dir = folder();
  const settings = path.join(dir, 'settings.txt');
  fs.writeFileSync(settings, 'coins=42\n');
  fs.writeFileSync(`${settings}.bak`, 'coins=42\n');
  const k = driver(['--headless', '--settings', settings]);
  await k.ask({ cmd: 'set', key: 'coins', value: 7 });
  assert.strictEqual(fs.readFileSync(settings, 'utf8'), 'coins=42\n', 'not written before its frame');
  await k.ask({ cmd: 'step', seconds: 0.1 });
  assert.strictEqual(fs.readFileSync(settings, 'utf8'), 'coins=7\n');
  await k.ask({ cmd: 'unlink', path: '/kobi/settings.txt.bak' });
  assert.ok(!fs.existsSync(`${settings}.bak`));
  k.child.kill('SIGKILL');
  await k.exited;
  assert.strictEqual(fs.readFileSync(settings, 'utf8'), 'coins=7\n');
  assert.deepStrictEqual(fs.readdirSync(dir).sort(), ['settings.txt'], 'no temporary files left beside it');
});

test('a first launch creates the file, a damaged one is reported with its disk path and kept aside', async () => {
  const dir = folder();
  const settings = path.join(dir, 'settings.txt');
  let k = driver(['--headless', '--settings', settings]);
  await k.ask({ cmd: 'step', seconds: 0 });
  assert.strictEqual(fs.readFileSync(settings, 'utf8'), 'coins=500\n');
  assert.strictEqual((await k.end()).code, 0);
  assert.strictEqual(fs.readFileSync(settings, 'utf8'), 'coins=500\nquit=1\n', 'the end of input quits and flushes');

  fs.writeFileSync(settings, 'coins=9\ngarbage\n');
  k = driver(['--headless', '--settings', settings]);
  await k.ask({ cmd: 'step', seconds: 0 });
  assert.match(k.stderr(), new RegExp(`${settings.replace(/[.]/g, '\\.')} is damaged; kept it as ${settings.replace(/[.]/g, '\\.')}\\.damaged-1\n`));
  assert.strictEqual(fs.readFileSync(`${settings}.damaged-1`, 'utf8'), 'coins=9\ngarbage\n');
  assert.strictEqual(fs.readFileSync(settings, 'utf8'), 'coins=9\n');
  await k.end();
});

test('a named pipe or a symlink at the settings path is left alone and told, not replaced by a file', async () => {
  const dir = folder();
  const victim = path.join(dir, 'victim.txt');
  fs.writeFileSync(victim, 'precious');
  const cases = [
    { name: 'pipe.txt', plant: (p) => execFileSync('mkfifo', [p]), kind: 'a named pipe', check: (st) => st.isFIFO() },
    { name: 'link.txt', plant: (p) => fs.symlinkSync(victim, p), kind: 'a symlink', check: (st) => st.isSymbolicLink() },
  ];
  for (const c of cases) {
    const settings = path.join(dir, c.name);
    c.plant(settings);
    const k = driver(['--headless', '--settings', settings]);
    await k.ask({ cmd: 'set', key: 'coins', value: 7 });
    await k.ask({ cmd: 'step', seconds: 0.1 });
    await k.ask({ cmd: 'step', seconds: 0.1 });
    await k.end();
    assert.ok(c.check(fs.lstatSync(settings)), `${c.name} is still ${c.kind}`);
    const told = k.stderr().split('\n').filter((l) => l.includes(`${settings} is ${c.kind}`));
    assert.strictEqual(told.length, 1, k.stderr());
  }
  assert.strictEqual(fs.readFileSync(victim, 'utf8'), 'precious');
});

test('temporary files of a killed driver are removed at the next start, a running one\'s are not', async () => {
  const dir = folder();
  const gone = spawnSync('true').pid;  // a process that has ended
  const kept = [`.kobi-web-${process.pid}.tmp`, 'other.tmp'];
  for (const name of [`.kobi-web-${gone}.tmp`, ...kept]) fs.writeFileSync(path.join(dir, name), 'half');
  const k = driver(['--headless', '--settings', path.join(dir, 's.txt')]);
  await k.ask({ cmd: 'step', seconds: 0 });
  await k.end();
  const left = fs.readdirSync(dir).filter((n) => n.endsWith('.tmp')).sort();
  assert.deepStrictEqual(left, [...kept].sort());
});

test('log lines reach stderr, with page paths given as the disk paths they stand for', async () => {
  const dir = folder();
  const k = driver(['--headless', '--settings', path.join(dir, 's.txt')]);
  await k.ask({ cmd: 'log', text: 'leaderboard: cannot write /kobi/s.leaderboard.txt (quota)' });
  await k.ask({ cmd: 'log', text: 'refused to open "https://example.org/kobi/x"' });
  const said = `leaderboard: cannot write ${path.join(dir, 's.leaderboard.txt')} (quota)\nrefused to open "https://example.org/kobi/x"\n`;
  // stderr is a pipe of its own, behind the answers: until as many bytes have come (at most 10 s).
  for (let i = 0; i < 400 && k.stderr().length < said.length; ++i) await new Promise((r) => setTimeout(r, 25));
  assert.strictEqual(k.stderr(), said);
  await k.end();
});

test('a screenshot lands at the asked path; an unwritable path is an error answer', async () => {
  const dir = folder();
  const k = driver(['--headless', '--settings', path.join(dir, 's.txt')]);
  const shot = path.join(dir, 'shot.png');
  const r = await k.ask({ cmd: 'screenshot', path: shot });
  assert.deepStrictEqual(r, { ok: true, path: shot });
  assert.deepStrictEqual([...fs.readFileSync(shot).subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  const bad = await k.ask({ cmd: 'screenshot', path: path.join(dir, 'no-such-folder', 'shot.png') });
  assert.strictEqual(bad.ok, false);
  assert.match(bad.error, /cannot write a screenshot to .*no-such-folder/);
  assert.deepStrictEqual(await k.ask('not json'), { ok: false, error: 'not JSON' });
  assert.deepStrictEqual((await k.ask({ cmd: 'files' })).files, ['s.txt'], 'the picture is not left in the storage');
  await k.end();
});

test('option errors, a missing --headless and a missing script end with the desktop\'s statuses', async () => {
  const dir = folder();
  const cases = [
    { args: ['--headless', '--bogus'], code: 2, line: /^kobi: unknown option "--bogus"/ },
    { args: ['--bogus'], code: 2, line: /--headless/ },
    { args: ['--headless', '--script', path.join(dir, 'none.txt')], code: 1, line: /cannot read script/ },
  ];
  for (const c of cases) {
    const k = driver([...c.args, '--settings', path.join(dir, 's.txt')]);
    let out = '';
    k.child.stdout.on('data', (d) => (out += d));
    const { code } = await k.end();
    assert.strictEqual(code, c.code, c.args.join(' '));
    assert.match(k.stderr(), c.line);
    assert.strictEqual(k.stderr().split('\n').length, 2, k.stderr());
    assert.strictEqual(out, '');
  }
});

test('commands come from --script, and quit ends the run', async () => {
  const dir = folder();
  const script = path.join(dir, 'commands.txt');
  fs.writeFileSync(script, '{"cmd":"set","key":"coins","value":3}\r\n\n  \n{"cmd":"quit"}\n{"cmd":"set","key":"coins","value":4}\n');
  const k = driver(['--headless', '--script', script, '--settings', path.join(dir, 's.txt')]);
  let out = '';
  k.child.stdout.on('data', (d) => (out += d));
  assert.strictEqual((await k.exited).code, 0);
  // Blank lines are answered too (by the page, as bad commands): one answer a line.
  assert.deepStrictEqual(out.split('\n').filter(Boolean).map((l) => JSON.parse(l).ok), [true, false, false, true]);
  assert.strictEqual(fs.readFileSync(path.join(dir, 's.txt'), 'utf8'), 'coins=3\nquit=1\n');
});

for (const signal of ['SIGKILL', 'SIGTERM']) {
  test(`chromium ends with a driver killed by ${signal}, which dies of that signal`, async () => {
    const dir = folder();
    const k = driver(['--headless', '--settings', path.join(dir, 's.txt')]);
    await k.ask({ cmd: 'step', seconds: 0 });
    const profiles = fs
      .readdirSync(os.tmpdir())
      .filter((n) => n.startsWith('kobi-chromium-'))
      .map((n) => path.join(os.tmpdir(), n))
      .filter((d) => {
        try {
          return fs.readFileSync(path.join(d, 'owner.pid'), 'utf8') === String(k.child.pid);
        } catch (_) {
          return false;
        }
      });
    assert.strictEqual(profiles.length, 1);
    const browsers = () =>
      fs.readdirSync('/proc').filter((p) => {
        try {
          return /^\d+$/.test(p) && fs.readFileSync(`/proc/${p}/cmdline`, 'utf8').includes(profiles[0]);
        } catch (_) {
          return false;
        }
      });
    assert.ok(browsers().length > 0);
    k.child.kill(signal);
    assert.deepStrictEqual(await k.exited, { code: null, signal });
    for (let i = 0; i < 100 && browsers().length > 0; ++i) await new Promise((r) => setTimeout(r, 100));
    assert.deepStrictEqual(browsers(), []);
  });
}

test('a configuration file given with --config goes in; a missing one is named by its disk path', async () => {
  const dir = folder();
  const conf = path.join(dir, 'addresses.conf');
  fs.writeFileSync(conf, 'facebook_url = https://example.org/\n');
  let k = driver(['--headless', '--settings', path.join(dir, 's.txt'), '--config', conf]);
  assert.strictEqual((await k.ask({ cmd: 'cat', path: '/tmp/kobi-web-config-addresses.conf' })).text, 'facebook_url = https://example.org/\n');
  await k.end();
  const missing = path.join(dir, 'nowhere', 'x.conf');
  k = driver(['--headless', '--settings', path.join(dir, 's.txt'), '--config', missing]);
  await k.ask({ cmd: 'step', seconds: 0 });
  await k.end();
  assert.strictEqual(k.stderr(), `config: cannot read ${missing}\n`);
});

test('a folder that can no longer be written is told once and the game goes on', async () => {
  const dir = folder();
  const data = path.join(dir, 'data');
  fs.mkdirSync(data);
  const k = driver(['--headless', '--settings', path.join(data, 's.txt')]);
  await k.ask({ cmd: 'step', seconds: 0 });
  fs.rmSync(data, { recursive: true });
  fs.writeFileSync(data, 'a file where the folder was');
  for (const coins of [7, 8]) {
    await k.ask({ cmd: 'set', key: 'coins', value: coins });
    assert.deepStrictEqual(await k.ask({ cmd: 'step', seconds: 0.1 }), { ok: true, time: coins === 7 ? 0.1 : 0.2 });
  }
  assert.strictEqual((await k.ask({ cmd: 'settings' })).settings.coins, 8);
  await k.end();
  assert.strictEqual(k.stderr().split('\n').filter((l) => l.includes('cannot copy')).length, 1, k.stderr());
});

test('at the end of the commands the page gets its quit, and the driver exits with its status', async () => {
  const dir = folder();
  const k = driver(['--headless', '--settings', path.join(dir, 's.txt')]);
  assert.strictEqual((await k.ask({ cmd: 'set', key: 'coins', value: 9 })).ok, true);
  assert.deepStrictEqual(await k.end(), { code: 0, signal: null });
  assert.strictEqual(fs.readFileSync(path.join(dir, 's.txt'), 'utf8'), 'coins=9\nquit=1\n');
});

test('a reader that goes away stops the command loop, and the page still gets its quit', async () => {
  const dir = folder();
  const k = driver(['--headless', '--settings', path.join(dir, 's.txt')]);
  assert.strictEqual((await k.ask({ cmd: 'step', seconds: 0 })).ok, true);
  k.child.stdout.destroy();
  const commands = [];
  for (let i = 1; i <= 30; ++i) commands.push(JSON.stringify({ cmd: 'set', key: 'coins', value: i }));
  k.child.stdin.write(`${commands.join('\n')}\n`);
  assert.deepStrictEqual(await k.end(), { code: 0, signal: null });
  assert.match(k.stderr(), /kobi: standard output closed; stopping/);
  const saved = fs.readFileSync(path.join(dir, 's.txt'), 'utf8');
  assert.match(saved, /quit=1\n$/);
  assert.notStrictEqual(saved, 'coins=30\nquit=1\n', 'the loop stopped before the last command');
});
