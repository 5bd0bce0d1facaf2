// The host panels' parts: stretched pictures, outlined text, the framed card and its motion.
#include "overlay_parts.h"

#include <algorithm>

namespace host::overlay {

using engine::Director;

namespace {

// Builds the pieces of a panel and moves them. framedPanel() puts a backdrop and a card under one
// node and marks them with the two tags below; slideIn(), carryOn() and slideOut() get only that
// node and find both children again by tag. The card, the buttons and the ribbon are Stretched
// pictures, drawn as a grid of nine cells whose corners keep their proportions unless the box is
// too small for them. Sizes and slide distances come from the Director's window size at the time
// of the call.
constexpr int kBackdropTag = 1;
constexpr int kCardTag = 2;

struct Picture {
  const char* file;
  float inset;   // the corners' margin, in the picture's own pixels
  float height;  // the picture's own height, that a button's height is measured against
};
// Sizes as the asset generator draws them (assets/art_board.py).
const Picture kPanel{"board_panel.png", 64, 240};
// Indexed by the value of Look, so the rows must stay in the order of that enum.
const Picture kLooks[] = {{"board_button.png", 50, 100},     {"board_button_green.png", 50, 100},
                          {"board_button_red.png", 50, 100}, {"board_tab.png", 50, 100},
                          {"board_tab_on.png", 50, 100},     {"board_key.png", 36, 120},
                          {"board_key_on.png", 36, 120},     {"board_row.png", 28, 64},
                          {"board_row_mine.png", 28, 64}};

}  // namespace

// Only the height counts: 1 at 768, 1.5 at 1152, however wide the window is.
float unit() { return Director::get()->getWinSize().height / 768.0f; }

// ---- Stretched -------------------------------------------------------------------------------

engine::Ptr<Stretched> Stretched::create(const std::string& file, engine::Size box, float inset,
                                         float cornerScale) {
  engine::Ptr<Stretched> s = engine::make<Stretched>();
  s->setTexture(file);
  s->setContentSize(box);
  s->inset_ = inset;
  s->cornerScale_ = cornerScale;
  return s;
}

void Stretched::draw(engine::Graphics& g, const engine::Affine& m, float opacity) {
  const engine::Texture* t = getTexture();
  // The sizes are divisors further down.
  if (!t || t->width() == 0 || t->height() == 0) return;
  const engine::Size box = getContentSize();
  // At most half the picture, so that the cuts from opposite sides cannot cross.
  const float iu = std::min(inset_, t->width() / 2.0f), iv = std::min(inset_, t->height() / 2.0f);
  // At most half the box: in a small box the corners meet and the middle cells shrink to nothing
  // instead of overlapping.
  const float dx = std::min(iu * cornerScale_, box.width / 2),
              dy = std::min(iv * cornerScale_, box.height / 2);
  // Three columns and three rows; v runs from the picture's top, our y from the box's bottom.
  const float xs[4] = {0, dx, box.width - dx, box.width};
  const float ys[4] = {0, dy, box.height - dy, box.height};
  const float us[4] = {0, iu / t->width(), 1 - iu / t->width(), 1};
  // For a picture 240 high with an inset of 64, the cuts lie at 1, 0.733, 0.267 and 0. At corner
  // scale 1 in a box 600 high they are drawn at 0, 64, 536 and 600, so only the middle stretches.
  const float vs[4] = {1, 1 - iv / t->height(), iv / t->height(), 0};
  const engine::Color3B tint = getColor();
  // Kept within 0 to 1 because the result must fit a byte; the added 0.5 rounds, so 0.5 gives 128.
  const float alpha = std::min(1.0f, std::max(0.0f, opacity));
  const engine::Color4B c(tint.r, tint.g, tint.b, uint8_t(alpha * 255.0f + 0.5f));
  // Nine cells of two triangles, three corners each.
  engine::Vertex v[54];
  int n = 0;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      // Leaves out cells without area, such as the middle column when the corners meet.
      if (xs[col + 1] <= xs[col] || ys[row + 1] <= ys[row]) continue;
      const engine::Vertex bl{m.apply({xs[col], ys[row]}), {us[col], vs[row]}, c};
      const engine::Vertex br{m.apply({xs[col + 1], ys[row]}), {us[col + 1], vs[row]}, c};
      const engine::Vertex tr{m.apply({xs[col + 1], ys[row + 1]}), {us[col + 1], vs[row + 1]}, c};
      const engine::Vertex tl{m.apply({xs[col], ys[row + 1]}), {us[col], vs[row + 1]}, c};
      for (const engine::Vertex& corner : {bl, br, tr, bl, tr, tl}) v[n++] = corner;
    }
  // A box without area leaves nothing to draw. The colour is not multiplied by alpha beforehand,
  // so the blend does it.
  if (n > 0)
    g.drawTriangles(t, v, n,
                    engine::BlendFunc{engine::BlendFactor::SrcAlpha, engine::BlendFactor::OneMinusSrcAlpha});
}

