// The page around the game (prepended to kobi.js): loading progress, the letterboxed canvas laid out for the safe area, every pointer of touch or mouse, the animation-frame loop in
// fixed 1/60 s frames, the drawing buffer's density (chosen by density.js), the tab's visibility, the screen wake lock, audio unlocking, the service
// worker, and window.kobiAutomation for the test driver (index.html?automation=1). The storage
// in IndexedDB is storage.js, prepended after this file.
var KOBI_STEP_MS = 1000 / 60;
var KOBI_MAX_CATCH_UP = 4;          // frames played at most in one animation frame after a stall
var KOBI_ROOT = '/kobi';             // persistent storage (IDBFS)

var kobiParams = new URLSearchParams(location.search);
var kobiAutomated = kobiParams.get('automation') === '1';
var kobiCanvas = document.getElementById('canvas');

// What the page knows, for tests and for the player's tools.
var kobiPage = {
  automated: kobiAutomated,
  storageKept: true,
  opened: [],
  shared: [],
  loadStarted: performance.now(),
  mainPageAt: null,        // ms from the page's start to the main page, when played
  // The game's answers, null until the runtime is up (a tool may poll from the first moment).
  screen: function() { return kobiAsk('kobi_screen', 'string'); },
  time: function() { return kobiAsk('kobi_time', 'number'); },
  notice: function() { return kobiAsk('kobi_notice', 'string'); },
};
var kobiRuntimeUp = false;
function kobiAsk(name, type) {
  return kobiRuntimeUp ? ccall(name, type, [], []) : null;
}
window.kobiPage = kobiPage;
Module['kobiPage'] = kobiPage;
Module['canvas'] = kobiCanvas;
// The game decodes its own pictures and the audio player its own sounds.
Module['noImageDecoding'] = true;
Module['noAudioDecoding'] = true;
Module['print'] = function(text) { console.log(text); };
Module['printErr'] = function(text) { console.error(text); };
Module['preRun'] = Module['preRun'] || [];

// ---- Loading progress ----------------------------------------------------------------------
// The loading bar follows the data packages (loader.js), not the runtime's own steps.
Module['setStatus'] = function() {};
function kobiHideLoading() {
  var box = document.getElementById('loading');
  if (box) box.style.display = 'none';
}

// ---- Canvas layout: the host's letterbox, inside the safe area ------------------------------
function kobiTouchScreen() {
  return (window.matchMedia && matchMedia('(pointer: coarse)').matches) || navigator.maxTouchPoints > 0;
}
function kobiUpright() {
  return kobiTouchScreen() && window.innerHeight > window.innerWidth;
}

// The notch and rounded corners (env(safe-area-inset-*), through the page's --kobi-safe-*).
var kobiSafeProbe = null;
function kobiSafeArea() {
  if (!kobiSafeProbe) {
    kobiSafeProbe = document.createElement('div');
    kobiSafeProbe.style.cssText = 'position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;pointer-events:none;' +
        'padding:var(--kobi-safe-top) var(--kobi-safe-right) var(--kobi-safe-bottom) var(--kobi-safe-left)';
    document.body.appendChild(kobiSafeProbe);
  }
  var s = getComputedStyle(kobiSafeProbe);
  return {left: parseFloat(s.paddingLeft) || 0, top: parseFloat(s.paddingTop) || 0,
          right: parseFloat(s.paddingRight) || 0, bottom: parseFloat(s.paddingBottom) || 0};
}

// The free area (the window inside the safe area) in the page; pointers are told from its corner.
var kobiArea = {left: 0, top: 0, width: 0, height: 0, touch: false};

