// The director runs one scene at a time and drives every frame: bridge replies, timers,
// actions, particles, transitions, drawing and the settings store's write-behind.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/base/config.h"
#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/layer.h"

namespace engine {

class Audio;
class Bridge;
class Graphics;
class Menu;
class MenuItem;
class SettingsStore;

/// The services a host hands to the engine. The director does not own them.
struct Services {
  Graphics* graphics = nullptr;
  Audio* audio = nullptr;
  SettingsStore* settings = nullptr;
  Bridge* bridge = nullptr;
  Config* config = nullptr;   ///< host configuration (web addresses); may be null
};

class Director {
 public:
  /// The one director the game reaches. Created on first use.
  static Director* get();
  /// Destroys the running scene and forgets the services (tests, shutdown).
  static void reset();
  /// Sets the director aside whole (its scene, overlay, services, pause), so that another can
  /// run in its place (a recorded run watched over the player's game); get() then makes a new
  /// one. Null when there was none. The caller hands it back with unpark().
  static Director* park();
  /// Destroys the director running now (as reset() does) and puts `parked` back.
  static void unpark(Director* parked);

  // ---- Services ------------------------------------------------------------------------
  void setServices(const Services& services);
  /// The host's services. Without one set, graphics, audio and bridge are silent stand-ins;
  /// settings has none (a missing store is a host fault: one stderr line, then abort).
  Graphics& graphics();
  Audio& audio();
  SettingsStore& settings();
  Bridge& bridge();
  TextureCache& textures();                  ///< over graphics(); renewed by setServices()
  /// A host configuration value, or `fallback`.
  std::string config(const std::string& key, const std::string& fallback = "") const {
    return services_.config ? services_.config->get(key, fallback) : fallback;
  }

  // ---- Screen --------------------------------------------------------------------------
  void setWinSize(Size pixels);              ///< set by the host before the first scene
  Size getWinSize() const { return winSize_; }             ///< in points (same as pixels here)
  Size getWinSizeInPixels() const { return winSize_; }
  void setAnimationInterval(double seconds) { interval_ = seconds; }   ///< usually 1/60
  double getAnimationInterval() const { return interval_; }
  void setDisplayStats(bool) {}              ///< no statistics overlay in this engine

  // ---- Scenes --------------------------------------------------------------------------
  void runWithScene(Ptr<Scene> scene);       ///< the first scene, no transition
  /// Replaces the running scene through a fade: the old scene fades to `color` in half the
  /// duration, the new one fades in from it in the other half. Touches are ignored meanwhile.
  /// At half time the old scene leaves (its actions and timers stop) and is freed unless held
  /// elsewhere. A second call before half time takes the pending scene's place. The fade runs
  /// on while paused. With no running scene or a duration of 0 the new scene runs at once.
  void replaceScene(Ptr<Scene> scene, float duration, Color3B color);
  /// Told of every scene handed to runWithScene() or replaceScene(), with the fade it asked for
  /// (duration 0: it runs at once), before it runs (recording a run); empty: nobody.
  using SceneObserver = std::function<void(Scene* scene, float duration, Color3B color)>;
  void setSceneObserver(SceneObserver observer) { sceneObserver_ = std::move(observer); }
  Scene* getRunningScene() const { return running_.get(); }
  Layer* getRunningScreen() const;           ///< the running scene's screen, or null
  bool isTransitioning() const { return transition_.active; }

  // ---- Pause and the frame loop --------------------------------------------------------
  /// The scene's actions, timers and particles stop; menus still take touches. The settings are
  /// flushed, as they are when the frame loop stops; a new scene's changes are written at once.
  void pause();
  void resume();
  bool isPaused() const { return paused_; }
  void stopAnimation();        ///< the frame loop halts (background)
  void startAnimation();       ///< and goes on (foreground)
  bool isAnimating() const { return animating_; }

  /// One frame of dt seconds: replies, timers, actions, particles, transition, draw, settings.
  /// Does nothing while the frame loop is stopped.
  void mainLoop(float dt);
  /// Draws the current frame without advancing time (screenshots).
  void drawScene();
  /// Draws the current frame now, with drawing switched on for it, and writes it as a PNG;
  /// false when the backend cannot (automation screenshots, on every host).
  bool saveScreenshot(const std::string& path);
  /// Seconds of game time advanced so far (frames that ran).
  double totalTime() const { return totalTime_; }

