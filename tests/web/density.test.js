// The page's drawing-density decision (proj.web/page/density.js) on made-up frame intervals:
// long frames step the density down, short ones for a while step it back up, one step at a
// time, within its floor and ceiling, and a load it can just carry does not make it swing.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const vm = require('vm');

const page = vm.createContext({});
vm.runInContext(fs.readFileSync(path.join(__dirname, '..', '..', 'proj.web', 'page', 'density.js'), 'utf8'), page);
const { kobiDensityStart: start, kobiDensityNext: next, KOBI_DENSITY: C } = page;

const FRAME = 1000 / 60;
const FLOOR = 0.574;  // 844 CSS pixels drawn at 1471

/// Plays `frames` intervals given by `interval(scale, i)`; the scales after each, and the end state.
function play(state, frames, interval) {
  const scales = [];
  for (let i = 0; i < frames; ++i) {
    state = next(state, interval(state.scale, i));
    scales.push(state.scale);
  }
  return { state, scales };
}
const changes = (scales, from = 1) => scales.filter((s, i) => s !== (i ? scales[i - 1] : from)).length;
// A warm-up at 60 Hz, so that the display's interval is known.
const warm = (state = start(FLOOR, 1)) => play(state, C.window, () => FRAME).state;

test('the density follows the frame intervals', () => {
  const cases = [
    { name: 'short frames keep the full density', frames: 2000, interval: () => FRAME, end: 1, changes: 0 },
    { name: 'a 60 Hz display with jitter is not slow', frames: 2000, interval: (s, i) => FRAME + ((i * 7) % 5) - 2, end: 1, changes: 0 },
    { name: 'a steady one frame in 50 long steps it down to the floor', frames: 4000, interval: (s, i) => (i % 50 === 25 ? 2 * FRAME : FRAME), end: FLOOR, changes: 4 },
    { name: 'one frame in 100 long is not', frames: 4000, interval: (s, i) => (i % 100 === 25 ? 2 * FRAME : FRAME), end: 1, changes: 0 },
    { name: 'long frames step it down to the floor and no further', frames: 2000, interval: () => 2 * FRAME, end: FLOOR, changes: 4 },
    { name: 'a stall is no slow frame', frames: 2000, interval: (s, i) => (i % 12 === 0 ? 2000 : FRAME), end: 1, changes: 0 },
    { name: 'a pause is no slow frame', frames: 2000, interval: (s, i) => (i % 12 === 0 ? null : FRAME), end: 1, changes: 0 },
    { name: 'a display at 30 Hz is not slow', frames: 2000, interval: () => 2 * FRAME, end: 1, changes: 0, display: 2 * FRAME },
    { name: 'a display at 120 Hz is held to the game\'s 60 frames', frames: 2000, interval: () => FRAME, end: 1, changes: 0, display: FRAME / 2 },
  ];
  for (const c of cases) {
    const s0 = play(start(FLOOR, 1), C.window, () => c.display || FRAME).state;
    const { state, scales } = play(s0, c.frames, c.interval);
    assert.ok(Math.abs(state.scale - c.end) < 1e-9, `${c.name}: ends at ${state.scale}, not ${c.end}`);
    assert.strictEqual(changes(scales), c.changes, `${c.name}: ${changes(scales)} changes`);
    assert.ok(scales.every((s) => s >= FLOOR - 1e-9 && s <= 1 + 1e-9), `${c.name}: stays between floor and ceiling`);
  }
});

test('two long frames in a window step down at once, one long frame does not', () => {
  const s0 = warm();
  const one = play(s0, 40, (s, i) => (i === 5 ? 3 * FRAME : FRAME));
  assert.strictEqual(changes(one.scales), 0);
  const two = play(s0, 40, (s, i) => (i === 5 || i === 9 ? 3 * FRAME : FRAME));
  assert.strictEqual(changes(two.scales), 1);
  assert.ok(Math.abs(two.state.scale - C.step) < 1e-9, `one step down: ${two.state.scale}`);
  assert.strictEqual(two.scales.indexOf(two.state.scale), 9, 'on the second long frame');
});

