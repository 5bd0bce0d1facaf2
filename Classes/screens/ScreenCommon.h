// Small helpers the screens around the run share: sound gated by `sound_on`, the press bounce,
// bridge messages, scene changes, full-screen backgrounds and the coin counter.
#pragma once

#include <string>

#include "engine/engine.h"

namespace screen_common {

/// The group every screen registers its bridge callbacks under and removes when destroyed.
constexpr const char* selectors_group = "HelloWorldSelectors";

/// True when `sound_on` is 1.
bool sound_on();
/// Plays an effect when sound is on.
void play_effect(const std::string& file);
/// Plays looping background music at `volume` when sound is on.
void play_music(const std::string& file, float volume);

/// Scale to 0.8, 1.2 and back to `scale` times over `step`, 2 x `step` and `step` seconds.
engine::Ptr<engine::Sequence> bounce(float scale, float step = 0.1f);
/// Runs `bounce(scale, step)` on `node` (nothing when it is null): a button's answer to a press.
void press_bounce(engine::Node* node, float scale, float step = 0.1f);

/// A button that shows `file` whether held or not, tagged `tag`, calling `callback` when pressed.
engine::Ptr<engine::MenuItemImage> image_button(const std::string& file, int tag,
                                                engine::MenuCallback callback);

/// Registers `callback` under the screens' group with the message's name, then sends the
/// message with "to_be_called" = its name added to `params`.
void send_message(const std::string& name, engine::Dictionary params, engine::BridgeCallback callback);

/// Replaces the running scene through a 0.3 s white fade (nothing when `scene` is null).
void change_scene(engine::Ptr<engine::Scene> scene);

/// Adds a small picture at the screen's centre scaled by 10000 at z -999.
engine::Ptr<engine::Sprite> add_background(engine::Node* screen, const std::string& file);

/// The coin counter's board, scaled by `scale`, in the top right corner of a screen of `size`,
/// at z `z`.
engine::Ptr<engine::Sprite> add_coins_board(engine::Node* screen, engine::Size size, float scale, int z);
/// The balance `coins` in black on the coin counter's `board` (a little lower on a screen under
/// 700 pixels high), at z 999.
engine::Ptr<engine::Label> add_coins_label(engine::Node* screen, const engine::Sprite& board,
                                           engine::Size size, float scale, int coins);

/// `value` printed with "%d", or "%d m" when `metres`.
std::string number_text(int value, bool metres = false);
/// `value` printed into a pattern with one "%d" ("Coins: %d", "x %d", "%dsec").
std::string format_int(const char* pattern, int value);
/// The settings store, through the director.
engine::SettingsStore& settings();

/// a + b, stopping at the ends of the int range instead of wrapping (stored counts).
int saturated_add(int a, long long b);
/// Adds `amount` to the stored count `key` without wrapping; returns the new value.
int add_to_count(const char* key, long long amount);

/// Puts a new scene around `screen` (null when the screen is null).
template <class T>
engine::Ptr<engine::Scene> wrap(engine::Ptr<T> screen) {
  if (!screen) return nullptr;
  auto scene = engine::Scene::create();
  scene->addChild(screen);
  return scene;
}

/// Allocates a screen and runs its set-up; null when set-up fails.
template <class T>
engine::Ptr<T> create_screen() {
  engine::Ptr<T> screen(new T());
  if (!screen->init()) return nullptr;
  return screen;
}

}  // namespace screen_common
