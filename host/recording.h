// A recorded segment of play: everything the game consumed from the moment one screen was set up
// to the next screen (seeds, starting settings, per frame the step length and every input), as a
// small versioned text file that any build of the same game version replays bit for bit. A run
// is the segment of the run's screen; a player's segments, one after another, form a chain: each
// names the one before it by its hash and starts from the settings that one ended with.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace host {

/// One input the game received, applied just before frame `frame` is stepped (a `frame` equal
/// to the number of frames: after the last one).
struct RunEvent {
  enum class Kind : uint8_t {
    Touch,       ///< a touch through the director (menus first, then the screen)
    Aim,         ///< the pad's aim, straight to the running screen's touch handlers
    Press,       ///< a key or pad press of a button (`tag`, `name`)
    Reply,       ///< a bridge reply (`text`), handed to the bridge before the frame
    Background,  ///< the application went to the background
    Foreground,  ///< and came back
    Away,        ///< the window lost the focus (a run in play pauses)
  };
  enum class Phase : uint8_t { Began, Moved, Ended };

  uint32_t frame = 0;
  Kind kind = Kind::Touch;
  Phase phase = Phase::Began;   ///< Touch, Aim
  float x = 0, y = 0;           ///< Touch, Aim: game pixels, origin bottom left
  int finger = 0;               ///< Touch: which finger (written only when not 0)
  int tag = 0;                  ///< Press: the button's tag
  std::string text;             ///< Press: the button's name (Input::nameOf); Reply: its JSON text
  std::string role;             ///< Press: what the button is for ("back", "fire_cannon"...), "" if nothing

  bool operator==(const RunEvent& o) const {
    return frame == o.frame && kind == o.kind && phase == o.phase && x == o.x && y == o.y &&
           finger == o.finger && tag == o.tag && text == o.text && role == o.role;
  }
};

/// What a run consumed. Sizes are in game pixels, times in seconds.
struct Recording {
  std::string version;                   ///< gameVersion() of the build that played it
  std::string player;                    ///< the player's public key (64 hex digits), "" for none
  uint32_t runSeed = 0, systemSeed = 0;  ///< engine::RunSeeds at the run's set-up
  float width = 0, height = 0;           ///< the screen size the run was laid out for
  float fade = 0;                        ///< the fade the run's screen came in with (0: at once)
  uint8_t fadeColor[3] = {0, 0, 0};
  bool paused = false;                   ///< the director was paused when the run's screen was set up
  std::string shown = "GameScene";       ///< the screen the segment plays (AppDelegate::screen_names())
  std::string previous;                  ///< the segment before it in the player's chain (hashOf), "" none
  uint64_t random = 0;                   ///< the system random source's state as it began
  bool hasRandom = false;                ///< false for the format before chains: the seeds set it
  /// The day ("YYYY-MM-DD", UTC) whose daily challenge this run is; "" for any other. Such a run
  /// is no segment of the player's chain: it starts from the day's loadout, not their progress.
  std::string daily;
  std::map<std::string, int> settings;   ///< the settings store's values then
  std::vector<float> steps;              ///< per frame, its step length
  std::vector<RunEvent> events;          ///< in the order they happened; frames never decrease
  std::vector<uint64_t> hashes;          ///< the state hash after each second of game time, as played

  // Bounds every recording keeps (the writer stops recording, the parser refuses past them).
  static constexpr size_t kMaxBytes = 8u << 20;          ///< the whole file
  static constexpr size_t kMaxFrames = 60u * 60 * 60 * 4; ///< four hours at 60 frames a second
  static constexpr size_t kMaxEvents = 1000000;
  static constexpr size_t kMaxSettings = 4096;
  static constexpr size_t kMaxText = 64u << 10;          ///< one reply, one button name or one key
  static constexpr float kMaxStep = 1.0f;                 ///< longest frame

  /// Game time the recording covers.
  double seconds() const;
};

/// What a player's hands can give the game, checked as a recording is made (a run past them is
/// no longer recorded) and as one is read (refused at the line that crosses them), so that the
/// cost of replaying any recording stays bounded. Inputs that put something down (a touch or the
/// aim beginning, a button pressed) each cost the game a look over the whole screen and may fire
/// a shot, so they are held to what fingers and keys make; moves are cheap and only bounded per
/// frame.
class InputLimits {
 public:
  /// Before one frame, of any kind: a 1000 Hz mouse through a frame held up a quarter second,
  /// with ten fingers' moves beside it.
  static constexpr int kPerFrame = 1024;
  /// Before one frame: ten fingers down, up and down again, and a few keys.
  static constexpr int kContactsPerFrame = 32;
  static constexpr int kRepliesPerFrame = 16;    ///< bridge replies (a handful of calls a run)
  static constexpr int kAppPerFrame = 8;         ///< background, foreground, focus lost
  /// Over the run, a burst and then a steady rate per second of game time: a player drumming
  /// four fingers as fast as fingers go (about 8 taps a second each), twice over.
  static constexpr double kContactBurst = 120, kContactsPerSecond = 60;
  static constexpr double kReplyBurst = 32, kRepliesPerSecond = 2;
  static constexpr double kAppBurst = 16, kAppPerSecond = 2;

  /// Whether input `e`, before frame `e.frame` and at `seconds` of game time since the run's
  /// start (never less than before), is within the limits; false with the reason if not.
  bool admit(const RunEvent& e, double seconds, std::string& why);

 private:
  struct Bucket {
    double tokens = -1, at = 0;  // -1: full, not yet used
    bool take(double burst, double rate, double seconds);
  };
  uint32_t frame_ = 0;
  int inFrame_ = 0, contactsInFrame_ = 0, repliesInFrame_ = 0, appInFrame_ = 0;
  Bucket contacts_, replies_, app_;
};

/// "1.0.0+<fingerprint>": the release and a fingerprint of the game's, engine's and host's
/// sources and of the asset generator, so a recording replays only on the game that made it.
std::string gameVersion();

/// A segment's name in a chain: the SHA-256 of its file's bytes, 64 lower-case hex digits.
std::string hashOf(const std::string& bytes);

/// The formats of the file this build reads, oldest and newest (the one it writes).
constexpr int kOldestRecordingFormat = 2;  ///< a run's screen with the player's key, no chain
constexpr int kRecordingFormat = 3;        ///< every screen, chained

/// The file form ("kobi-run 3" ...). Never fails; the recorder keeps within the bounds.
std::string writeRecording(const Recording& recording);
/// Parses a file's bytes. False with a one-line reason in `error` (and `out` unspecified) for
/// anything that is not a whole, well-formed recording within the bounds. Never throws.
bool parseRecording(const std::string& bytes, Recording& out, std::string& error);

}  // namespace host
