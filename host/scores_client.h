// The shared online board on the player's side: the player's key pair and name (made on the
// first launch, kept beside the settings), the finished runs waiting to be sent (a durable queue
// beside the settings, sent when the server answers, never twice), their verification, and the
// boards' pages. Host-neutral: the platform does the network and the signatures.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform.h"
#include "run_signature.h"

namespace host {

class Recorder;

class ScoresClient {
 public:
  struct Entry {
    long long rank = 0, distance = 0;
    std::string name, levels;  ///< levels as shown: "cannon 2  gun 1  car 4  rocket 3"
    bool verified = false, mine = false;
  };
  struct Board {
    enum class State { Empty, Loading, Loaded, Failed } state = State::Empty;
    std::string error;
    std::vector<Entry> entries;
    long long total = 0;
  };
  /// One of the player's own runs since launch: queued (not sent yet), checking (sent, being
  /// verified), verified or rejected (with the server's reason).
  struct OwnRun {
    std::string state, reason;
    long long id = 0, distance = 0, rank = 0;
  };

  /// `baseUrl` is the server ("http://127.0.0.1:8090/"); `folder` holds the player's files
  /// ("<settings>.scores"). Makes the key pair and a default name on the first launch.
  ScoresClient(std::string baseUrl, std::string folder, Platform& platform);
  /// False when the platform can neither sign nor reach a network: nothing is sent.
  bool enabled() const { return enabled_; }

  /// Runs to submit come from `recorder`, their distance from `settings` (both outlive this).
  void watch(const Recorder& recorder, const engine::SettingsStore& settings);
  /// The game reported a run's score ("report_score"): that run is submitted once its recording
  /// is finished (on the after-game screen).
  void reportScore(long long score);
  /// A finished run that reported `score`, ended at `distance`: signed and queued on disk.
  void submit(const std::string& recording, long long distance, long long score);
  /// Host time passes: the queue is sent when due, own runs' checks are asked after.
  void tick(double seconds);
  /// Asks for a board: "today", "week", "all" or "around" (the all-time page around the player).
  void load(const std::string& board);
  const Board& board(const std::string& which) { return boards_[which]; }
  const std::vector<OwnRun>& ownRuns() const { return own_; }
  size_t queued() const;
  const std::string& name() const { return name_; }
  /// The player's new name for the runs sent from now on (at most kNameMax bytes, no control
  /// characters); kept in the player's file. False when it could not be kept.
  bool setName(const std::string& name);
  static constexpr size_t kNameMax = 20;
  const std::string& key() const { return key_; }
  /// Something shown changed (a board loaded, a run verified): the panel redraws.
  std::function<void()> changed;

  /// "Driver 4821": the default name made from the key.
  static std::string defaultName(const std::string& keyHex);
  /// Standard base64 with padding.
  static std::string base64(const std::string& bytes);

 private:
  void loadPlayer();
  bool savePlayer();
  void send();
  void sent(const std::string& file, const Platform::HttpAnswer& a);
  void check(OwnRun& run);
  void tell() {
    if (changed) changed();
  }

  const Recorder* recorder_ = nullptr;
  const engine::SettingsStore* settings_ = nullptr;
  long long reported_ = -1;   // the score reported by the run being finished, or -1
  std::string reportedDuring_;  // the recorder's last file when it was reported
  std::string base_, folder_;
  Platform& platform_;
  bool enabled_ = false;
  std::string key_, secret_, name_;
  std::map<std::string, Board> boards_;
  std::vector<OwnRun> own_;
  double now_ = 0, nextSend_ = 0, nextCheck_ = 0;
  int failures_ = 0;
  bool sending_ = false, checking_ = false;
};

}  // namespace host
