// The game's data (prepended to kobi.js, before the page): the packages listed in data/packs.js
// (KOBI_PACKS), the first fetched before the game starts, the others one after the other in the
// background. Sounds and fonts are written into /Resources as their package arrives; pictures
// stay encoded (WebP or PNG) and are decoded by the browser into the texture the game asked for.
// While a picture the game asked for is not in its texture yet, the page does not play frames
// and, after a moment, shows the loading bar; the game's own logic never sees the wait.
var KOBI_RESOURCES = '/Resources';
var KOBI_WAIT_SHOWN_MS = 150;     // a wait shorter than this shows no loading bar
var KOBI_RETRY_MS = [1000, 2000, 5000, 10000];

var kobiData = {
  index: typeof KOBI_PACKS !== 'undefined' ? KOBI_PACKS : {packs: [], files: {}},
  packs: [],          // per package: {bytes, promise, resolve, received}
  waiting: 0,         // pictures asked for and not yet in their textures
  waitStarted: null,  // when the current wait began (performance.now())
  settled: [],        // resolvers for the end of the current wait
  asked: [],          // every picture asked for, in order (for tests and the packaging)
  failed: null,       // why the first package could not be had
  started: false,     // the game's first frame with every picture in place was played
  splitStart: false,  // a played game: uploads come in slices (kobiUploadNow)
};
Module['kobiData'] = kobiData;

kobiData.index.packs.forEach(function(p) {
  var pack = {bytes: null, received: 0, resolve: null, pending: 0};
  pack.promise = new Promise(function(resolve) { pack.resolve = resolve; });
  kobiData.packs.push(pack);
});

// Bytes of a package as they come, with a retry after a failure (a phone's network comes and goes).
function kobiFetchPack(i, attempt) {
  var info = kobiData.index.packs[i], pack = kobiData.packs[i];
  return fetch(info.url).then(function(response) {
    if (!response.ok) throw new Error('HTTP ' + response.status);
    if (!response.body || !response.body.getReader) return response.arrayBuffer().then(function(b) { return new Uint8Array(b); });
    var reader = response.body.getReader(), chunks = [], got = 0;
    return (function read() {
      return reader.read().then(function(r) {
        if (r.done) {
          var all = new Uint8Array(got), at = 0;
          chunks.forEach(function(c) { all.set(c, at); at += c.length; });
          return all;
        }
        chunks.push(r.value);
        got += r.value.length;
        pack.received = got;
        kobiShowProgress();
        return read();
      });
    })();
  }).then(function(bytes) {
    if (bytes.length !== info.bytes) throw new Error('got ' + bytes.length + ' bytes of ' + info.bytes);
    return bytes;
  }).catch(function(e) {
    console.error('data: cannot fetch ' + info.url + ' (' + e.message + ')');
    pack.received = 0;
    if (i === 0 && attempt + 1 >= KOBI_RETRY_MS.length) throw e;
    var delay = KOBI_RETRY_MS[Math.min(attempt, KOBI_RETRY_MS.length - 1)];
    return new Promise(function(r) { setTimeout(r, delay); }).then(function() { return kobiFetchPack(i, attempt + 1); });
  });
}

// Writes the package's sounds and fonts (and their copies in later packages) into the file
// system, which takes files only once the runtime has its memory (from preRun on); a package
// that came before that waits for it. Its promise resolves once its files are in place.
var kobiFilesReady = false;
function kobiUnpack(i, bytes) {
  var pack = kobiData.packs[i];
  pack.bytes = bytes;
  pack.received = bytes.length;
  pack.at = performance.now();
  if (kobiFilesReady) kobiWriteFiles(i);
}
function kobiWriteFiles(i) {
  var files = kobiData.index.files, bytes = kobiData.packs[i].bytes;
  try { FS.mkdirTree(KOBI_RESOURCES); } catch (e) {}
  Object.keys(files).forEach(function(name) {
    var f = files[name];
    if (f[0] === i && f.length === 3) FS.writeFile(KOBI_RESOURCES + '/' + name, bytes.subarray(f[1], f[1] + f[2]));
  });
  kobiData.packs[i].resolve(bytes);
  kobiDecodeAhead(i);
}