// The whole picture on screen at any window size: the host fits it (scaled to fit, centred,
// black bars around) into the free area, and the canvas takes that box.
function kobiLayout() {
  var w = window.innerWidth, h = window.innerHeight, safe = kobiSafeArea();
  kobiArea = {left: safe.left, top: safe.top, width: Math.max(1, Math.floor(w - safe.left - safe.right)),
              height: Math.max(1, Math.floor(h - safe.top - safe.bottom)), touch: kobiTouchScreen(),
              seen: w + 'x' + h, insets: kobiInsetsKey(safe)};
  if (kobiStarted) {
    var box = JSON.parse(ccall('kobi_fit', 'string', ['number', 'number', 'number'],
                               [kobiArea.width, kobiArea.height, kobiArea.touch ? 1 : 0]));
    kobiCanvas.style.width = box.width + 'px';
    kobiCanvas.style.height = box.height + 'px';
    kobiCanvas.style.left = (kobiArea.left + box.x) + 'px';
    kobiCanvas.style.top = (kobiArea.top + box.y) + 'px';
    kobiCanvas.style.visibility = 'visible';
  }
  var rotate = document.getElementById('rotate');
  var upright = !kobiAutomated && kobiUpright();
  if (rotate) rotate.style.display = upright ? 'flex' : 'none';
  // A tablet is no phone: its short side is at least 600 CSS pixels.
  var device = document.getElementById('rotate-device');
  if (device && upright) device.textContent = Math.min(screen.width, screen.height) >= 600 ? 'device' : 'phone';
  kobiAway.upright = upright;
  kobiUpdateAway();
  kobiChromeUpdate();
}
// Every change of the viewport (a turned phone, the browser's bar sliding away, a resized
// window); the frame loop looks too, for browsers that tell none of these.
window.addEventListener('resize', kobiLayout);
window.addEventListener('orientationchange', kobiLayout);
if (window.visualViewport) window.visualViewport.addEventListener('resize', kobiLayout);
if (window.ResizeObserver) new ResizeObserver(function() { kobiLayout(); }).observe(document.documentElement);
function kobiFollowViewport() {
  if (kobiArea.seen !== window.innerWidth + 'x' + window.innerHeight) kobiLayout();
}
// The insets may change alone (a phone turned half round puts the notch on the other side, and
// no resize is told): looked at a few times a second.
function kobiInsetsKey(safe) { return [safe.left, safe.top, safe.right, safe.bottom].join(','); }
setInterval(function() {
  if (document.body && kobiArea.insets !== kobiInsetsKey(kobiSafeArea())) kobiLayout();
}, 250);
kobiPage.area = function() { return kobiArea; };

// The game's drawing size for a played game: the safe area in landscape at the screen's pixel
// density, the long side at most the art's design width, and beyond one pixel per CSS pixel
// no more pixels than kobiDrawingDensity allows.
function kobiGameSize() {
  var a = window.innerWidth, b = window.innerHeight;
  // A phone's browser bar comes and goes (and an installed app has none): lay out for the whole
  // screen's shape, so the picture fills it once the bar has gone instead of keeping the bars of
  // the shape the page happened to start with. Windows on a desktop keep their own shape.
  var phone = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
  if (phone && screen.width > 0 && screen.height > 0 &&
      Math.max(screen.width, screen.height) >= Math.max(a, b) && Math.min(screen.width, screen.height) >= Math.min(a, b)) {
    a = screen.width;
    b = screen.height;
  }
  // Less the notch and the rounded corners: the picture is fitted into the safe area, so it is
  // laid out for that shape. Held upright, the insets across are the landscape's along.
  var safe = kobiSafeArea(), across = safe.left + safe.right, along = safe.top + safe.bottom;
  var wide = window.innerWidth >= window.innerHeight;
  var insetLong = wide ? across : along, insetShort = wide ? along : across;
  var long = Math.max(Math.max(a, b) - insetLong, 1), short = Math.max(1, Math.min(a, b) - insetShort);
  var density = Math.min(kobiDrawingDensity(long, short), 2048 / long);
  kobiDrawing.cssFraction = Math.min(1, 1 / density);
  return [Math.round(long * density), Math.round(short * density)];
}

