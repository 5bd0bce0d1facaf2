// A node that shows one picture from the texture cache.
#pragma once

#include "engine/render/graphics.h"
#include "engine/scene/node.h"

namespace engine {

/// Draws a content box of `size` (own space, origin bottom left) through `m` as two triangles:
/// `texture` stretched over it (null: flat colour), colour = tint with alpha = opacity 0..1.
void drawQuad(Graphics& g, const Affine& m, const Texture* texture, Size size, Color3B tint, float opacity,
              bool flipX, bool flipY, BlendFunc blend);

/// A picture, centred on its position (anchor 0.5, 0.5). A missing picture leaves an empty
/// sprite of size 0 (the cache has already said so on stderr); the game goes on.
class Sprite : public Node {
 public:
  static Ptr<Sprite> create(const std::string& file);
  Sprite();
  const char* kind() const override { return "sprite"; }

  /// Shows another picture and takes its size as the content size.
  void setTexture(Ptr<Texture> texture);
  void setTexture(const std::string& file);
  Texture* getTexture() const { return texture_.get(); }
  /// Resource name of the picture shown now ("" when none).
  std::string getPictureName() const;
  void setBlendFunc(BlendFunc b) { blend_ = b; }

  void draw(Graphics& g, const Affine& transform, float opacity) override;

 private:
  Ptr<Texture> texture_;
  BlendFunc blend_ = BlendFunc{BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha};
};

/// A flat-coloured rectangle of a given size, anchored at its bottom left (overlays, fades).
class ColorLayerNode : public Node {
 public:
  static Ptr<ColorLayerNode> create(Color4B color, Size size);
  const char* kind() const override { return "layer"; }
  void draw(Graphics& g, const Affine& transform, float opacity) override;
};

}  // namespace engine