// ---- Buttons and text ------------------------------------------------------------------------

const char* pictureOf(Look look) { return kLooks[int(look)].file; }

engine::Ptr<Stretched> buttonPicture(Look look, engine::Size box) {
  const Picture& p = kLooks[int(look)];
  const bool key = look == Look::Key || look == Look::KeyOn;
  // The inset of most looks is about half the picture's height, so a button 60 high gets scale 0.6
  // and corners of 30, a full round end. Keys go by their shorter side, so a narrow one does not
  // get corners sized for its height.
  const float scale = (key ? std::min(box.width, box.height) : box.height) / p.height;
  engine::Ptr<Stretched> s = Stretched::create(p.file, box, p.inset, scale);
  // Placed by its bottom left corner, unlike a bare Stretched.
  s->setAnchorPoint({0, 0});
  return s;
}

// Measures in kFont, so it does not hold for a title(). An outline is not counted; the answer is 0
// when measuring fails.
float textWidth(const std::string& text, float size) {
  engine::Size measured;
  return engine::Director::get()->graphics().measureText(kFont, size, text, measured) ? measured.width : 0;
}

engine::Ptr<engine::Label> label(const std::string& text, float size, engine::Vec2 at, float anchorX,
                                 engine::Color3B color, float outline) {
  engine::Ptr<engine::Label> l = engine::Label::create(text, kFont, size);
  l->setAnchorPoint({anchorX, 0.5f});
  l->setPosition(at);
  l->setColor(color);
  if (outline > 0) l->setOutline(kOutline, outline);
  return l;
}

engine::Ptr<engine::Label> title(const std::string& text, float size, engine::Vec2 at) {
  engine::Ptr<engine::Label> l = engine::Label::create(text, kTitleFont, size);
  l->setPosition(at);
  // 8% of the size, but at least 1.5: 3.2 at size 40, 1.5 at anything below about 19.
  l->setOutline(kOutline, std::max(1.5f, size * 0.08f));
  return l;
}

void fit(engine::Label* l, float width) {
  // The outline sticks out on both sides. A label 290 wide with an outline of 5 counts as 300, and
  // a `width` of 150 then gives scale 0.5.
  const float wide = l->getContentSize().width + 2 * l->getOutlineWidth();
  // A negative `width` scales to 0 rather than mirroring the text; the second test keeps an empty
  // label from dividing by zero.
  if (wide > width && wide > 0) l->setScale(std::max(0.0f, width) / wide);
}

void ribbonTitle(engine::Node* parent, const std::string& text, engine::Vec2 at, float width, float height,
                 float u) {
  auto t = title(text, height * 0.62f, {at.x, at.y + height * 0.04f});
  fit(t.get(), width - height * 0.9f);
  // Reads the scale that fit() has just set, so it must come after it. At height 100 and `u` 1, a
  // text 300 wide asks for a ribbon of 480.
  const float wide = std::min(width, t->getContentSize().width * t->getScaleX() + height * 1.4f + 40 * u);
  auto ribbon = Stretched::create("board_ribbon.png", {wide, height}, 50, height / 100.0f);
  ribbon->setPosition(at);
  parent->addChild(ribbon, 1);
  parent->addChild(t, 2);
}

// ---- The framed card -------------------------------------------------------------------------

