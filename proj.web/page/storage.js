// The page's persistent storage (prepended to kobi.js after kobi-page.js): /kobi lives in
// IndexedDB through IDBFS, read once before the game starts and copied back after every frame
// and command that changed it, one sync at a time. A sync that fails, is aborted or hangs ends,
// is tried again a little later, and is told to the player once until saving works again;
// nothing waits for it.
//
// A sync writes in several transactions (storage_sync.js), so that a large file never holds the
// progress back: the progress first, then each run recording and queued online submission on
// its own. When the quota is short the oldest stored recordings make room; what still does not
// fit stays in memory only, and the player is told what was not kept.
var KOBI_SYNC_RETRY_MS = 2000;      // after a failed sync
var KOBI_SYNC_LIMIT_MS = 15000;     // a sync with no answer by then counts as failed

var kobiStorage = {
  busy: false,       // a sync is on its way
  again: false,      // something changed while it was: sync once more when it ends
  last: '',          // signature of the files the last sync started with
  stored: '',        // signature of the files the last successful sync stored
  failing: false,    // the last sync failed (told once until one works again)
  retryAt: 0,        // no new sync before this time after a failure
  current: null,     // the sync on its way: {finish(error)}
  unkept: {},        // path -> mtime of files that did not fit: not tried again until they change
};

// IDBFS calls back on a request's error but not when its transaction aborts (the quota): every
// transaction it opens tells the sync on its way. The page's own writes watch their own.
function kobiWatchAborts() {
  var idbfs = FS.filesystems.IDBFS, getDB = idbfs.getDB;
  idbfs.getDB = function(name, callback) {
    getDB(name, function(err, db) {
      if (db && !db.kobiWatched) {
        db.kobiWatched = true;
        db.transaction = function() {
          var t = Object.getPrototypeOf(db).transaction.apply(db, arguments);
          var sync = kobiStorage.current;   // an abort ends the sync that opened it, no later one
          if (sync && sync.own) return t;
          t.addEventListener('abort', function() {
            var why = t.error ? t.error.name + ': ' + t.error.message : 'the transaction was aborted';
            if (sync) sync.finish(why);
          });
          return t;
        };
      }
      callback(err, db);
    });
  };
}

// One sync, ended once by whichever comes first: its answer, an abort or the time limit.
// `run(finish)` does the work; `done(error, report)` hears how it ended.
function kobiStartSync(run, own, done) {
  var sync = {ended: false, own: own};
  sync.finish = function(e, report) {
    if (sync.ended) return;
    sync.ended = true;
    clearTimeout(sync.timer);
    if (kobiStorage.current === sync) kobiStorage.current = null;
    done(e ? String(e && e.message ? e.message : e) : null, report || null);
  };
  sync.timer = setTimeout(function() { sync.finish('no answer from IndexedDB in ' + KOBI_SYNC_LIMIT_MS / 1000 + ' s'); },
                          KOBI_SYNC_LIMIT_MS);
  kobiStorage.current = sync;
  try {
    run(sync.finish, sync);
  } catch (e) {
    sync.finish(e);
  }
}

// Where IndexedDB cannot be had (private windows, no quota) the game still runs on memory.
function kobiMountStorage() {
  FS.mkdir(KOBI_ROOT);
  try {
    if (!window.indexedDB) throw new Error('this browser has no IndexedDB');
    kobiWatchAborts();
    FS.mount(FS.filesystems.IDBFS, {}, KOBI_ROOT);
  } catch (e) {
    console.error('storage: ' + e + '; progress is not kept');
    kobiPage.storageKept = false;
    return;
  }
  addRunDependency('kobi-storage');
  kobiStartSync(function(finish) { FS.syncfs(true, finish); }, false, function(e) {
    if (e) {
      console.error('storage: cannot read the saved game (' + e + '); progress is not kept');
      try { FS.unmount(KOBI_ROOT); } catch (x) {}
      kobiPage.storageKept = false;
    } else {
      try { kobiStorage.last = kobiStorage.stored = kobiStorageSignature(KOBI_ROOT); } catch (x) {}
    }
    removeRunDependency('kobi-storage');
  });
}
Module['preRun'].push(kobiMountStorage);

