// Sprites (a picture from the texture cache) and flat colour rectangles.
#include "engine/scene/sprite.h"

#include <algorithm>
#include <cmath>

#include "engine/director/director.h"

namespace engine {

// Draws one rectangle as two triangles and serves both the picture nodes and the flat colour
// rectangles. Flipping swaps texture coordinates rather than corners, so the shape and its place
// stay the same. Each node keeps its size, tint and opacity in the Node base, and its draw hands
// them over together with the transform it received.
void drawQuad(Graphics& g, const Affine& m, const Texture* texture, Size size, Color3B tint, float opacity,
              bool flipX, bool flipY, BlendFunc blend) {
  const float alpha = std::min(1.0f, std::max(0.0f, opacity));
  const Color4B c(tint.r, tint.g, tint.b, uint8_t(alpha * 255.0f + 0.5f));  // rounded, without a call
  // uv origin is the picture's top left, our own space's origin is the bottom left.
  float u0 = 0, u1 = 1, v0 = 1, v1 = 0;  // v0 at the bottom edge, v1 at the top
  if (flipX) std::swap(u0, u1);
  if (flipY) std::swap(v0, v1);
  const Vertex bl{m.apply({0, 0}), {u0, v0}, c};
  const Vertex br{m.apply({size.width, 0}), {u1, v0}, c};
  const Vertex tr{m.apply({size.width, size.height}), {u1, v1}, c};
  const Vertex tl{m.apply({0, size.height}), {u0, v1}, c};
  const Vertex v[6] = {bl, br, tr, bl, tr, tl};
  g.drawTriangles(texture, v, 6, blend);
}

Ptr<Sprite> Sprite::create(const std::string& file) {
  Ptr<Sprite> s = make<Sprite>();
  s->setTexture(file);
  return s;
}

Sprite::Sprite() { setAnchorPoint({0.5f, 0.5f}); }

void Sprite::setTexture(Ptr<Texture> texture) {
  texture_ = std::move(texture);
  // Replaces any content size set earlier; a null texture resets it to zero.
  setContentSize(texture_ ? texture_->size() : Size());
}

void Sprite::setTexture(const std::string& file) { setTexture(Director::get()->textures().get(file)); }

std::string Sprite::getPictureName() const { return texture_ ? texture_->name() : std::string(); }

void Sprite::draw(Graphics& g, const Affine& transform, float opacity) {
  // Without this return, drawQuad would take the null texture as a request for a flat colour.
  if (!texture_) return;
  drawQuad(g, transform, texture_.get(), getContentSize(), getColor(), opacity, isFlippedX(), isFlippedY(), blend_);
}

Ptr<ColorLayerNode> ColorLayerNode::create(Color4B color, Size size) {
  Ptr<ColorLayerNode> n = make<ColorLayerNode>();
  n->setColor(Color3B(color.r, color.g, color.b));
  // The tint has no alpha channel, so the colour's alpha becomes the node's opacity; a later
  // setOpacity() replaces it.
  n->setOpacity(color.a);
  n->setContentSize(size);
  return n;
}

void ColorLayerNode::draw(Graphics& g, const Affine& transform, float opacity) {
  // The flips are passed as false because mirroring a single flat colour changes nothing.
  drawQuad(g, transform, nullptr, getContentSize(), getColor(), opacity, false, false,
           BlendFunc{BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha});
}

}  // namespace engine