Framed framedPanel(engine::Size box) {
  const engine::Size win = Director::get()->getWinSize();
  // Corners are full size from a shorter side of 600 up, half size at 300, and never below 0.3,
  // reached at 180.
  const float corner = std::clamp(std::min(box.width, box.height) / 600.0f, 0.3f, 1.0f);
  Framed f{engine::Node::create(), Stretched::create(kPanel.file, box, kPanel.inset, corner)};
  auto backdrop = engine::ColorLayerNode::create(kBackdrop, win);
  f.node->addChild(backdrop, 0, kBackdropTag);
  f.panel->setAnchorPoint({0, 0});
  f.panel->setPosition((win.width - box.width) / 2, (win.height - box.height) / 2);
  f.node->addChild(f.panel, 1, kCardTag);
  return f;
}

// Call it on a panel at rest: the card's place and the backdrop's opacity at this moment are where
// the motion ends.
void slideIn(engine::Node* framed) {
  engine::Node* card = framed->getChildByTag(kCardTag);
  engine::Node* backdrop = framed->getChildByTag(kBackdropTag);
  if (!card || !backdrop) return;
  const float height = Director::get()->getWinSize().height;
  // Down by a whole window height, then up by the same amount, so it ends exactly where it began.
  // The easing overshoots a little before it settles.
  card->setPosition(card->getPositionX(), card->getPositionY() - height);
  card->runAction(
      engine::EaseBackOut::create(engine::MoveBy::create(kSlideSeconds, engine::Vec2(0, height))));
  // Read before it is set to 0, as it is the fade's goal.
  const uint8_t dim = backdrop->getOpacity();
  backdrop->setOpacity(0);
  backdrop->runAction(engine::FadeTo::create(kSlideSeconds * 0.6f, dim));
}

// Only reads `from`, which must still have its actions running. With no `from`, or one at rest,
// the new panel simply stands in its place.
void carryOn(engine::Node* framed, engine::Node* from) {
  engine::Node* card = framed->getChildByTag(kCardTag);
  engine::Node* backdrop = framed->getChildByTag(kBackdropTag);
  engine::Node* oldCard = from ? from->getChildByTag(kCardTag) : nullptr;
  engine::Node* oldBackdrop = from ? from->getChildByTag(kBackdropTag) : nullptr;
  if (!card || !backdrop || !oldCard || !oldBackdrop) return;
  const engine::Vec2 rest = card->getPosition();
  // Can have either sign, since the old card may be below its place or overshooting it.
  const float off = oldCard->getPositionY() - rest.y;
  if (oldCard->getNumberOfRunningActions() > 0 && (off > 0.5f || off < -0.5f)) {
    card->setPosition(rest.x, rest.y + off);
    // The time shrinks with the distance left, down to 0.3 of a slide: half a window away takes
    // half of kSlideSeconds.
    const float left = std::min(1.0f, std::abs(off) / Director::get()->getWinSize().height);
    card->runAction(engine::MoveTo::create(kSlideSeconds * std::max(0.3f, left), rest));
  }
  // Judged apart from the card, because the backdrop's fade is shorter and may be over while the
  // card still moves.
  if (oldBackdrop->getNumberOfRunningActions() > 0) {
    const uint8_t dim = backdrop->getOpacity();
    backdrop->setOpacity(oldBackdrop->getOpacity());
    backdrop->runAction(engine::FadeTo::create(kSlideSeconds * 0.4f, dim));
  }
}

void slideOut(engine::Node* framed, std::function<void(engine::Node*)> gone) {
  engine::Node* card = framed->getChildByTag(kCardTag);
  engine::Node* backdrop = framed->getChildByTag(kBackdropTag);
  const float height = Director::get()->getWinSize().height;
  const float seconds = kSlideSeconds * 0.7f;
  if (card) {
    // A slide still under way would otherwise go on pulling the card against this one.
    card->stopAllActions();
    card->runAction(engine::MoveBy::create(seconds, engine::Vec2(0, -height)));
  }
  if (backdrop) {
    backdrop->stopAllActions();
    backdrop->runAction(engine::FadeTo::create(seconds, 0));
  }
  // Runs on the panel's own node for as long as the slide, so `gone` is called even if a child was
  // not found. It receives that node; nothing here removes the panel.
  framed->runAction(engine::Sequence::create(
      {engine::DelayTime::create(seconds), engine::CallFuncN::create(std::move(gone))}));
}

}  // namespace host::overlay