// ---- The drawing buffer's density (density.js decides) ---------------------------------------
// The game lays out once for its size; the canvas's drawing buffer may hold fewer pixels (a
// fraction `scale` of that size each way) when frames run long: on a dense screen down to
// KOBI_LOWEST_DENSITY device pixels per CSS pixel (a busy phone still misses frames at one), a
// window drawn at one pixel per CSS pixel is left alone. The picture is stretched over the same
// box on the page, so touches land where they did.
var KOBI_LOWEST_DENSITY = 0.75;
// And never fewer rows than this: below it the run's smallest text (the HUD line, the save-me
// prompt's) blurs past reading on a wide phone.
var KOBI_TEXT_ROWS = 360;
// The labels, though, are drawn at no less than this fraction of the game's size (the canvas
// keeps it) while the scene under them is drawn at the lower density into a layer of its own
// and stretched over the canvas: text stays sharp, and the scene's many layers cost only their
// density's pixels (a busy run's HUD, the save-me prompt are the last things drawn).
var KOBI_TEXT_DENSITY = 1;
var kobiDrawing = {game: null, cssFraction: 1, state: null, last: null, scene: null};
function kobiSetDensity(scale) {
  if (!kobiDrawing.game) return;
  var canvasScale = Math.max(scale, KOBI_TEXT_DENSITY);
  var w = Math.max(1, Math.round(kobiDrawing.game[0] * canvasScale)), h = Math.max(1, Math.round(kobiDrawing.game[1] * canvasScale));
  // Setting a canvas's size clears it even when it is the same: only a real change.
  if (kobiCanvas.width !== w) kobiCanvas.width = w;
  if (kobiCanvas.height !== h) kobiCanvas.height = h;
  var fraction = scale / canvasScale;
  Module['kobiSceneFraction'] = fraction;
  kobiDrawing.scene = [Math.max(1, Math.round(w * fraction)), Math.max(1, Math.round(h * fraction))];
}
function kobiDrawingStart(answer) {
  kobiDrawing.game = [answer.width, answer.height];
  var css = kobiDrawing.cssFraction;
  var floor = css < 1 ? Math.max(KOBI_LOWEST_DENSITY * css, KOBI_TEXT_ROWS / answer.height) : 1;
  kobiDrawing.state = kobiDensityStart(Math.min(1, floor), 1);
  kobiDrawing.last = null;
}
/// Before a drawn frame: the interval since the last one, and the density to draw this one at.
function kobiDrawingFrame(now) {
  if (!kobiDrawing.state) return;
  var s = kobiDensityNext(kobiDrawing.state, kobiDrawing.last === null ? null : now - kobiDrawing.last);
  kobiDrawing.last = now;
  if (s.scale !== kobiDrawing.state.scale) kobiSetDensity(s.scale);
  kobiDrawing.state = s;
}
kobiPage.density = function() {
  if (!kobiRuntimeUp) return null;
  var s = kobiDrawing.state;
  return {scale: s ? s.scale : 1, floor: s ? s.floor : 1, changes: s ? s.changes : 0,
          canvas: [kobiCanvas.width, kobiCanvas.height], game: kobiDrawing.game,
          scene: kobiDrawing.scene || [kobiCanvas.width, kobiCanvas.height]};
};
/// Draws at `scale` of the game's size from now on (tests; the page's own choice resumes after).
kobiPage.setDensity = function(scale) {
  kobiSetDensity(scale);
  if (kobiDrawing.state) kobiDrawing.state = Object.assign({}, kobiDrawing.state, {scale: scale});
};

// ---- Away: hidden tab or upright phone -------------------------------------------------------
var kobiAway = {hidden: false, upright: false, now: false};
function kobiUpdateAway() {
  var away = kobiAway.hidden || kobiAway.upright;
  if (away === kobiAway.now || !kobiStarted || kobiAutomated) return;
  kobiAway.now = away;
  ccall('kobi_visibility', null, ['number'], [away ? 1 : 0]);
  if (Module['kobiAudio']) Module['kobiAudio'].setHidden(away);
  kobiLoop.last = null;
  kobiDrawing.last = null;
  kobiWakeLock(false);
  kobiSyncStorage();
}
document.addEventListener('visibilitychange', function() {
  kobiAway.hidden = document.visibilityState === 'hidden';
  kobiUpdateAway();
});
window.addEventListener('pagehide', function() { kobiSyncStorage(); });

