// Helpers shared by the screens around the run.
#include "screens/ScreenCommon.h"

#include <cstdio>
#include <limits>

namespace screen_common {

bool sound_on() { return engine::Director::get()->settings().getInt("sound_on") == 1; }

void play_effect(const std::string& file) {
  if (sound_on()) engine::Director::get()->audio().playEffect(file);
}

// When sound is off the request is dropped, not remembered, so whoever turns sound on has to call
// this again.
void play_music(const std::string& file, float volume) {
  if (!sound_on()) return;
  auto& audio = engine::Director::get()->audio();
  audio.setMusicVolume(volume);
  audio.playMusic(file, true);
}

// The sizes are absolute, so the node ends at `scale` whatever size it had before. For 1.3 and the
// default step it goes to 1.04, 1.56 and 1.3 in 0.4 seconds.
engine::Ptr<engine::Sequence> bounce(float scale, float step) {
  return engine::Sequence::create({engine::ScaleTo::create(step, scale * 0.8f),
                                   engine::ScaleTo::create(2 * step, scale * 1.2f),
                                   engine::ScaleTo::create(step, scale)});
}

void press_bounce(engine::Node* node, float scale, float step) {
  if (node) node->runAction(bounce(scale, step));
}

engine::Ptr<engine::MenuItemImage> image_button(const std::string& file, int tag,
                                                engine::MenuCallback callback) {
  auto item = engine::MenuItemImage::create(file, file, std::move(callback));
  item->setTag(tag);
  return item;
}

void send_message(const std::string& name, engine::Dictionary params, engine::BridgeCallback callback) {
  auto& bridge = engine::Director::get()->bridge();
  // Registered before sending, so a reply that comes during the send already finds its callback.
  bridge.addCallback(selectors_group, name, std::move(callback));
  params["to_be_called"] = name;
  bridge.send(name, params);
}

void change_scene(engine::Ptr<engine::Scene> scene) {
  if (!scene) return;
  engine::Director::get()->replaceScene(scene, 0.3f, engine::Color3B::white());
}

engine::Ptr<engine::Sprite> add_background(engine::Node* screen, const std::string& file) {
  const engine::Size size = engine::Director::get()->getWinSize();
  auto background = engine::Sprite::create(file);
  background->setPosition(size.width / 2, size.height / 2);
  // The huge scale makes even a tiny picture cover the whole screen, so only a small patch around
  // its centre is seen.
  background->setScale(10000, 10000);
  screen->addChild(background, -999);
  return background;
}

engine::Ptr<engine::Sprite> add_coins_board(engine::Node* screen, engine::Size size, float scale, int z) {
  auto board = engine::Sprite::create("coins_store.png");
  const engine::Size own = board->getContentSize();
  board->setScale(scale);
  // Half the scaled size in from each edge, so the board touches the top and right of the screen.
  board->setPosition(size.width - own.width / 2 * scale, size.height - own.height / 2 * scale);
  screen->addChild(board, z);
  return board;
}

engine::Ptr<engine::Label> add_coins_label(engine::Node* screen, const engine::Sprite& board,
                                           engine::Size size, float scale, int coins) {
  auto label = engine::Label::create(number_text(coins), "SketchBlock.ttf", 80 * scale);
  label->setColor(engine::Color3B::black());
  const float base = size.height < 700 ? 0.85f : 0.9f;
  // The text is centred on the board across, so the board must be placed first. At 1536 high and
  // scale 1, a label 100 high sits at 1382.4 - 100 = 1282.4.
  label->setPosition(board.getPositionX(), base * size.height - label->getContentSize().height * scale);
  screen->addChild(label, 999);
  return label;
}

std::string number_text(int value, bool metres) { return format_int(metres ? "%d m" : "%d", value); }

// The pattern goes straight to snprintf, so it must take exactly one int. Text beyond 63
// characters is cut off.
std::string format_int(const char* pattern, int value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

engine::SettingsStore& settings() { return engine::Director::get()->settings(); }

// The sum is made in the wider type and then clamped: 2147483640 + 100 gives 2147483647 rather
// than a negative count.
int saturated_add(int a, long long b) {
  // b is at most a few million in the game, so the sum fits a long long.
  const long long sum = static_cast<long long>(a) + b;
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}

// Reads, adds and stores without calling flush, which is left to the caller.
int add_to_count(const char* key, long long amount) {
  engine::SettingsStore& store = settings();
  const int value = saturated_add(store.getInt(key), amount);
  store.setInt(key, value);
  return value;
}

}  // namespace screen_common
