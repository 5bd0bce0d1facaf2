// The shared online board on the player's side: the player's key pair and name (made on the
// first launch, kept beside the settings), the finished runs waiting to be sent (a durable queue
// beside the settings, sent when the server answers, never twice), their verification, and the
// boards' pages. Host-neutral: the platform does the network and the signatures.
#pragma once

#include <functional>
#include <map>
#include <optional>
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
    std::string name;
    std::string levels;  ///< as shown: "cannon 2  gun 1  car 4  rocket 3"
    std::string start;   ///< the coins the run began with and its paid continues: "1200 coins  2 continues"
    bool verified = false, mine = false;
    long long id = 0;    ///< the run's id on the server (0: not given), which leads to its recording
  };
  struct Board {
    enum class State { Empty, Loading, Loaded, Failed } state = State::Empty;
    std::string error;
    std::vector<Entry> entries;
    long long total = 0;
  };
  /// One of the player's own runs since launch: queued (not sent yet), checking (sent, being
  /// verified), verified or rejected (with the server's reason). A verified run's place: the
  /// player's entry on the all-time board (`bestRank`, `bestDistance`; 0 until known), which is
  /// this run's own place only when the run reached that distance.
  struct OwnRun {
    std::string state, reason;
    long long id = 0, distance = 0, bestRank = 0, bestDistance = 0;
    std::string entry;  ///< its file in the queue while it waits there
    bool daily = false;  ///< the daily challenge's run: its rank and best are the day's board's
  };

  /// `baseUrl` is the server ("http://127.0.0.1:8090/"); `folder` holds the player's files
  /// ("<settings>.scores"). Makes the key pair and a default name on the first launch.
  ScoresClient(std::string baseUrl, std::string folder, Platform& platform);
  /// Runs the disk refused are written a last time.
  ~ScoresClient();
  ScoresClient(const ScoresClient&) = delete;
  ScoresClient& operator=(const ScoresClient&) = delete;
  /// False when the platform can neither sign nor reach a network, or the player's file cannot be
  /// used: nothing is sent.
  bool enabled() const { return enabled_; }
  /// The last problem to tell the player (a damaged player's file, a run that could not be kept);
  /// a host shows notice() whenever noticeCount() grows.
  const std::string& notice() const { return notice_; }
  unsigned noticeCount() const { return notices_; }

  /// Runs to submit come from `recorder`, their distance from `settings` (both outlive this). A
  /// run finished at an earlier launch and never queued is queued now (see recover()).
  void watch(Recorder& recorder, const engine::SettingsStore& settings);

  /// The progress the board holds for this player, offered when a run of this device was refused
  /// because another device's play reached the board first (or its play has a gap), and at the
  /// launch of a device that has the player's key but none of their play (a restored key): its
  /// coins and levels, to show, and all its settings.
  struct Offer {
    std::string head;
    std::map<std::string, int> progress;
  };
  const std::optional<Offer>& offer() const { return offer_; }
  /// The player took the offer: the settings become the board's and the recorder goes on from
  /// the board's last segment (this device's runs and recordings stay where they are). The host
  /// then shows a screen afresh. False when there is no offer.
  bool takeOffer(engine::SettingsStore& settings);
  // ---- The recovery code (scores_recovery.cpp) ----
  /// The seed of the player's key (64 hex digits) for its recovery code; "" without a usable
  /// key. A secret: shown only when the player asks for it, never logged.
  std::string recoverySeed() const;
  /// Bringing the player of a typed code to this device: asked of the board, taken, or failed.
  enum class Restore { None, Asking, Ready, Failed };
  /// Starts restoring the player whose key's seed is `seedHex` (RecoveryCode::read): the board
  /// is asked for their progress, signed with that key, and only once it answers is the key
  /// installed (the player file it replaces kept beside it as "player.txt.replaced-<time>") and
  /// its progress offered (offer(), restoring() Ready). Until then, and when it fails
  /// (restoreProblem() says why), nothing on this device changes. False when it cannot start.
  bool restore(const std::string& seedHex);
  Restore restoring() const { return restore_; }
  const std::string& restoreProblem() const { return restoreProblem_; }
  /// The host took the restored progress, or the player closed the box: back to None.
  void restoreDone();

  /// The game reported a run's score ("report_score"): that run is submitted once its recording
  /// is finished (on the after-game screen). The claim is kept on disk until then.
  void reportScore(long long score);
  /// A run whose score was reported and whose recording was kept in `runsFolder`, but which never
  /// reached the queue (the game was killed in between), is queued now.
  void recover(const std::string& runsFolder);
  /// A finished run that reported `score`, ended at `distance`: signed and queued on disk. While
  /// the player's file cannot be used it is kept unsigned ("held/") and queued at the first
  /// launch that can sign it; when the disk refuses it, it is kept in memory and written again.
  void submit(const std::string& recording, long long distance, long long score);
  /// Host time passes: the queue is sent when due, own runs' checks are asked after.
  void tick(double seconds);
  /// Asks for a board: "today", "week", "all", "around" (the all-time page around the player) or
  /// "daily" (today's challenge, the page around the player).
  void load(const std::string& board);
  const Board& board(const std::string& which) { return boards_[which]; }
  /// Asks the server for the recording of board run `id`; `done` gets its bytes, or "" and why not.
  using Fetched = std::function<void(const std::string& bytes, const std::string& error)>;
  void fetchRecording(long long id, Fetched done);
  const std::vector<OwnRun>& ownRuns() const { return own_; }
  size_t queued() const;
  const std::string& name() const { return name_; }
  /// The player's new name for the runs sent from now on (at most kNameMax bytes, no control
  /// characters); kept in the player's file, and sent to the boards as a signed change once the
  /// runs queued before it are sent (until the server has it, again at every launch). False
  /// when it could not be kept.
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
  void tellPlayer(const std::string& line);
  bool savePlayer();
  void removeLeftovers();
  void signHeldRuns();
  void hold(const std::string& name, const std::string& hash, long long distance, long long score,
            const std::string& recording64);
  static std::string entryName(const std::string& hash);
  std::string signedBody(const std::string& hash, long long distance, long long score, const std::string& recording64,
                         const std::vector<std::string>& segments = {});
  // The recorder's chain files up to the run's own (`taken`, to remove once queued) and the
  // segments before it, within what one submission carries.
  void takeChain(const std::string& run, std::vector<std::string>& segments, std::vector<std::string>& taken) const;
  static constexpr size_t kChainPerRun = 256, kChainBytesPerRun = 4u << 20;  // the server's bounds
  bool queueFile(const std::string& name, const std::string& body);
  void forgetClaim();
  void saveUnsaved();
  bool knownRun(const std::string& hash) const;
  std::vector<std::string> waiting() const;
  void setAside(const std::string& name, const std::string& why);
  void send();
  void sent(const std::string& name, const Platform::HttpAnswer& a);
  void check(OwnRun& run);
  void askBest(long long id);
  void askProgress();
  void restoreFailed(const std::string& why);
  void installKey(const std::string& key, const std::string& secret, const std::string& name, Offer offer);
  static bool readOffer(const std::string& body, Offer& offer);
  void sendName();
  void tell() {
    if (changed) changed();
  }

  Recorder* recorder_ = nullptr;
  const engine::SettingsStore* settings_ = nullptr;
  long long reported_ = -1;   // the score reported by the run being finished, or -1
  unsigned long reportedEnded_ = 0, reportedStarted_ = 0;  // the recorder's counts then
  long long reportedDistance_ = 0;  // the run's distance when its score was reported
  std::string base_, folder_;
  Platform& platform_;
  bool enabled_ = false;
  bool holding_ = false;  // the player's file cannot be used: finished runs are held unsigned
  std::map<std::string, std::string> unsaved_;  // queue entries the disk refused, by file name
  std::string key_, secret_, name_;
  std::string boardName_;  // the name the server last took
  bool renaming_ = false;
  double nextRename_ = 0;
  std::map<std::string, Board> boards_;
  std::vector<OwnRun> own_;
  double now_ = 0, nextSend_ = 0, nextCheck_ = 0, nextSave_ = 0;
  int failures_ = 0;
  std::string notice_;
  unsigned notices_ = 0;
  bool sending_ = false, checking_ = false, asking_ = false;
  bool madeKey_ = false;  // a new player: the key was made at this launch
  std::optional<Offer> offer_;
  Restore restore_ = Restore::None;
  std::string restoreProblem_;
};

}  // namespace host
