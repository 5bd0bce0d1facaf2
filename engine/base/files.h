// Small, careful file operations for the player's files: bounded reads of regular files only,
// atomic replacement through a fresh temporary file, and keeping damaged files aside.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace engine {
namespace files {

/// Largest file the game reads as progress (its real files are well under 1 KiB).
constexpr size_t kMaxProgressFile = 1 << 20;

enum class Read {
  ok,        ///< `out` holds the whole file
  missing,   ///< nothing there (or a folder on the way is missing)
  failed,    ///< there, but it cannot be opened or read, or is a folder (`err` says why): leave it alone
  special,   ///< neither a regular file nor a folder (a pipe, a device, a socket): never read
  tooLarge,  ///< a regular file over the size bound
};

/// Reads a regular file of at most `maxBytes` into `out`, without ever blocking on a pipe or a
/// device and without reading past the bound. Symlinks to regular files are followed.
Read readRegular(const std::string& path, size_t maxBytes, std::string& out, int& err);

/// How replace() gets a file onto the disk. A killed process keeps the new file in every case
/// (it is renamed into place before replace() returns); a power cut is what a sync is for.
enum class Sync {
  none,  ///< left to the system
  now,   ///< the file is synced before it is renamed into place, the folder after
  soon,  ///< renamed into place at once; the file and its folder are synced on a background
         ///< thread moments later, so the caller never waits for the disk (see waitForSyncs)
  later, ///< the whole replacement (write, sync, rename, folder sync) runs on the background
         ///< thread: `path` is only ever replaced by a file already on the disk, so it is a safety
         ///< copy a power cut cannot empty; a kill before it ran leaves the older copy
};

/// Replaces `path` with `data` atomically: written to a new, exclusively created temporary file
/// in the same folder (an existing path is never followed or reused), then renamed over `path`.
/// On failure `err` says why and `path` is untouched.
bool replace(const std::string& path, const std::string& data, Sync how, std::string& err);

/// Removes `path` on the sync thread once every Sync::soon and Sync::later replacement asked for
/// before is on the disk: a file replaced by a newer one is not gone before the newer is there.
void removeAfterSyncs(const std::string& path);

/// Waits until every Sync::soon or Sync::later replacement of `path` asked for so far is on the
/// disk (at once when there is none; others may still be under way).
void waitForSyncsOf(const std::string& path);
/// Waits until every Sync::soon and Sync::later replacement made so far is on the disk. Also run
/// at exit.
void waitForSyncs();

/// Writes `data` straight to `path` (created or truncated), with every write and the close
/// checked: for files whose path the caller names and owns, such as screenshots. Not atomic.
bool writeWhole(const std::string& path, const std::string& data, std::string& err);

/// Writes a copy of a damaged file's bytes to "<path>.damaged-<time>", a name nothing overwrites.
bool keepCopyAside(const std::string& path, const std::string& data, std::string& keptAs);
/// Renames whatever is at `path` (a file too large to copy, a pipe, a symlink to a device) to a
/// fresh "<path>.damaged-<time>" name, so the path is free and nothing is deleted.
bool moveAside(const std::string& path, std::string& movedAs);

/// Removes the temporary files that replace() left beside `path` when its process was killed
/// mid-write ("<path>.tmp-PID-N"): those whose process is gone, and any older than a minute.
/// Only regular files of exactly that form are removed. Returns how many went.
int removeLeftovers(const std::string& path);

/// The folder part of a path ("." when it has none).
std::string folderOf(const std::string& path);
/// Creates `folder` and its parents; true when it exists as a folder afterwards.
bool makeFolders(const std::string& folder);

/// One step this module takes on the disk, in the order taken: what a model of a power cut needs.
struct Op {
  enum class Kind {
    create,      ///< `path` made with `data` (not yet synced)
    fsync,       ///< the file at `path` synced
    rename,      ///< `path` renamed over `to`
    unlink,      ///< `path` removed
    syncFolder,  ///< the folder `path` synced: every rename and create before it is on the disk
  };
  Kind kind;
  std::string path, to, data;
};
/// Calls `watcher` with every step from now on, from whichever thread takes it (one at a time);
/// an empty function stops. For tests.
void watchOps(std::function<void(const Op&)> watcher);

}  // namespace files
}  // namespace engine