// Names, sizes and times of every file kept, to see cheaply whether anything was written; a
// file that did not fit counts only once it changes.
function kobiStorageSignature(dir) {
  var out = '';
  FS.readdir(dir).forEach(function(name) {
    if (name === '.' || name === '..') return;
    var path = dir + '/' + name, st = FS.stat(path);
    if (FS.isDir(st.mode)) {
      out += kobiStorageSignature(path);
    } else if (kobiStorage.unkept[path] !== st.mtime.getTime()) {
      out += path + ':' + st.size + ':' + st.mtime.getTime() + ';';
    }
  });
  return out;
}

// Tells the player what a sync had to leave out or drop (once per sync that did).
function kobiTellTrimmed(report) {
  if (!report || (!report.dropped.length && !report.unkept.length)) return;
  console.error('storage: the browser\'s storage is full; dropped ' + JSON.stringify(report.dropped) +
                ', not kept ' + JSON.stringify(report.unkept));
  var recordings = report.unkept.filter(kobiIsRecording).length, queued = report.unkept.length - recordings;
  if (kobiStarted) ccall('kobi_storage_trimmed', null, ['number', 'number', 'number'],
                         [report.dropped.length, recordings, queued]);
}

// Called after every frame and command: a change reaches IndexedDB at once, one sync at a time.
function kobiSyncStorage() {
  if (!kobiPage.storageKept) return;
  var signature;
  try { signature = kobiStorageSignature(KOBI_ROOT); } catch (e) { return; }
  if (signature === kobiStorage.last) return;
  if (kobiStorage.busy) { kobiStorage.again = true; return; }
  if (performance.now() < kobiStorage.retryAt) return;  // the retry is already set
  kobiStorage.busy = true;
  kobiStorage.last = signature;
  kobiStartSync(kobiWriteStorage, true, function(e, report) {
    kobiStorage.busy = false;
    kobiTellTrimmed(report);
    if (e) {
      console.error('storage: cannot save the game (' + e + ')');
      kobiStorage.last = '';
      kobiStorage.retryAt = performance.now() + KOBI_SYNC_RETRY_MS;
      setTimeout(kobiSyncStorage, KOBI_SYNC_RETRY_MS + 10);
      if (!kobiStorage.failing) {
        kobiStorage.failing = true;
        if (kobiStarted) ccall('kobi_storage_failed', null, ['string'], [e]);
      }
      return;
    }
    if (report && (report.dropped.length || report.unkept.length)) {
      // What was dropped or left out changed the signature: one more sync (with nothing left to
      // write) finds the one stored.
      kobiStorage.last = kobiStorage.stored = '';
      kobiStorage.again = true;
    } else {
      kobiStorage.stored = signature;
    }
    if (kobiStorage.failing) {
      kobiStorage.failing = false;
      console.error('storage: saving the game works again');
    }
    if (kobiStorage.again) {
      kobiStorage.again = false;
      kobiSyncStorage();
    }
  });
}
kobiPage.sync = kobiSyncStorage;
kobiPage.storage = kobiStorage;   // for the page's tests
// True when every file written so far is in IndexedDB (or when nothing can be kept there).
kobiPage.stored = function() {
  if (!kobiPage.storageKept) return true;
  try {
    return !kobiStorage.busy && kobiStorageSignature(KOBI_ROOT) === kobiStorage.stored;
  } catch (e) {
    return true;
  }
};
Module['kobiStorageStored'] = kobiPage.stored;
kobiPage.synced = function() {   // resolves when what is written now is in IndexedDB
  return new Promise(function(resolve) {
    (function wait() {
      kobiSyncStorage();
      if (!kobiStorage.busy && !kobiStorage.again) resolve(); else setTimeout(wait, 10);
    })();
  });
};
