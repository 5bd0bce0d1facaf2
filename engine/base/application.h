// What a host calls on the game's application object.
#pragma once

namespace engine {

/// The game's entry points: launch, and the operating system sending it away and back.
class Application {
 public:
  virtual ~Application() = default;
  /// The host is ready (director services and window size set): run the launch sequence.
  virtual bool applicationDidFinishLaunching() = 0;
  virtual void applicationDidEnterBackground() = 0;
  virtual void applicationWillEnterForeground() = 0;
  /// The player turned away while the game still runs (its window lost the focus, or is about
  /// to be minimised). Nothing by default.
  virtual void applicationLostFocus() {}
};

}  // namespace engine
