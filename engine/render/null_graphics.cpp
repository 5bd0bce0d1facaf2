// The drawing backend for tests: sizes from a table, text measured by rule, triangles counted.
#include "engine/render/null_graphics.h"

namespace engine {

void NullGraphics::addPicture(const std::string& name, int width, int height) {
  pictures_[name] = Size(float(width), float(height));
}

void NullGraphics::addFont(const std::string& name) { fonts_[name] = true; }

Ptr<Texture> NullGraphics::loadTexture(const std::string& name) {
  auto it = pictures_.find(name);
  if (it == pictures_.end()) return nullptr;
  // Nothing is cached here, so loading one name twice counts two and makes two textures.
  ++loads_;
  return make<Texture>(name, int(it->second.width), int(it->second.height));
}

Ptr<Texture> NullGraphics::renderText(const std::string& fontName, float size, const std::string& text) {
  Size s;
  // Going through measureText keeps the rendered size equal to the measured one, and a missing
  // font leaves the count alone.
  if (!measureText(fontName, size, text, s)) return nullptr;
  ++texts_;
  return make<Texture>("", int(s.width), int(s.height));
}

bool NullGraphics::measureText(const std::string& fontName, float size, const std::string& text, Size& out) {
  if (fonts_.find(fontName) == fonts_.end()) return false;
  // Adding 0.5 before truncating rounds to whole pixels: size 15 with 3 characters gives int(22.5
  // + 0.5) = 23 wide, 15 high. Length is in bytes, so a multi-byte character counts more than
  // once.
  out = Size(float(int(0.5f * size * float(text.size()) + 0.5f)), float(int(size + 0.5f)));
  return true;
}

void NullGraphics::beginFrame(Size) { pending_ = 0; }

void NullGraphics::drawTriangles(const Texture*, const Vertex*, int count, BlendFunc) { pending_ += count / 3; }

void NullGraphics::endFrame() {
  // Published only here, so trianglesDrawn() keeps the previous total while a frame is under way.
  triangles_ = pending_;
  pending_ = 0;
}

bool NullGraphics::saveScreenshot(const std::string&) { return false; }

}  // namespace engine
