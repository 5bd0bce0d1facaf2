// Everything a running game holds apart from the platform's window, drawing and sound: the
// settings, the configuration, the bridge, the host services and the application object, made
// from the command line the same way on every host and torn down in the right order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "engine/engine.h"
#include "host_services.h"
#include "options.h"
#include "platform.h"
#include "scores_client.h"
#include "recorder.h"
#include "session.h"
#include "viewer.h"

namespace host {

class GameHost {
 public:
  /// Opens the settings at --settings (each host fills in its own default place), reads the configuration (--config or
  /// kobi.conf beside the settings) and makes the host services. Sharing and addresses reach
  /// `platform` unless the run is headless, where they are only recorded.
  GameHost(const Options& options, Platform& platform);
  /// Flushes the settings, then lets the overlays and the scene go. The graphics and audio handed
  /// to launch() must outlive this object.
  ~GameHost();
  GameHost(const GameHost&) = delete;
  GameHost& operator=(const GameHost&) = delete;

  /// Hands drawing and sound to the engine, sets the screen size in pixels (`screen` bounded to
  /// Letterbox::layoutSize) and launches the game
  /// on --start (or the splash). `recording` is the recording backend when `audio` is one, else
  /// null. False when the game could not start (told on stderr).
  bool launch(engine::Graphics& graphics, engine::Audio& audio, engine::RecordingAudio* recording,
              engine::Size screen);

  /// The running game for the frame loop and the automation; only after launch() succeeded.
  Session& session() { return *session_; }
  engine::SettingsStore& settings() { return *settings_; }
  HostServices& services() { return *services_; }
  /// Records every run into "<settings>.runs/"; after launch().
  Recorder& recorder() { return *recorder_; }
  const std::string& settingsPath() const { return settingsPath_; }

 private:
  Options options_;
  Platform& platform_;
  std::string settingsPath_;
  std::unique_ptr<engine::SettingsStore> settings_;
  engine::Config config_;
  engine::Bridge bridge_;
  std::unique_ptr<HostServices> services_;
  std::unique_ptr<ScoresClient> scores_;  // with scores_url in the configuration
  std::unique_ptr<Recorder> recorder_;
  std::unique_ptr<AudioTrail> trail_;
  std::unique_ptr<AppDelegate> app_;
  std::unique_ptr<Session> session_;
  std::vector<std::string> told_;  // problems found opening the files, told once the game shows
};

}  // namespace host
