// A backend that draws nothing: picture sizes come from a table, text is measured by a simple rule.
#pragma once

#include <map>

#include "engine/render/graphics.h"

namespace engine {

/// For tests: knows the pictures it was told about, counts what it would draw.
class NullGraphics : public Graphics {
 public:
  void addPicture(const std::string& name, int width, int height);  ///< makes `name` loadable
  void addFont(const std::string& name);                             ///< makes `name` usable for text
  Ptr<Texture> loadTexture(const std::string& name) override;        ///< null for unknown names
  /// Text is 0.5 x size wide per character and size high.
  Ptr<Texture> renderText(const std::string& fontName, float size, const std::string& text) override;
  bool measureText(const std::string& fontName, float size, const std::string& text, Size& out) override;
  void beginFrame(Size screen) override;
  void drawTriangles(const Texture* texture, const Vertex* vertices, int count, BlendFunc blend) override;
  void endFrame() override;
  bool saveScreenshot(const std::string& path) override;  ///< always false

  int trianglesDrawn() const { return triangles_; }   ///< in the last finished frame
  int texturesLoaded() const { return loads_; }       ///< loadTexture calls that succeeded
  int textsRendered() const { return texts_; }        ///< renderText calls that made a picture
  /// Off: as a replay or an automated run, frames are drawn only for screenshots.
  void setShowsFrames(bool shown) { shown_ = shown; }
  bool showsFrames() const override { return shown_; }
  bool isDrawing() const override { return shown_; }

 private:
  std::map<std::string, Size> pictures_;
  std::map<std::string, bool> fonts_;
  int triangles_ = 0, pending_ = 0, loads_ = 0, texts_ = 0;
  bool shown_ = true;
};

}  // namespace engine
