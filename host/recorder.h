// Recording what a player plays, on every host: each screen from the moment it is set up to the
// next one, what the game consumed. Runs are written when they end into the folder beside the
// settings ("settings.txt.runs/"), the last few kept; for a player with a key every screen also
// goes into the chain ("settings.txt.runs/chain/"), each segment naming the one before it, until
// the scores client takes it to the server.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "recording.h"
#include "replay.h"

namespace host {

class Recorder {
 public:
  /// Watches the director and `bridge` from now on. Finished runs go to `folder` (created when
  /// needed; empty: kept in memory only, see last()).
  Recorder(engine::SettingsStore& settings, engine::Bridge& bridge, std::string folder);
  /// A run still going is written (the game was closed during it), then the watching stops.
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  /// Around each frame the host steps, with its step length.
  void beforeFrame(float step);
  void afterFrame();
  /// Inputs the director does not see: the pad's aim straight to the screen (phase 0 began,
  /// 1 moved, 2 ended), a key or pad press of a game button, background and foreground, the window losing the focus.
  void aim(int phase, engine::Vec2 location);
  void press(engine::MenuItem* item);
  void background();
  void foreground();
  void away();

  /// The player's public key (hex), written into each run from the next one on and bound into
  /// its hashes ("" for none: such a run is not for the shared board).
  void setPlayer(std::string key) { player_ = std::move(key); }

  /// The next run begun is the daily challenge of `date` ("YYYY-MM-DD"): it names its day and
  /// no screen played while the settings are aside (that run, its after-game screen) goes into
  /// the chain, since none starts from the player's progress.
  void setDaily(std::string date) { dailyNext_ = std::move(date); }

  /// A run is being recorded (not another screen of the chain).
  bool recording() const { return run_.has_value() && isRun_; }
  /// The last run that ended, and the file it went to ("" while it could not be written).
  const std::optional<Recording>& last() const { return last_; }
  /// The last run's bytes as written (writeRecording of last()); "" before one ended.
  const std::string& lastBytes() const { return lastBytes_; }
  const std::string& lastFile() const { return lastFile_; }
  /// How many runs were started and ended (written or not) since this recorder was made.
  unsigned long started() const { return started_; }
  unsigned long ended() const { return ended_; }
  const std::string& folder() const { return folder_; }

  /// The last problem to tell the player (a recording the disk refused); a host shows notice()
  /// whenever noticeCount() grows. A refused recording is kept in memory and written again every
  /// few seconds and as the recorder goes.
  const std::string& notice() const { return notice_; }
  unsigned noticeCount() const { return notices_; }

  /// How many finished runs the folder keeps; older ones are removed.
  static constexpr size_t kKept = 20;
  /// How many segments the chain keeps waiting for the server; past them the oldest go (the
  /// server then tells a gap).
  static constexpr size_t kChainKept = 2000;
  /// "<folder>/chain": the segments not yet taken, oldest first by name ("seg-*.txt").
  static std::string chainFolderOf(const std::string& folder) { return folder + "/chain"; }
  static std::vector<std::string> chainFiles(const std::string& chainFolder);
  /// Goes on from another device's progress, which the board holds up to the segment `head`:
  /// the segment being recorded (begun from this device's progress) and the chain's waiting
  /// segments are dropped, and the next screen's segment follows `head`.
  void adopt(const std::string& head);
  /// The hash of the last segment recorded (the next one's `previous`), "" before any.
  const std::string& chainHead() const { return head_; }
  /// "<settings>.runs".
  static std::string folderFor(const std::string& settingsPath) { return settingsPath + ".runs"; }
  /// The recorded runs in `folder`, oldest first (their names sort by time).
  static std::vector<std::string> runFiles(const std::string& folder);
  /// The distance a run reached, from its file's name; none for a name that does not carry it.
  static std::optional<long long> distanceOf(const std::string& name);

 private:
  void sceneStarted(engine::Scene* scene, float fade, engine::Color3B color);
  void chain(const std::string& bytes);
  void add(RunEvent e);
  void end();
  void abandon(const std::string& why);
  bool write(const std::string& data, int distance);
  void writeUnsaved();
  void tell(const std::string& line);

  engine::SettingsStore& settings_;
  engine::Bridge& bridge_;
  std::string folder_;
  std::optional<Recording> run_, last_;
  std::string lastBytes_;
  bool isRun_ = false;  // run_ is a run's screen (not another screen of the chain)
  bool aside_ = false;  // run_ began while the settings were aside: no segment of the chain
  std::string dailyNext_;
  std::string head_;
  unsigned long chained_ = 0;
  std::string lastFile_;
  bool inFrame_ = false, frameCounted_ = false;
  float step_ = 0;
  unsigned long seeded_ = 0;   // runs seeded before the one being recorded
  SecondClock clock_;
  InputLimits limits_;
  double frameStart_ = 0, elapsed_ = 0;  // game time of the run at the last frame's start, and now
  std::string player_;
  unsigned written_ = 0;
  unsigned long started_ = 0, ended_ = 0;
  bool unsaved_ = false;  // the last run, while the disk refuses it
  int lastDistance_ = 0;  // the distance the last run ended at
  unsigned framesToRetry_ = 0;
  std::string notice_;
  unsigned notices_ = 0;
};

}  // namespace host
