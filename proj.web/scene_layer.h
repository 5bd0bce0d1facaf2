// A frame's scene drawn at fewer pixels than the canvas: into a texture of its own, stretched
// over the canvas afterwards, so that what is drawn from then on (the labels) has the canvas's
// density while the scene's many layers cost only the lower one.
#pragma once

#include <GLES2/gl2.h>

namespace web {

class SceneLayer {
 public:
  SceneLayer() = default;
  ~SceneLayer();
  SceneLayer(const SceneLayer&) = delete;
  SceneLayer& operator=(const SceneLayer&) = delete;

  /// Binds a framebuffer of `width` x `height` pixels to draw into, made or resized as needed.
  /// False when the browser gives none that is complete (the frame is then drawn directly).
  bool bind(int width, int height);
  /// The texture holding what was drawn into the framebuffer (rows from the bottom).
  GLuint texture() const { return texture_; }

 private:
  GLuint framebuffer_ = 0, texture_ = 0;
  int width_ = 0, height_ = 0;
  bool broken_ = false;
};

}  // namespace web