// The first package (the game waits for it to start), then the rest one at a time in their
// order; all from the moment the page runs, alongside the game's code.
function kobiLoadData() {
  if (!kobiData.packs.length) return Promise.resolve();
  return kobiFetchPack(0, 0).then(function(bytes) {
    kobiUnpack(0, bytes);
    var next = function(i) {
      if (i >= kobiData.packs.length) return;
      kobiFetchPack(i, 0).then(function(b) { kobiUnpack(i, b); next(i + 1); });
    };
    next(1);
  }, function(e) {
    kobiData.failed = e.message;
    var label = document.getElementById('failure');
    if (label) {
      label.textContent = 'The game could not be loaded (' + e.message + '). Check the connection and reload the page.';
      label.style.display = 'flex';
    }
    throw e;
  });
}
// The loading screen is painted before any download begins, so that on a slow link nothing
// holds its first paint up; a tab opened in the background (no frames) starts at once.
var kobiPainted = new Promise(function(resolve) {
  if (document.visibilityState === 'hidden' || typeof requestAnimationFrame !== 'function') { resolve(); return; }
  var done = false;
  var go = function() { if (!done) { done = true; resolve(); } };
  requestAnimationFrame(function() { requestAnimationFrame(function() { setTimeout(go, 0); }); });
  setTimeout(go, 250);   // a browser that paints late still starts soon
});
/// Resolves in a later task of the event loop, so that work split by it is no single long task.
function kobiNextTask() { return new Promise(function(resolve) { setTimeout(resolve, 0); }); }

kobiData.first = kobiPainted.then(kobiLoadData);

// The code's compiled half, also after that first paint, compiled as it streams in (fetched
// again as bytes where the server does not say application/wasm).
Module['instantiateWasm'] = function(imports, receive) {
  var failed = function(e) {
    var label = document.getElementById('failure');
    if (label) {
      label.textContent = 'The game could not be loaded (' + e.message + '). Check the connection and reload the page.';
      label.style.display = 'flex';
    }
    console.error('code: cannot load kobi.wasm (' + e.message + ')');
  };
  var bytes = function() {
    return fetch('kobi.wasm', {credentials: 'same-origin'}).then(function(r) {
      if (!r.ok) throw new Error('HTTP ' + r.status);
      return r.arrayBuffer();
    }).then(function(b) { return WebAssembly.instantiate(b, imports); });
  };
  kobiPainted.then(function() {
    if (typeof WebAssembly.instantiateStreaming !== 'function') return bytes();
    return WebAssembly.instantiateStreaming(fetch('kobi.wasm', {credentials: 'same-origin'}), imports).catch(bytes);
  }).then(function(result) { receive(result.instance, result.module); }, failed);
  return {};
};
function kobiAwaitFirstPackage() {
  kobiFilesReady = true;
  kobiData.packs.forEach(function(pack, i) { if (pack.bytes) kobiWriteFiles(i); });
  if (!kobiData.packs.length || kobiData.packs[0].bytes) return;
  addRunDependency('kobi-data');
  kobiData.first.then(function() { removeRunDependency('kobi-data'); }, function() {});
}
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(kobiAwaitFirstPackage);

// ---- What the game asks for ------------------------------------------------------------------
/// [width, height, opaque] of a packed picture (its size in the game's pixels, and 1 when no
/// pixel of it lets anything through), or null when it is not one.
kobiData.size = function(name) {
  var f = kobiData.index.files[name];
  return f && f.length === 6 ? [f[3], f[4], f[5]] : null;
};

/// Resolves when the file is in /Resources (sounds and fonts), or at once for unknown files.
kobiData.whenFile = function(name) {
  var f = kobiData.index.files[name];
  return f ? kobiData.packs[f[0]].promise : Promise.resolve();
};

/// Resolves when every package is here.
kobiData.whenAll = function() {
  return Promise.all(kobiData.packs.map(function(p) { return p.promise; }));
};

/// Names of the packed sounds.
kobiData.sounds = function() {
  return Object.keys(kobiData.index.files).filter(function(n) { return /\.(mp3|ogg|wav)$/i.test(n); });
};

