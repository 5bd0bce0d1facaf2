// The drawing density that follows the frame rate (prepended to kobi.js, before the page). A
// phone that cannot fill its canvas in time (a slow GPU, a software one, a busy machine) draws
// fewer pixels: the canvas's drawing buffer shrinks in steps towards one pixel per CSS pixel and
// grows back once frames have been short for a while. Only the drawing buffer changes; the game
// keeps its layout and every touch lands on the same game point. This file holds the decision
// alone, a pure function of the frame intervals, so it can be tried on made-up frames.
var KOBI_DENSITY = {
  window: 30,          // frame intervals looked at for a step down (half a second at 60 Hz)
  longAt: 1.25,        // an interval past this many display intervals is a long frame
  downAfter: 2,        // long frames in the window that make a step down
  slowWindow: 180,     // and over a longer stretch (3 s), fewer: a steady 1-2% of long frames
  slowAfter: 3,
  judgeAfter: 10,      // intervals needed after a step down before the next one
  upAfter: 600,        // drawn frames (10 s at 60 Hz) with at most upLong long ones before a step up
  upLong: 1,
  upMax: 1800,         // the wait for a step up doubles after each failed try, up to this (30 s)
  upHeld: 600,         // a step up undone within this many frames (10 s) failed
  settle: 3,           // intervals ignored after a change (the resized buffer's first frames)
  step: 0.8660254,     // each step scales both sides by this (3/4 of the pixels)
  stall: 250,          // an interval longer than this (ms) is a stall, not a slow frame
  minDisplay: 1000 / 60,  // the game plays 60 frames a second at most
};

/// The controller's starting state: drawing at `ceiling` (1: the game's own size) and never
/// below `floor` (a fraction of it, at most the ceiling).
function kobiDensityStart(floor, ceiling) {
  ceiling = ceiling > 0 ? Math.min(1, ceiling) : 1;
  floor = Math.min(ceiling, floor > 0 ? floor : ceiling);
  return {scale: ceiling, floor: floor, ceiling: ceiling, display: Infinity, recent: [], ignore: 0,
          quiet: 0, quietLong: 0, upWait: KOBI_DENSITY.upAfter, sinceUp: -1, changes: 0};
}

/// The state after one more interval (ms between two drawn frames; null after a pause, which
/// is only a new start for the count). Returns a new state; its `scale` is the density to draw
/// at, a fraction of the game's size.
function kobiDensityNext(state, interval, config) {
  var c = config || KOBI_DENSITY;
  var s = Object.assign({}, state, {recent: state.recent.slice()});
  if (interval === null || !(interval > 0) || interval > c.stall) {
    s.recent = [];
    return s;
  }
  if (s.sinceUp >= 0) ++s.sinceUp;
  if (s.ignore > 0) { --s.ignore; return s; }
  s.recent.push(interval);
  if (s.recent.length > Math.max(c.window, c.slowWindow)) s.recent.shift();
  var last = s.recent.slice(-c.window);
  // The display's interval: the shortest typical one seen (a tenth of a full window beat it),
  // never below the game's own frame; a display slower than 60 Hz is not a slow frame.
  if (last.length === c.window) {
    var sorted = last.slice().sort(function(a, b) { return a - b; });
    s.display = Math.min(s.display, sorted[Math.floor(c.window / 10)]);
  }
  var budget = c.longAt * Math.max(c.minDisplay, isFinite(s.display) ? s.display : c.minDisplay);
  var isLong = interval > budget;
  var isOver = function(v) { return v > budget; };
  var longs = last.filter(isOver).length, slowLongs = s.recent.slice(-c.slowWindow).filter(isOver).length;
  var change = function(scale) {
    s.scale = scale;
    s.recent = [];
    s.ignore = c.settle;
    s.quiet = 0;
    s.quietLong = 0;
    ++s.changes;
  };
  // The first judgement waits for a whole window, so that the display's interval is known; a
  // step down waits for some frames at its new density; a step up is undone at once.
  var judged = s.recent.length >= (!isFinite(s.display) ? c.window : s.sinceUp >= 0 ? 0 : c.judgeAfter);
  if (judged && (longs >= c.downAfter || slowLongs >= c.slowAfter) && s.scale > s.floor) {
    // A step up that is undone this soon was a try too many: the next waits twice as long.
    if (s.sinceUp >= 0 && s.sinceUp <= c.upHeld) s.upWait = Math.min(c.upMax, s.upWait * 2);
    s.sinceUp = -1;
    change(Math.max(s.floor, s.scale * c.step));
    return s;
  }
  ++s.quiet;
  if (isLong) ++s.quietLong;
  if (s.quietLong > c.upLong) { s.quiet = 0; s.quietLong = 0; }
  // A step up that held: the next one comes at the usual pace.
  if (s.sinceUp > c.upHeld) { s.sinceUp = -1; s.upWait = c.upAfter; }
  if (s.quiet >= s.upWait && s.scale < s.ceiling) {
    change(Math.min(s.ceiling, s.scale / c.step));
    s.sinceUp = 0;
  }
  return s;
}
