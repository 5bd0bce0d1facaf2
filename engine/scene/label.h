// A line of text in a TrueType font; its content size is the rendered text's size. Where no
// frame is shown (a replay, a verifier) the text is only measured, and rendered when first drawn.
#pragma once

#include "engine/render/graphics.h"
#include "engine/scene/node.h"

namespace engine {

class Label : public Node {
 public:
  /// Text in `fontFile` (resource name) at `size` pixels. A missing font gives size 0 and one stderr line.
  static Ptr<Label> create(const std::string& text, const std::string& fontFile, float size);
  const char* kind() const override { return "label"; }

  void setString(const std::string& text);     ///< re-renders and updates the content size
  const std::string& getString() const { return text_; }
  const std::string& getFontFile() const { return font_; }
  float getFontSize() const { return size_; }
  /// Draws the text over copies of itself in `color`, `width` pixels (own space) around it;
  /// width 0 draws none. The same on every backend: the copies are the label's own picture.
  void setOutline(Color3B color, float width);
  float getOutlineWidth() const { return outlineWidth_; }
  Color3B getOutlineColor() const { return outline_; }

  void draw(Graphics& g, const Affine& transform, float opacity) override;

 private:
  void render();
  std::string text_, font_;
  float size_ = 0;
  Color3B outline_;
  float outlineWidth_ = 0;
  Ptr<Texture> texture_;
  bool sized_ = false;    // the content size is the current text's
  bool pending_ = false;  // measured only: the picture is made when first drawn
};

}  // namespace engine
