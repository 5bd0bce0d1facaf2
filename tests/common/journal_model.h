// A model of a journaling file system for power-cut tests: it replays the steps files:: took on
// the disk and lists every state a cut after any of them may leave. Renames and creates reach the
// disk in order but may get there before the data of files nobody synced (such a file may be
// whole, empty, or as long as it should be but zeros: the files here are smaller than a block,
// which reaches the disk whole or not at all); a synced folder has every earlier rename on the
// disk; a synced file its data.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/base/files.h"

namespace powercut {

using Disk = std::map<std::string, std::string>;  // file name in the folder -> bytes on the disk

/// The steps files:: takes on the disk from now until stop(), from whichever thread takes them.
class OpLog {
 public:
  OpLog() {
    engine::files::watchOps([this](const engine::files::Op& op) {
      std::lock_guard<std::mutex> lock(mutex_);
      ops_.push_back(op);
    });
  }
  ~OpLog() { stop(); }
  OpLog(const OpLog&) = delete;
  OpLog& operator=(const OpLog&) = delete;
  void stop() { engine::files::watchOps({}); }
  size_t size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ops_.size();
  }
  std::vector<engine::files::Op> ops() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ops_;
  }

 private:
  std::mutex mutex_;
  std::vector<engine::files::Op> ops_;
};

inline std::string baseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The disk as the model sees it after a cut following the first `cut` steps.
class JournalModel {
 public:
  JournalModel(const Disk& start, std::vector<engine::files::Op> ops) : start_(start), ops_(std::move(ops)) {}

  size_t steps() const { return ops_.size(); }

  /// Every disk state a cut after the first `cut` steps may leave.
  std::set<Disk> statesAfter(size_t cut) const {
    // Replay the steps as the running system saw them: which file each name held, which files
    // were synced, which name changes happened and which of them a folder sync made durable.
    struct Inode {
      std::string data;
      bool synced;
    };
    std::vector<Inode> inodes;
    std::map<std::string, int> live, startNames;
    for (const auto& kv : start_) {
      startNames[kv.first] = live[kv.first] = static_cast<int>(inodes.size());
      inodes.push_back({kv.second, true});
    }
    struct Change {
      engine::files::Op::Kind kind;
      std::string name, to;
      int inode;
    };
    std::vector<Change> changes;
    size_t durableChanges = 0;
    for (size_t i = 0; i < cut; ++i) {
      const engine::files::Op& op = ops_[i];
      const std::string name = baseName(op.path);
      switch (op.kind) {
        case engine::files::Op::Kind::create:
          live[name] = static_cast<int>(inodes.size());
          inodes.push_back({op.data, false});
          changes.push_back({op.kind, name, "", live[name]});
          break;
        case engine::files::Op::Kind::fsync:
          if (live.count(name)) inodes[live[name]].synced = true;
          break;
        case engine::files::Op::Kind::rename:
          live[baseName(op.to)] = live[name];
          live.erase(name);
          changes.push_back({op.kind, name, baseName(op.to), -1});
          break;
        case engine::files::Op::Kind::unlink:
          live.erase(name);
          changes.push_back({op.kind, name, "", -1});
          break;
        case engine::files::Op::Kind::syncFolder:
          durableChanges = changes.size();
          break;
      }
    }
    std::set<Disk> out;
    for (size_t kept = durableChanges; kept <= changes.size(); ++kept) {
      std::map<std::string, int> names = startNames;
      for (size_t c = 0; c < kept; ++c) {
        const Change& ch = changes[c];
        if (ch.kind == engine::files::Op::Kind::create) names[ch.name] = ch.inode;
        if (ch.kind == engine::files::Op::Kind::rename && names.count(ch.name)) {
          names[ch.to] = names[ch.name];
          names.erase(ch.name);
        }
        if (ch.kind == engine::files::Op::Kind::unlink) names.erase(ch.name);
      }
      std::vector<std::string> unsynced;
      for (const auto& kv : names)
        if (!inodes[kv.second].synced) unsynced.push_back(kv.first);
      // Each unsynced file whole, empty or zeros: 3^n states (n stays small).
      size_t combos = 1;
      for (size_t i = 0; i < unsynced.size(); ++i) combos *= 3;
      for (size_t combo = 0; combo < combos; ++combo) {
        Disk disk;
        for (const auto& kv : names) disk[kv.first] = inodes[kv.second].data;
        size_t rest = combo;
        for (const std::string& n : unsynced) {
          const std::string& data = disk[n];
          const size_t choice = rest % 3;
          rest /= 3;
          disk[n] = choice == 0 ? data : choice == 1 ? std::string(data.size(), '\0') : std::string();
        }
        out.insert(disk);
      }
    }
    return out;
  }

 private:
  Disk start_;
  std::vector<engine::files::Op> ops_;
};

/// The files in `folder` as they are now.
inline Disk readFolder(const std::string& folder) {
  Disk out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(e.path(), std::ios::binary);
    out[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return out;
}

}  // namespace powercut