// ---- Screen wake lock while a run is played --------------------------------------------------
var kobiLock = {want: false, sentinel: null, asking: false, retryAt: 0};
function kobiWakeLock(want) {
  kobiLock.want = want;
  if (!('wakeLock' in navigator)) return;
  if (want && !kobiLock.sentinel && !kobiLock.asking && document.visibilityState === 'visible' &&
      performance.now() >= kobiLock.retryAt) {
    kobiLock.asking = true;
    navigator.wakeLock.request('screen').then(function(s) {
      kobiLock.asking = false;
      kobiLock.sentinel = s;
      s.addEventListener('release', function() { if (kobiLock.sentinel === s) kobiLock.sentinel = null; });
      if (!kobiLock.want) kobiWakeLock(false);
    }, function() {
      // Refused (no permission, battery saver): asked again a little later, not every frame.
      kobiLock.asking = false;
      kobiLock.retryAt = performance.now() + 5000;
    });
  } else if (!want && kobiLock.sentinel) {
    var s = kobiLock.sentinel;
    kobiLock.sentinel = null;
    s.release().catch(function() {});
  }
}
kobiPage.wakeLocked = function() { return !!kobiLock.sentinel; };

// ---- Input: every pointer its own touch, from touch or mouse ---------------------------------
// Listened to on the whole page, so that a press on a bar reaches the host's letterbox, which
// refuses it as the desktop does.
function kobiPointer(phase, e) {
  return ccall('kobi_pointer', 'number', ['number', 'number', 'number', 'number'],
               [phase, e.pointerId, e.clientX - kobiArea.left, e.clientY - kobiArea.top]) === 1;
}
function kobiInstallInput() {
  document.addEventListener('pointerdown', function(e) {
    if (e.cancelable) e.preventDefault();
    if (e.pointerType === 'mouse' && e.button !== 0) return;
    if (kobiPointer(0, e)) {
      try { e.target.setPointerCapture(e.pointerId); } catch (x) {}
    }
  });
  document.addEventListener('pointermove', function(e) {
    if (kobiPointer(1, e) && e.cancelable) e.preventDefault();
  });
  var end = function(e) {
    if (!kobiPointer(2, e)) return;
    if (e.cancelable) e.preventDefault();
    kobiUnlockAudio();
  };
  document.addEventListener('pointerup', end);
  document.addEventListener('pointercancel', end);
}
// ---- Keys and gamepads: the desktop's names, the host's rules -------------------------------
var KOBI_KEYS = {'Escape': 'Escape', ' ': 'Space', 'Spacebar': 'Space', 'Enter': 'Return', 'r': 'R', 'R': 'R',
                 'p': 'P', 'P': 'P', 'm': 'M', 'M': 'M', 'F11': 'F11', 'Alt': 'Left Alt',
                 'Backspace': 'Backspace'};
function kobiInstallKeys() {
  var send = function(down) {
    return function(e) {
      // One character typed goes first to the host's name box; taken there, it is no key.
      // An input method's composition is left alone.
      if (down && !e.isComposing && !e.ctrlKey && !e.metaKey && typeof e.key === 'string' &&
          Array.from(e.key).length === 1 &&
          ccall('kobi_text', 'number', ['string'], [e.key]) === 1) {
        e.preventDefault();
        return;
      }
      var name = KOBI_KEYS[e.key];
      if (!name) return;
      e.preventDefault();   // no page scrolling on Space, no browser full screen of its own on F11
      if (down && e.repeat) return;
      if (down) kobiUnlockAudio();
      ccall('kobi_key', null, ['string', 'number'], [name, down ? 1 : 0]);
    };
  };
  window.addEventListener('keydown', send(true));
  window.addEventListener('keyup', send(false));
  // A paste (Ctrl+V, Cmd+V, the browser's menu) goes to the game, which takes it while its
  // recovery code box is open; a text too long to be a code arrives cut, and is refused there.
  document.addEventListener('paste', function(e) {
    var text = e.clipboardData ? e.clipboardData.getData('text/plain') : '';
    if (!text) return;
    if (!kobiPage.textIn) kobiPage.textIn = [];
    kobiPage.textIn.push([0, text.length > 65536 ? text.slice(0, 65537) : text, '']);
    e.preventDefault();
  });
}
// The standard mapping's buttons and axes by the desktop's names.
var KOBI_PAD_BUTTONS = {0: 'a', 1: 'b', 2: 'x', 3: 'y', 8: 'back', 9: 'start', 12: 'dpup', 13: 'dpdown', 14: 'dpleft',
                        15: 'dpright'};