// Small pictures (sprites, buttons) are decoded as soon as their package is here, so that the
// first sight of an enemy does not hold the run up for its decoding; each bitmap is let go once
// it is in its texture. The big ones (full-screen layers, the comic) are decoded when asked for,
// except those of the first packages (the splash's and the main page's), which are asked for
// at once.
var KOBI_PREDECODED_PIXELS = 300 * 300;
var KOBI_PREDECODED_PACKS = 2;
kobiData.decoding = {};   // name -> Promise of its ImageBitmap (used once)
kobiData.decoded = {};    // name -> ImageBitmap decoded ahead and not yet used
kobiData.awaited = {};    // names of the pictures the game waits for now

// A package's pictures decoded ahead go to the browser's decoder a few at a time, each few in a
// task of its own: a whole package at once would hold the page (and a touch on it) for a long
// moment. A picture the game asks for meanwhile goes at once.
var KOBI_DECODES_PER_TASK = 4;
var kobiAhead = {queue: [], pumping: false};   // [{name, go}] in their turn's order
function kobiTurn(name) {
  return new Promise(function(go) {
    kobiAhead.queue.push({name: name, go: go});
    if (kobiAhead.pumping) return;
    kobiAhead.pumping = true;
    kobiNextTask().then(function next() {
      kobiAhead.queue.splice(0, KOBI_DECODES_PER_TASK).forEach(function(q) { q.go(); });
      if (kobiAhead.queue.length) return kobiNextTask().then(next);
      kobiAhead.pumping = false;
    });
  });
}
function kobiHurry(name) {
  for (var i = 0; i < kobiAhead.queue.length; ++i) {
    if (kobiAhead.queue[i].name === name) { kobiAhead.queue.splice(i, 1)[0].go(); return; }
  }
}

function kobiDecode(name, ahead) {
  if (kobiData.decoding[name]) return kobiData.decoding[name];
  var f = kobiData.index.files[name];
  var p = kobiData.packs[f[0]].promise.then(function(bytes) {
    return ahead ? kobiTurn(name).then(function() { return bytes; }) : bytes;
  }).then(function(bytes) {
    var blob = new Blob([bytes.subarray(f[1], f[1] + f[2])]);
    return createImageBitmap(blob, {premultiplyAlpha: 'none', colorSpaceConversion: 'none'});
  });
  kobiData.decoding[name] = p;
  return p;
}

// Decodes picture `name` (once its package is here) and keeps the bitmap for the ask to come;
// once asked for, the ask has it.
function kobiDecodeForLater(name, ahead) {
  var p = kobiDecode(name, ahead);
  p.then(function(bitmap) {
    if (kobiData.decoding[name] === p) kobiData.decoded[name] = bitmap;
  }, function() {});
}

function kobiDecodeAhead(i) {
  var files = kobiData.index.files;
  Object.keys(files).forEach(function(name) {
    var f = files[name];
    if (f[0] !== i || f.length !== 6 || kobiData.decoding[name]) return;
    if (i >= KOBI_PREDECODED_PACKS && f[3] * f[4] > KOBI_PREDECODED_PIXELS) return;
    kobiDecodeForLater(name, true);
  });
}

/// The game's hint that it will ask for picture `name` soon (a big one that is otherwise
/// decoded on the ask, holding a frame): decoded in the background from now on.
kobiData.prefetch = function(name) {
  var f = kobiData.index.files[name];
  if (f && f.length === 6 && !kobiData.decoding[name]) kobiDecodeForLater(name);
};

// In a played game a screen's pictures go to the GPU in slices: at most this many milliseconds
// of uploads in one task (the first always), the others each in a later task, so that a new
// screen with many pictures is no single long task. Before the game's first frame (its start does
// much else) every upload is a task of its own. Automation uploads at once, for its screenshots.
var KOBI_UPLOAD_MS_PER_TASK = 8;
var kobiUploads = {spent: 0, armed: false};
function kobiUploadNow() {
  if (!kobiData.splitStart) return true;
  return kobiData.started && kobiUploads.spent < KOBI_UPLOAD_MS_PER_TASK;
}
function kobiUploadTimed(gl, texture, bitmap) {
  if (!kobiUploads.armed) {
    kobiUploads.armed = true;
    setTimeout(function() { kobiUploads.spent = 0; kobiUploads.armed = false; }, 0);
  }
  var t = performance.now();
  kobiUpload(gl, texture, bitmap);
  kobiUploads.spent += performance.now() - t;
}
function kobiUpload(gl, texture, bitmap) {
  if (gl.isTexture(texture) && !gl.isContextLost()) {
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, bitmap);
  }
  if (bitmap.close) bitmap.close();
}