  // ---- Host overlay ----------------------------------------------------------------------
  /// A node of the host (notices, leaderboard, confirm) drawn above the scene (and above a fade);
  /// its menus take touches before the scene's, its timers and actions run even while paused.
  /// Null removes it (its actions and timers stop). Touches that miss its menus reach the scene.
  void setOverlay(Ptr<Node> overlay);
  Node* getOverlay() const { return overlay_.get(); }

  // ---- Touch (screen pixels, origin bottom left) -----------------------------------------
  /// Where a touch at `p` reaches the game: the nearest 1/8 pixel (finer means nothing on a
  /// screen, and a recorded run keeps it exactly in a few digits), within +-65536; NaN gives 0.
  static Vec2 touchPoint(Vec2 p);
  /// Told of every touch handed to the three calls below, before it is handled (recording a
  /// run); phase 0 began, 1 moved, 2 ended, with the finger. Empty: nobody.
  using TouchObserver = std::function<void(int phase, Vec2 location, int id)>;
  void setTouchObserver(TouchObserver observer) { touchObserver_ = std::move(observer); }
  /// Finger `id` (any number the host keeps for that finger or the mouse) went down, moved or
  /// lifted. Each finger is its own touch: one that begins on a button belongs to that button's
  /// menu; the first finger that begins on no button is the screen's touch (its touch handlers
  /// see that finger only) until it lifts; other fingers off the buttons go nowhere. A began for
  /// a finger already down first ends its old touch (a held button lets go without pressing).
  void touchBegan(Vec2 location, int id = 0);
  void touchMoved(Vec2 location, int id = 0);
  void touchEnded(Vec2 location, int id = 0);
  /// Finger `id`'s lift was lost: its held button lets go without pressing; the screen's touch
  /// ends where the finger was last.
  void touchLost(int id);
  bool isTouchDown() const { return !fingers_.empty(); }   ///< any finger down
  /// The smallest touch area of a button each way, in screen pixels (0: a button's own box).
  /// The host sets it from the size of its pixels, so a finger can hit small buttons.
  void setMinimumTouchSize(float pixels) { minTouch_ = pixels > 0 ? pixels : 0; }
  float getMinimumTouchSize() const { return minTouch_; }
  /// Where a button takes touches now.
  struct TouchArea {
    Menu* menu;
    MenuItem* item;
    Rect area;
  };
  /// Every button that takes touches now with its touch area, the topmost first (the host
  /// overlay's, then the scene's); areas of neighbours never overlap (see touch_areas.h).
  std::vector<TouchArea> touchAreas() const;

 private:
  Director();
  ~Director();
  struct Transition {
    bool active = false, swapped = false;
    Ptr<Scene> next;
    float duration = 0, elapsed = 0;
    Color3B color;
  };
  void tickTrees(float dt);
  void flushSettings();
  void setRunning(Ptr<Scene> scene);
  void runAtOnce(Ptr<Scene> scene);
  void cancelTouch();
  void drawFade(Graphics& g);
  std::vector<Ptr<Menu>> menusTopFirst() const;

  Services services_;
  std::unique_ptr<TextureCache> textures_;
  Size winSize_{1024, 768};
  double interval_ = 1.0 / 60.0;
  double totalTime_ = 0;
  bool paused_ = false, animating_ = true;
  Ptr<Scene> running_;
  Ptr<Node> overlay_;
  Transition transition_;
  std::vector<Ptr<Node>> frameNodes_, frameEmitters_;  // the frame walk's lists, reused
  SceneObserver sceneObserver_;
  TouchObserver touchObserver_;
  struct Finger {
    Ptr<Node> menu;           // the menu that took it, or null
    bool screen = false;      // it is the screen's touch
    Vec2 last;
  };
  std::map<int, Finger> fingers_;
  Ptr<Layer> touchScreen_;    // the screen that took the screen's touch
  float minTouch_ = 0;
  // Stand-ins used when the host set none (tests, tools): drawing and sound go nowhere.
  std::unique_ptr<Graphics> fallbackGraphics_;
  std::unique_ptr<Audio> fallbackAudio_;
  std::unique_ptr<Bridge> fallbackBridge_;
};

}  // namespace engine