var kobiPads = {};   // index -> {buttons: {i: pressed}, axes: {name: value}}
function kobiPadEvent(event, name, value) {
  ccall('kobi_pad', null, ['number', 'string', 'number'], [event, name, value]);
}
window.addEventListener('gamepadconnected', function(e) {
  if (!kobiStarted || kobiPads[e.gamepad.index]) return;
  kobiPads[e.gamepad.index] = {buttons: {}, axes: {}};
  kobiPadEvent(0, '', 0);
});
window.addEventListener('gamepaddisconnected', function(e) {
  if (!kobiPads[e.gamepad.index]) return;
  delete kobiPads[e.gamepad.index];
  kobiPadEvent(1, '', 0);
});
// Read once an animation frame: the Gamepad API has no events for buttons and sticks.
function kobiPollPads() {
  if (!navigator.getGamepads) return;
  var pads = navigator.getGamepads();
  for (var i = 0; i < pads.length; ++i) {
    var pad = pads[i], seen = pad && kobiPads[pad.index];
    if (!seen) continue;
    for (var b in KOBI_PAD_BUTTONS) {
      var down = !!(pad.buttons[b] && pad.buttons[b].pressed);
      if (down !== !!seen.buttons[b]) {
        seen.buttons[b] = down;
        if (down) kobiUnlockAudio();
        kobiPadEvent(2, KOBI_PAD_BUTTONS[b], down ? 1 : 0);
      }
    }
    var axes = {leftx: pad.axes[0] || 0, lefty: pad.axes[1] || 0,
                righttrigger: pad.buttons[7] ? pad.buttons[7].value : 0};
    for (var name in axes) {
      if (Math.abs(axes[name] - (seen.axes[name] || 0)) > 0.01) {
        seen.axes[name] = axes[name];
        kobiPadEvent(3, name, axes[name]);
      }
    }
  }
}

// Browsers start sound only in answer to a gesture (iOS on a touch's end); the gesture still
// reaches the game.
var kobiGestured = false;   // the player has touched, clicked or typed on the page
function kobiUnlockAudio() {
  kobiGestured = true;
  if (Module['kobiAudio']) Module['kobiAudio'].unlock();
  kobiAskToKeep();
}
// Asks once, on the first gesture, that the browser never evict the saved game (a browser may
// ask the player; without it storage is still kept, only "best effort").
var kobiAskedToKeep = false;
function kobiAskToKeep() {
  if (kobiAskedToKeep || kobiAutomated || !kobiPage.storageKept) return;
  kobiAskedToKeep = true;
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function() {});
}
['touchend', 'mouseup', 'click', 'keydown'].forEach(function(type) {
  document.addEventListener(type, kobiUnlockAudio, {passive: true});
});
// No scrolling, zooming, text selection or context menu on the page.
['touchstart', 'touchmove', 'gesturestart', 'dblclick', 'contextmenu'].forEach(function(type) {
  document.addEventListener(type, function(e) { if (e.cancelable) e.preventDefault(); }, {passive: false});
});

