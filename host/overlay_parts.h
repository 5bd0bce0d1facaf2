// What the host's panels (leaderboard, name box, confirm box, notices) are made of: the
// generated pictures stretched to any box, the game's outlined text, the unit they are sized in,
// the framed card over a dimmed backdrop, and its slide in and out. Both hosts draw with these.
#pragma once

#include <functional>
#include <string>

#include "engine/engine.h"

namespace host::overlay {

inline constexpr char kFont[] = "SketchBlock.ttf";
inline constexpr char kTitleFont[] = "TheThreeStoogesFont-1.ttf";
inline const engine::Color4B kBackdrop(0, 0, 0, 170);
inline const engine::Color3B kWhite(255, 255, 255);
inline const engine::Color3B kInk(70, 45, 30);       // text on the cream card
inline const engine::Color3B kSoftInk(130, 95, 70);  // lesser text on it
inline const engine::Color3B kOutline(34, 24, 40);   // the dark edge every picture has
inline constexpr float kSlideSeconds = 0.35f;

/// Panels are laid out for a 768-pixel-high screen and scaled by this.
float unit();

/// A generated picture stretched to a box: its corners (an inset of the picture's own pixels,
/// drawn `cornerScale` times as big) are kept, its edges and middle stretched. Anchored at its
/// centre like any sprite; the content size is the box.
class Stretched : public engine::Sprite {
 public:
  static engine::Ptr<Stretched> create(const std::string& file, engine::Size box, float inset,
                                       float cornerScale);
  void draw(engine::Graphics& g, const engine::Affine& transform, float opacity) override;

 private:
  float inset_ = 0, cornerScale_ = 1;
};

/// The pictures a host button can wear, each with its colour of text.
enum class Look { Plain, Go, Stop, Tab, TabOn, Key, KeyOn, Row, RowMine };
const char* pictureOf(Look look);
/// A picture of `look` stretched over `box` (its rounded ends kept at the box's height).
engine::Ptr<Stretched> buttonPicture(Look look, engine::Size box);

/// A line of text at `size`, centred on `at` vertically and placed by `anchorX`.
/// The width a label() of `text` at `size` would have, measured without making its picture.
float textWidth(const std::string& text, float size);
engine::Ptr<engine::Label> label(const std::string& text, float size, engine::Vec2 at, float anchorX = 0.5f,
                                 engine::Color3B color = kWhite, float outline = 0);
/// A title in the display font, white with the dark outline.
engine::Ptr<engine::Label> title(const std::string& text, float size, engine::Vec2 at);
/// Scales `l` down (never up) so that it, with its outline, is no wider than `width`.
void fit(engine::Label* l, float width);
/// A title on the orange ribbon, centred at `at` (in `parent`'s space), as wide as its text
/// needs and no wider than `width`.
void ribbonTitle(engine::Node* parent, const std::string& text, engine::Vec2 at, float width, float height,
                 float u);

/// The backdrop over the whole screen and the framed card of `box` centred on it; children of
/// the card are placed in its own space (origin at its bottom left).
struct Framed {
  engine::Ptr<engine::Node> node;
  engine::Ptr<Stretched> panel;
};
Framed framedPanel(engine::Size box);

/// Motion of a framed panel: it comes up from below the screen as the game's pause panel does
/// while its backdrop darkens (`slideIn`); a panel built again while another is on its way
/// (`carryOn`) starts where that one is and goes on to its place; `slideOut` takes it back down
/// and calls `gone` once it is off the screen.
void slideIn(engine::Node* framed);
void carryOn(engine::Node* framed, engine::Node* from);
void slideOut(engine::Node* framed, std::function<void(engine::Node*)> gone);

}  // namespace host::overlay
