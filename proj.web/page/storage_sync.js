// Writing /kobi back to IndexedDB (prepended to kobi.js after storage.js), in IDBFS's own
// database and record format, so a saved game reads back with FS.syncfs as before. Unlike
// IDBFS's one transaction for everything, the changes go in groups, one transaction each:
//   1. the progress: every folder, every small file (settings, their copy, purchases, the
//      leaderboard, the player's key) and every removal;
//   2. each run recording and each queued online submission alone, newest first.
// A group refused for want of space makes room by dropping the oldest stored recording and is
// tried again; a large file that still does not fit is left out (kobiStorage.unkept) until it
// changes. The progress is never left out: with no recording left to drop its refusal fails
// the sync, which is tried again later.

// Run recordings: the only files dropped to make room.
function kobiIsRecording(path) { return /\.runs\/[^/]*$/.test(path); }
// Files that may be large and each go in their own transaction.
function kobiIsBulky(path) { return kobiIsRecording(path) || /\/queue\/[^/]*$/.test(path); }
// A refusal that more room could cure.
function kobiIsFull(e) { return e === 'QuotaExceededError'; }

// One readwrite transaction that stores `put` (local paths) and deletes `del` (remote paths);
// done(null) once committed, done(name of the error) when refused or aborted.
function kobiWriteGroup(db, put, del, done) {
  var IDBFS = FS.filesystems.IDBFS, ended = false, why = null;
  function end(e) {
    if (ended) return;
    ended = true;
    done(e);
  }
  var t;
  try {
    t = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
  } catch (e) {
    return end(e.name || String(e));
  }
  var store = t.objectStore(IDBFS.DB_STORE_NAME);
  t.oncomplete = function() { end(null); };
  // The browser's own reason first: a write that failed because the transaction was already
  // aborted (the quota) is not the cause.
  t.onabort = function() { end(t.error ? t.error.name : why || 'the transaction was aborted'); };
  t.onerror = function(e) { e.preventDefault(); };   // the abort that follows tells
  function fail(e) {
    why = why || String(e && e.message ? e.message : e);
    try { t.abort(); } catch (x) {}   // already ending: its abort event tells
  }
  put.slice().sort().forEach(function(path) {   // folders before what is in them
    // Gone since the sync looked (a queued run sent, a recording pruned): the next sync removes it.
    if (!FS.analyzePath(path).exists) return;
    IDBFS.loadLocalEntry(path, function(err, entry) {
      if (err) return fail(err);
      IDBFS.storeRemoteEntry(store, path, entry, function(e) { if (e) fail(e); });
    });
  });
  del.slice().sort().reverse().forEach(function(path) {   // files before their folders
    IDBFS.removeRemoteEntry(store, path, function(e) { if (e) fail(e); });
  });
}

// The sync itself, as kobiStartSync runs it: finish(error, report), where report lists the
// recordings dropped to make room and the files left out.
function kobiWriteStorage(finish, sync) {
  var IDBFS = FS.filesystems.IDBFS, mount = FS.lookupPath(KOBI_ROOT).node.mount;
  var report = {dropped: [], unkept: []};
  IDBFS.getLocalSet(mount, function(err, local) {
    if (err) return finish(err, report);
    IDBFS.getRemoteSet(mount, function(err, remote) {
      if (err) return finish(err, report);
      var db = remote.db, progress = [], bulky = [], removed = [];
      Object.keys(local.entries).forEach(function(path) {
        var mtime = local.entries[path].timestamp.getTime(), there = remote.entries[path];
        if (there && there.timestamp.getTime() === mtime) return;
        if (!kobiIsBulky(path)) return progress.push(path);
        if (kobiStorage.unkept[path] === mtime) return;
        delete kobiStorage.unkept[path];
        bulky.push(path);
      });
      Object.keys(remote.entries).forEach(function(path) {
        if (!local.entries[path]) removed.push(path);
      });
      bulky.sort().reverse();   // named by time: newest first
      // The oldest recording stored, to make room for `path` (for a recording, only one older).
      function oldestStored(path) {
        var names = Object.keys(remote.entries).filter(function(p) {
          return kobiIsRecording(p) && p !== path && removed.indexOf(p) < 0 &&
                 !(path && kobiIsRecording(path) && p > path);
        }).sort();
        return names[0];
      }
      function drop(path, then) {
        kobiWriteGroup(db, [], [path], function(e) {
          if (e) return finish('cannot make room (' + e + ')', report);
          delete remote.entries[path];
          try { FS.unlink(path); } catch (x) {}
          report.dropped.push(path);
          then();
        });
      }
      // Writes one group; a refusal for room drops the oldest recording and tries again.
      function write(put, del, isProgress, then) {
        if (sync.ended) return;
        kobiWriteGroup(db, put, del, function(e) {
          if (sync.ended) return;
          if (!e) {
            put.forEach(function(p) { remote.entries[p] = local.entries[p]; });
            del.forEach(function(p) { delete remote.entries[p]; });
            return then();
          }
          var victim = kobiIsFull(e) ? oldestStored(isProgress ? '' : put[0]) : undefined;
          if (victim) return drop(victim, function() { write(put, del, isProgress, then); });
          if (isProgress || !kobiIsFull(e)) return finish(e, report);
          put.forEach(function(p) {   // does not fit even alone: kept in memory only
            kobiStorage.unkept[p] = local.entries[p].timestamp.getTime();
            report.unkept.push(p);
          });
          then();
        });
      }
      var next = 0;
      function eachBulky() {
        if (next >= bulky.length) return finish(null, report);
        var path = bulky[next++];
        write([path], [], false, eachBulky);
      }
      if (!progress.length && !removed.length) return eachBulky();
      write(progress, removed, true, eachBulky);
    });
  });
}