// ---- The frame loop --------------------------------------------------------------------------
var kobiLoop = {last: null, owed: 0};
function kobiFrame(now) {
  requestAnimationFrame(kobiFrame);
  kobiTick(now);
}
/// One animation frame of a played game (the benchmark drives it too).
function kobiTick(now) {
  kobiFollowViewport();
  kobiData.cover();
  // Away, or a picture the screen needs still on its way: the game's clock waits.
  if (kobiAway.now || kobiData.holding()) { kobiLoop.last = null; kobiDrawing.last = null; return; }
  if (kobiLoop.last === null) {
    kobiLoop.owed = KOBI_STEP_MS;       // the first frame after a start or a return: one frame
  } else {
    kobiLoop.owed += now - kobiLoop.last;
  }
  kobiLoop.last = now;
  // A little slack, so that a display at 60 Hz with jittery stamps plays one frame each time.
  var frames = Math.floor(kobiLoop.owed / KOBI_STEP_MS + 0.1);
  if (frames > KOBI_MAX_CATCH_UP) { frames = KOBI_MAX_CATCH_UP; kobiLoop.owed = 0; }
  else kobiLoop.owed -= frames * KOBI_STEP_MS;
  if (frames > 0) {
    kobiDrawingFrame(now);
    kobiPollPads();
    var playing = ccall('kobi_frames', 'number', ['number'], [frames]) === 1;
    kobiWakeLock(playing);
    kobiChromePlaying(playing);
    if (kobiPage.mainPageAt === null && kobiPage.screen() === 'Main_page')
      kobiPage.mainPageAt = performance.now() - kobiPage.loadStarted;
  }
  kobiSyncStorage();
}

// ---- Starting a played game ------------------------------------------------------------------
var kobiStarted = false;

// kobi.conf beside the page holds the web addresses; without one the defaults hold. A site may
// say it has none with an empty answer (204) instead of a 404.
function kobiFetchConfig() {
  return fetch('kobi.conf', {cache: 'no-cache'}).then(function(r) {
    return r.ok && r.status !== 204 ? r.text() : null;
  }).catch(function() { return null; });
}

// The drawing context and the audio context take a browser long to make: each is made in a task
// of its own ahead of the game's start, which then finds them made. The context's attributes are
// the ones the game's graphics ask for (a context once made keeps its own).
var KOBI_GL_ATTRIBUTES = {alpha: false, depth: false, stencil: false, antialias: false, premultipliedAlpha: false,
                          preserveDrawingBuffer: false, powerPreference: 'default', failIfMajorPerformanceCaveat: false};
function kobiPrepareContexts() {
  return kobiNextTask().then(function() {
    try { kobiCanvas.getContext('webgl', KOBI_GL_ATTRIBUTES); } catch (e) {}
    return kobiNextTask();
  }).then(function() {
    var Ctx = window.AudioContext || window.webkitAudioContext;
    try { if (Ctx) Module['kobiAudioContext'] = new Ctx(); } catch (e) {}
    return kobiNextTask();
  });
}

function kobiPlay() {
  kobiData.splitStart = true;
  Promise.all([kobiFetchConfig(), kobiPrepareContexts()]).then(function(got) {
    var conf = got[0];
    var args = ['--settings', KOBI_ROOT + '/settings.txt'];
    if (conf !== null) {
      FS.mkdirTree('/page');
      FS.writeFile('/page/kobi.conf', conf);
      args.push('--config', '/page/kobi.conf');
    }
    if (kobiParams.get('store') === 'sandbox') args.push('--store', 'sandbox');
    var size = kobiGameSize();
    var answer = JSON.parse(ccall('kobi_start', 'string', ['string', 'number', 'number', 'number'],
                                  [JSON.stringify(args), 0, size[0], size[1]]));
    if (!answer.ok) {
      kobiHideLoading();
      var label = document.getElementById('failure');
      if (label) { label.textContent = 'The game cannot start: ' + answer.error; label.style.display = 'flex'; }
      return;
    }
    kobiStarted = true;
    kobiDrawingStart(answer);
    kobiLayout();
    kobiInstallInput();
    kobiInstallKeys();
    kobiChromeInstall();
    // Pads the browser showed before the game started.
    Array.prototype.forEach.call(navigator.getGamepads ? navigator.getGamepads() : [], function(pad) {
      if (pad && !kobiPads[pad.index]) { kobiPads[pad.index] = {buttons: {}, axes: {}}; kobiPadEvent(0, '', 0); }
    });
    // A phone may take the GPU away from a page left in the background; the pictures are gone
    // with it, so once it comes back the page starts afresh (the progress is stored).
    kobiCanvas.addEventListener('webglcontextlost', function(e) { e.preventDefault(); kobiSyncStorage(); });
    kobiCanvas.addEventListener('webglcontextrestored', function() { kobiPage.synced().then(function() { location.reload(); }); });
    if (!kobiPage.storageKept) ccall('kobi_storage_unavailable', null, [], []);
    requestAnimationFrame(kobiFrame);
  });
}

