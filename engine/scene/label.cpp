// Labels: text rendered by the backend into a texture that is drawn like a picture.
#include "engine/scene/label.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <set>

#include "engine/director/director.h"
#include "engine/scene/sprite.h"

namespace engine {

namespace {
// Fonts already reported missing: one line per font for the whole run.
std::set<std::string>& reportedFonts() {
  static std::set<std::string> fonts;
  return fonts;
}
}  // namespace

Ptr<Label> Label::create(const std::string& text, const std::string& fontFile, float size) {
  Ptr<Label> l = make<Label>();
  l->setAnchorPoint({0.5f, 0.5f});
  l->text_ = text;
  l->font_ = fontFile;
  l->size_ = size;
  l->render();
  return l;
}

void Label::setString(const std::string& text) {
  if (text == text_ && sized_) return;
  text_ = text;
  render();
}

void Label::render() {
  Graphics& g = Director::get()->graphics();
  Size size;
  if (g.showsFrames()) {
    texture_ = g.renderText(font_, size_, text_);
    sized_ = texture_ != nullptr;
    if (sized_) size = texture_->size();
  } else {
    // Nobody sees these frames: the layout gets the exact size, nothing is rasterised.
    texture_ = nullptr;
    sized_ = g.measureText(font_, size_, text_, size);
  }
  pending_ = !texture_ && sized_;
  if (!sized_ && reportedFonts().insert(font_).second)
    std::fprintf(stderr, "label: missing font \"%s\"\n", font_.c_str());
  setContentSize(sized_ ? size : Size());
}

void Label::setOutline(Color3B color, float width) {
  outline_ = color;
  outlineWidth_ = width > 0 ? width : 0;
}

void Label::draw(Graphics& g, const Affine& transform, float opacity) {
  if (pending_) {
    pending_ = false;
    texture_ = g.renderText(font_, size_, text_);
  }
  if (!texture_ || texture_->width() == 0) return;
  const BlendFunc blend{BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha};
  // Twelve copies on a circle read as an even outline up to a few pixels wide.
  static const std::array<Vec2, 12> kRing = [] {
    std::array<Vec2, 12> ring;
    for (int k = 0; k < 12; ++k) ring[k] = Vec2(std::cos(float(k) * 0.5235988f), std::sin(float(k) * 0.5235988f));
    return ring;
  }();
  for (int k = 0; outlineWidth_ > 0 && k < 12; ++k) {
    const Affine shift{1, 0, 0, 1, outlineWidth_ * kRing[k].x, outlineWidth_ * kRing[k].y};
    drawQuad(g, transform * shift, texture_.get(), getContentSize(), outline_, opacity, isFlippedX(), isFlippedY(),
             blend);
  }
  drawQuad(g, transform, texture_.get(), getContentSize(), getColor(), opacity, isFlippedX(), isFlippedY(), blend);
}

}  // namespace engine