test('the first judgement waits for a whole window', () => {
  // Straight after the start nothing is known of the display: a slow start is not judged yet.
  const { scales } = play(start(FLOOR, 1), C.window - 1, () => 2 * FRAME);
  assert.strictEqual(changes(scales), 0);
});

test('short frames for a while step it back up, one step at a time, to the ceiling', () => {
  const down = play(warm(), 500, () => 2 * FRAME).state;
  assert.ok(Math.abs(down.scale - FLOOR) < 1e-9);
  const { state, scales } = play(down, 20 * C.upAfter, () => FRAME);
  assert.strictEqual(state.scale, 1);
  const ups = scales.map((s, i) => [i, s]).filter(([i, s]) => s !== (i ? scales[i - 1] : FLOOR));
  assert.strictEqual(ups.length, 4, `steps up: ${JSON.stringify(ups)}`);
  ups.forEach(([i], k) => {
    const since = k ? i - ups[k - 1][0] : i + 1;
    assert.ok(since >= C.upAfter, `step ${k} up after ${since} short frames`);
  });
  for (let k = 1; k < ups.length; ++k) assert.ok(ups[k][1] > ups[k - 1][1], 'each step goes up');
});

test('a ceiling below the game\'s size and a floor at it are kept', () => {
  const capped = play(warm(start(0.5, 0.8)), 3000, () => FRAME).state;
  assert.strictEqual(capped.scale, 0.8);
  const fixed = play(warm(start(1, 1)), 3000, () => 3 * FRAME);
  assert.strictEqual(changes(fixed.scales), 0);
  const fixedLow = play(warm(start(0.7, 0.7)), 3000, () => 3 * FRAME);
  assert.ok(fixedLow.scales.every((s) => s === 0.7));
});

test('a load it can just carry does not make it swing', () => {
  // Frames are long above 70% of the size and short at or below it: a step up from the highest
  // level that holds fails each time, so each try waits longer.
  const LIMIT = 0.7;
  const frames = 60 * 60 * 20;  // 20 minutes at 60 Hz
  const { scales } = play(warm(), frames, (s) => (s > LIMIT + 1e-9 ? 2 * FRAME : FRAME));
  const tries = [];
  scales.forEach((s, i) => { if (i && s > scales[i - 1] && s > LIMIT + 1e-9) tries.push(i); });
  const above = scales.filter((s) => s > LIMIT + 1e-9).length;
  assert.ok(scales[scales.length - 1] <= LIMIT + 1e-9 && scales[scales.length - 1] > LIMIT * C.step, `settles at the highest level that holds: ${scales[scales.length - 1]}`);
  assert.ok(above / frames < 0.004, `too long above the limit: ${above} of ${frames} frames`);
  for (let k = 2; k < tries.length; ++k) {
    assert.ok(tries[k] - tries[k - 1] >= Math.min(C.upMax, (tries[k - 1] - tries[k - 2]) * 1.5),
      `tries up come ever further apart: ${tries}`);
  }
  assert.ok(tries.length <= frames / C.upMax + 8, `${tries.length} tries in 20 minutes`);
});

test('once the load has gone, steps up come at the usual pace again', () => {
  // Five minutes of a load that holds the density at 70%, then none.
  const LIMIT = 0.7, LOADED = 60 * 60 * 5;
  const { scales } = play(warm(), LOADED + C.upMax + 10 * C.upAfter, (s, i) => (i < LOADED && s > LIMIT + 1e-9 ? 2 * FRAME : FRAME));
  const ups = [];
  scales.forEach((s, i) => { if (i > LOADED && s > scales[i - 1]) ups.push(i); });
  assert.strictEqual(scales[scales.length - 1], 1, 'back at the full density');
  for (let k = 1; k < ups.length; ++k) {
    assert.ok(ups[k] - ups[k - 1] <= C.upHeld + C.settle + 1, `steps up after the load: ${ups}`);
  }
  assert.ok(ups.length >= 2);
});