// ---- Automation (index.html?automation=1) ----------------------------------------------------
function kobiBase64(bytes) {
  var s = '';
  for (var i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(s);
}
var kobiReady = {};
var kobiAutomation = {
  ready: new Promise(function(resolve) { kobiReady.resolve = resolve; }),
  exitCode: null,
  writeFile: function(path, base64) {
    var s = atob(base64), bytes = new Uint8Array(s.length);
    for (var i = 0; i < s.length; ++i) bytes[i] = s.charCodeAt(i);
    var slash = path.lastIndexOf('/');
    if (slash > 0) FS.mkdirTree(path.slice(0, slash));
    FS.writeFile(path, bytes);
    kobiSyncStorage();
  },
  readFile: function(path) {
    try { return kobiBase64(FS.readFile(path)); } catch (e) { return null; }
  },
  removeFile: function(path) {
    try { FS.unlink(path); kobiSyncStorage(); return true; } catch (e) { return false; }
  },
  listFiles: function(dir) {
    var out = [];
    try {
      FS.readdir(dir).forEach(function(name) {
        if (name === '.' || name === '..') return;
        var st = FS.stat(dir + '/' + name);
        if (!FS.isDir(st.mode)) out.push({name: name, size: st.size, mtimeMs: st.mtime.getTime()});
      });
    } catch (e) {}
    return out;
  },
  start: function(args) {
    var answer = JSON.parse(ccall('kobi_start', 'string', ['string', 'number', 'number', 'number'],
                                  [JSON.stringify(args || []), 1, 0, 0]));
    if (answer.ok) {
      kobiStarted = true;
      kobiDrawingStart(answer);
      kobiHideLoading();
      kobiLayout();
      kobiInstallInput();   // real touches and keys too, for browser tests of the page's input
      kobiInstallKeys();
      if (!kobiPage.storageKept) ccall('kobi_storage_unavailable', null, [], []);
    } else if (answer.exitCode !== undefined) {
      kobiAutomation.exitCode = answer.exitCode;
    }
    return answer;
  },
  /// A recorded run in the page's file `path`, replayed headless: the outcome's JSON line.
  replay: function(path) { return ccall('kobi_replay', 'string', ['string'], [path]); },
  // Run once every picture asked for is in its texture, so that screenshots show them all (a
  // Promise then, which the driver awaits).
  command: function(line) {
    return kobiData.holding() ? kobiData.whenSettled().then(function() { return kobiAutomation.run(line); })
                              : kobiAutomation.run(line);
  },
  run: function(line) {
    var answer = ccall('kobi_command', 'string', ['string'], [line]);
    var code = ccall('kobi_exit_code', 'number', [], []);
    if (code >= 0) kobiAutomation.exitCode = code;
    kobiSyncStorage();
    return answer;
  },
};
if (kobiAutomated) window.kobiAutomation = kobiAutomation;

Module['onRuntimeInitialized'] = function() {
  kobiRuntimeUp = true;
  if (kobiAutomated) kobiReady.resolve(true);
  else kobiPlay();
};

// ---- Offline play ----------------------------------------------------------------------------
// Registered once every data package is here, so that the worker's copy comes from the browser's
// cache instead of a second download.
if ('serviceWorker' in navigator && location.protocol !== 'file:') {
  kobiData.whenAll().then(function() {
    navigator.serviceWorker.register('sw.js').catch(function(e) { console.error('offline copy: ' + e); });
  });
}