/// Puts picture `name` into `texture` (a WebGLTexture of the context `gl`, which holds a
/// transparent texel meanwhile): at once when it was decoded ahead, else once its package is
/// here and the browser has decoded it.
kobiData.fill = function(name, gl, texture) {
  var f = kobiData.index.files[name];
  var pack = kobiData.packs[f[0]];
  kobiData.asked.push(name);
  var ready = kobiData.decoded[name];
  var decoding = kobiDecode(name);
  kobiHurry(name);
  delete kobiData.decoded[name];
  delete kobiData.decoding[name];   // a later ask decodes afresh
  if (ready && kobiUploadNow()) {
    kobiUploadTimed(gl, texture, ready);
    return;
  }
  // A picture whose upload would make this task long comes in a task of its own; the frame waits
  // for it as for a decode.
  if (ready) decoding = kobiNextTask().then(function() { return ready; });
  if (kobiData.waiting++ === 0) kobiData.waitStarted = performance.now();
  ++pack.pending;
  kobiData.awaited[name] = true;
  var done = function() {
    --pack.pending;
    delete kobiData.awaited[name];
    if (--kobiData.waiting > 0) return;
    kobiData.waitStarted = null;
    var s = kobiData.settled;
    kobiData.settled = [];
    s.forEach(function(resolve) { resolve(); });
  };
  decoding.then(function(bitmap) { kobiUploadTimed(gl, texture, bitmap); }).catch(function(e) {
    console.error('data: cannot decode picture "' + name + '" (' + e + ')');
  }).then(done);
};

/// True while a picture the game asked for is still on its way: the page plays no frames then.
kobiData.holding = function() { return kobiData.waiting > 0; };

/// Resolves once no picture is awaited.
kobiData.whenSettled = function() {
  return kobiData.waiting === 0 ? Promise.resolve() : new Promise(function(r) { kobiData.settled.push(r); });
};

// ---- The loading bar -------------------------------------------------------------------------
// Shown while the first package comes and until the first frame is whole, and again when a screen
// waits for longer than a moment: the share of the awaited packages' bytes that is here.
function kobiShowProgress() {
  var bar = document.getElementById('progress-bar'), label = document.getElementById('progress-text');
  if (!bar) return;
  var want = 0, got = 0;
  kobiData.packs.forEach(function(pack, i) {
    if (pack.pending > 0 || (i === 0 && !kobiData.started)) {
      want += kobiData.index.packs[i].bytes;
      got += pack.received;
    }
  });
  var part = want ? Math.min(1, got / want) : 1;
  bar.style.width = (100 * part).toFixed(1) + '%';
  if (label) label.textContent = 'Loading ' + Math.floor(100 * part) + '%';
}

/// Called on every animation frame of a played game: shows or hides the loading cover for a wait.
kobiData.cover = function() {
  var box = document.getElementById('loading');
  if (!box) return;
  var show;
  if (!kobiData.started) {
    show = kobiData.waiting > 0;
    kobiData.started = !show;
  } else {
    show = kobiData.waiting > 0 && performance.now() - kobiData.waitStarted >= KOBI_WAIT_SHOWN_MS;
  }
  if (show) kobiShowProgress();
  var display = show ? 'flex' : 'none';
  if (box.style.display !== display) box.style.display = display;
};

// ---- The drawing buffer --------------------------------------------------------------------
// A phone's screen at 3 device pixels per CSS pixel (2532x1170) is more than a phone's GPU, or
// a software one, fills several times over at 60 frames a second, and more than the art's
// 2048x1536 shows anyway: past one pixel per CSS pixel the canvas holds at most this many pixels
// (a 844x390 phone draws at 1471x680). A desktop window at one pixel per CSS pixel is left alone.
var KOBI_PIXEL_BUDGET = 1000000;

/// Device pixels per CSS pixel to draw a window of long x short CSS pixels at.
function kobiDrawingDensity(long, short) {
  var dpr = window.devicePixelRatio || 1;
  if (dpr <= 1) return dpr;
  return Math.min(dpr, Math.max(1, Math.sqrt(KOBI_PIXEL_BUDGET / (long * short))));
}
