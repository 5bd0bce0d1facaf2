// The story comic: opening caption, eight panels sliding in with sound cues, seven speech
// bubbles, closing caption; then a new run or the main page, as `from_comic` says.
#include "screens/Comic.h"

#include "run/GameScene.h"
#include "screens/MainPage.h"
#include "screens/ScreenCommon.h"

using namespace screen_common;
using engine::FiniteTimeAction;
using engine::Ptr;

namespace {

enum class Cue { none, king, monster, witch };

struct Panel {
  const char* picture;
  int z;
  float side;   // +1 enters from the right, -1 from the left
  float delay;  // seconds after the panels start
  Cue cue;
};
// Delays all count from the same start, not from the panel before. The long gap between 2.8 and
// 24.5 s is where the speech bubbles play. The last entry must remain the latest to arrive,
// because it leads to the closing caption, which clears the screen at 34.5 + 0.25 + 2 = 36.75 s.
const Panel panels[8] = {
    {"comic2.png", 1, +1, 0, Cue::king},      {"comic1.png", 1, -1, 2.8f, Cue::none},
    {"comic3.png", 1, -1, 24.5f, Cue::none},  {"comic4.png", 1, +1, 26.5f, Cue::monster},
    {"comic7.png", 1, +1, 28.5f, Cue::none},  {"comic6.png", 1, +1, 30.5f, Cue::none},
    {"comic5.png", 1, -1, 32.5f, Cue::witch}, {"comic8.png", 0, +1, 34.5f, Cue::none},
};
const float panel_slide_time = 0.25f;
const float closing_delay = 2;  // after the last panel is in

struct Bubble {
  const char* picture;
  bool right;  // at (1480, 670) on the right, else (490, 720)
  float delay, hold;
};
// Sides alternate so that neighbours may overlap in time: the second bubble starts to shrink at
// 4.2 + 0.2 + 2 = 6.4 s, when the third has been growing since 6.2 s.
const Bubble bubbles[7] = {
    {"t1.png", true, 1, 2},     {"t2.png", false, 4.2f, 2}, {"t3.png", true, 6.2f, 2}, {"t4.png", false, 8.2f, 4},
    {"t5.png", true, 12.2f, 4}, {"t6.png", false, 16.2f, 4}, {"t7.png", true, 20.2f, 4},
};
// Serves both as a nearly zero scale and as a nearly zero duration.
const float tiny = 0.0001f;

}  // namespace

engine::Ptr<engine::Scene> Comic::scene() { return wrap(create()); }

engine::Ptr<Comic> Comic::create() { return create_screen<Comic>(); }

bool Comic::init() {
  if (!Screen::init()) return false;
  play_music("comic_sound.mp3", 0.4f);

  add_background(this, "black.jpg");

  skip_button = image_button("cross_store.png", 1, [this](engine::MenuItem* item) { button_pressed(item); });
  skip_button->setScale(1.3f * scale_y);
  const engine::Size size = skip_button->getContentSize();
  // Half the scaled size from each edge puts the button flush in the top left corner: 100 wide at
  // scale_y 0.5 gives a centre at 32.5.
  skip_button->setPosition(size.width / 2 * scale_y * 1.3f, screen_size.height - size.height / 2 * scale_y * 1.3f);
  auto menu = engine::Menu::create({skip_button});
  menu->setPosition(0, 0);
  // The 1 is the tag given to the skip button above; the two must match for the role to reach it.
  set_roles(menu, {{1, ButtonRole::Back}});
  addChild(menu, 999);

  add_text();
  return true;
}

void Comic::inspect(StateVisitor& visitor) const {
  Screen::inspect(visitor);
  visitor.field("leaving", leaving_);
}

void Comic::add_text() {
  intro_caption = engine::Sprite::create("text2.jpg");
  intro_caption->setPosition(screen_size.width / 2, screen_size.height / 2);
  intro_caption->setScale(1.2f * scale_y);
  addChild(intro_caption, 0);
  // The panels are started about 3 s in, before the caption fades out, so the first one already
  // slides in during that last second. The caption is removed only once it has faded.
  intro_caption->runAction(engine::Sequence::create(
      {engine::FadeTo::create(0.01f, 0), engine::FadeTo::create(2, 255), engine::DelayTime::create(1),
       engine::CallFuncN::create([this](engine::Node*) { place_all_background_parts(); }),
       engine::FadeTo::create(1, 0), engine::CallFuncN::create([this](engine::Node* n) { remove_object(n); })}));
}

