// The base of every screen of the game: the set-up they all share (screen size and scale
// factors), the bridge callbacks removed when the screen goes, what each of its buttons is for,
// and a narrow window on its fields for tools.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"

/// What a button does, whatever its picture: keys and pads press buttons by role.
enum class ButtonRole {
  Back,    // leaves the screen or closes a panel (store back, shop close, comic skip, home)
  Pause,   // the run's pause toggle
  Resume,  // the pause panel's resume
  FireCannon,
  FireRocket,
  Continue,  // the save-me prompt's pay-to-continue
  Replay,    // the after-game screen's new run
  Sound,     // the sound toggle
};

/// The text of a role ("back", "fire_cannon"...), and back; false when the text names none.
const char* role_name(ButtonRole role);
bool role_named(const std::string& name, ButtonRole& role);

/// Receives a screen's fields one by one (the automation's state, a test's look).
class StateVisitor {
 public:
  virtual ~StateVisitor() = default;
  virtual void field(const char* name, int value) = 0;
  virtual void field(const char* name, double value) = 0;
  virtual void field(const char* name, bool value) = 0;
  virtual void field(const char* name, engine::Vec2 value) = 0;
  virtual void field(const char* name, const std::vector<int>& values) = 0;
  /// A list of `count` records; `each(i, fields)` reports record i's fields into `fields`.
  virtual void records(const char* name, int count,
                       const std::function<void(int index, StateVisitor& fields)>& each) = 0;
  // Floats are reported as doubles.
  void field(const char* name, float value) { field(name, double(value)); }
};

class Screen : public engine::Layer {
 public:
  /// Removes every bridge callback of the screens' group.
  ~Screen() override;

  /// Layer's set-up, then the screen size in pixels and the scale factors of the 2048 x 1536 design.
  bool init() override;

  /// The coin counter shows `coins` (a purchase credited while this screen shows); nothing by default.
  virtual void show_balance(int coins);

  /// True for the run's screen, where touches aim rather than press buttons.
  virtual bool is_run() const { return false; }

  /// Reports the screen's fields: the size and scale factors, then each screen's own.
  virtual void inspect(StateVisitor& visitor) const;

  /// Marks `item` as the button for `role` (kept until the screen goes).
  void set_role(engine::MenuItem* item, ButtonRole role);
  /// A menu's roles by its buttons' tags.
  struct TagRole {
    int tag;
    ButtonRole role;
  };
  void set_roles(engine::Menu* menu, std::initializer_list<TagRole> table);
  /// The role of `item`, or none.
  std::optional<ButtonRole> role_of(const engine::MenuItem* item) const;

  engine::Size screen_size;
  float scale_x = 0;
  float scale_y = 0;

 private:
  struct RoleOf {
    engine::Ptr<engine::MenuItem> item;
    ButtonRole role;
  };
  std::vector<RoleOf> roles_;
};
