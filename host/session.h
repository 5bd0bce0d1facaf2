// One running game: its services, the frame step and touch routing (host overlays first, then
// the game). Shared by every host's frame loop and the automation interface.
#pragma once

#include <map>

#include "engine/engine.h"
#include "host_services.h"
#include "input.h"
#include "platform.h"

namespace host {

class Recorder;

/// Sends each touch to the host overlay or to the game, and keeps the rest of that touch with
/// whichever took its start. Each finger `id` is its own touch (the mouse is one finger); the
/// host's panels take one finger at a time, the game takes many (see Director::touchBegan).
class TouchRouter {
 public:
  explicit TouchRouter(HostServices& services) : services_(services) {}
  void began(engine::Vec2 p, int id = 0);
  void moved(engine::Vec2 p, int id = 0);
  void ended(engine::Vec2 p, int id = 0);
  bool down() const { return !fingers_.empty(); }   ///< any finger down

 private:
  enum class Owner { Host, Game, Nobody };
  struct Finger {
    Owner owner;
    engine::Vec2 last;
  };
  HostServices& services_;
  std::map<int, Finger> fingers_;
};

/// A run is being played and not paused: hosts keep the screen awake then, and only then.
bool runPlaying();

/// The pieces of a running game the host loops drive.
struct Session {
  Session(engine::Application& app_, HostServices& services_, engine::SettingsStore& settings_,
          engine::Bridge& bridge_, Platform* platform_, engine::RecordingAudio* recording_)
      : app(app_), services(services_), settings(settings_), bridge(bridge_), recording(recording_),
        touches(services_), input(services_, touches, platform_) {
    showNewNotices();  // what opening the files found
  }

  static constexpr double kFrame = 1.0 / 60.0;   ///< every frame is exactly this long

  /// One frame: host time for notices and the pad, then the director's frame, then the settings write-behind
  /// (also while the frame loop is stopped, so a write is never held back). A save that starts
  /// failing is shown to the player as a notice.
  void frame();
  /// The application goes to the background or comes back (recorded with the run).
  void background();
  void foreground();
  /// The window lost the focus or was minimised: a run in play pauses (recorded with the run).
  void lostFocus();
  /// Shows the player the newest problem the settings store or the leaderboard told since the
  /// last look (a damaged file kept aside, a save that started failing).
  void showNewNotices();
  /// Seconds since launch on the frame clock.
  double time() const { return double(frames) * kFrame; }

  engine::Application& app;
  HostServices& services;
  engine::SettingsStore& settings;
  engine::Bridge& bridge;
  engine::RecordingAudio* recording;  ///< the recording backend when audio is not real, else null
  Recorder* recorder = nullptr;       ///< records the runs played (GameHost sets it), or null
  TouchRouter touches;
  Input input;                        ///< keys and gamepads
  long long frames = 0;
  struct {
    unsigned settings = 0, leaderboard = 0, recorder = 0;
  } noticesShown;                     ///< how many of each showNewNotices() has shown
};

}  // namespace host