void Comic::place_all_background_parts() {
  const float width = screen_size.width, height = screen_size.height;
  for (const Panel& p : panels) {
    auto panel = engine::Sprite::create(p.picture);
    panel->setPosition(width / 2, height / 2);
    panel->setScale(scale_x, scale_y);
    panel->setVisible(false);
    addChild(panel, p.z);
    // The panel is hidden, jumps a full width aside in no time and only then becomes visible, so
    // it never flashes up in the middle. The delay begins after that.
    std::vector<Ptr<FiniteTimeAction>> steps = {
        engine::MoveBy::create(0, {p.side * width, 0}),
        engine::CallFuncN::create([this](engine::Node* n) { make_visible(n); }),
        engine::DelayTime::create(p.delay)};
    switch (p.cue) {
      case Cue::king: steps.push_back(engine::CallFuncN::create([this](engine::Node*) { king_sound(); })); break;
      case Cue::monster: steps.push_back(engine::CallFuncN::create([this](engine::Node*) { monster_sound(); })); break;
      case Cue::witch: steps.push_back(engine::CallFuncN::create([this](engine::Node*) { witch_sound(); })); break;
      case Cue::none: break;
    }
    // Undoes the first move. With width 1920 and side -1 the panel waits at x -960 and slides back
    // to 960.
    steps.push_back(engine::MoveBy::create(panel_slide_time, {-p.side * width, 0}));
    // Compares addresses, which works because the loop variable is a reference into the table;
    // with a copy the closing caption would never start.
    if (&p == &panels[7]) {
      steps.push_back(engine::DelayTime::create(closing_delay));
      steps.push_back(engine::CallFuncN::create([this](engine::Node*) { add_text2(); }));
    }
    panel->runAction(engine::Sequence::create(steps));
  }

  for (const Bubble& b : bubbles) {
    auto bubble = engine::Sprite::create(b.picture);
    bubble->setScale(scale_y);
    bubble->setPosition(b.right ? engine::Vec2(1480 * scale_x, 670 * scale_y) : engine::Vec2(490 * scale_x, 720 * scale_y));
    bubble->setVisible(false);
    addChild(bubble, 2);
    // Shrunk before it is shown, the bubble then pops up to 1.25 times the screen scale, holds,
    // and shrinks again. It stays a child, almost invisible, until add_text2 clears the screen.
    bubble->runAction(engine::Sequence::create(
        {engine::ScaleTo::create(tiny, tiny * scale_y),
         engine::CallFuncN::create([this](engine::Node* n) { make_visible(n); }), engine::DelayTime::create(b.delay),
         engine::ScaleTo::create(0.2f, 1.25f * scale_y), engine::DelayTime::create(b.hold),
         engine::ScaleTo::create(0.25f, tiny * scale_y)}));
  }
}

void Comic::add_text2() {
  // The closing caption cannot be skipped: the skip button goes with everything else.
  removeAllChildren();
  // The button is no longer on the screen, so the member must not go on pointing to it.
  skip_button = nullptr;
  closing_caption = engine::Sprite::create("text1.jpg");
  closing_caption->setPosition(screen_size.width / 2, screen_size.height / 2);
  closing_caption->setScale(2.5f * scale_y);
  addChild(closing_caption, 0);
  // Fading in, holding and fading out take about 8 s in all before the next screen is asked for.
  closing_caption->runAction(engine::Sequence::create(
      {engine::FadeTo::create(0.01f, 0), engine::FadeTo::create(2, 255), engine::DelayTime::create(4),
       engine::FadeTo::create(2, 0),
       // One call-back: removing the caption stops its actions, so nothing after it would run.
       engine::CallFuncN::create([this](engine::Node* n) {
         remove_object(n);
         go_to_next_screen();
       })}));
}

void Comic::make_visible(engine::Node* node) { node->setVisible(true); }

void Comic::remove_object(engine::Node* node) { node->removeFromParent(); }

void Comic::king_sound() { play_effect("king_laugh.mp3"); }

void Comic::monster_sound() {
  // Leaving early keeps the effects volume untouched while sound is off.
  if (!sound_on()) return;
  // The volume belongs to the director's shared audio, not to this one effect, so later effects
  // are played with it too.
  engine::Director::get()->audio().setEffectsVolume(2.5f);
  play_effect("monster_laugh.mp3");
}

void Comic::witch_sound() {
  if (!sound_on()) return;
  engine::Director::get()->audio().setEffectsVolume(2.5f);
  play_effect("witch.mp3");
}

void Comic::button_pressed(engine::MenuItem*) {
  // The click is played before leaving_ is looked at, so a second press is still heard but changes
  // nothing.
  play_effect("buttons.mp3");
  go_to_next_screen();
}

void Comic::go_to_next_screen() {
  // Once: a skip near the end must not start a second scene change.
  if (leaving_) return;
  // Set before the scene change is asked for, so any further call returns at the check above.
  leaving_ = true;
  // Zero leads on into a new run; any other value goes back to the main page.
  if (engine::Director::get()->settings().getInt("from_comic") == 0)
    change_scene(GameScene::scene());
  else
    change_scene(MainPage::scene());
}
