// The scene's own framebuffer: an RGBA texture of the asked size, bilinear and clamped (any
// size in WebGL 1), made again only when the size changes.
#include "scene_layer.h"

#include <cstdio>

namespace web {

SceneLayer::~SceneLayer() {
  // Both names stay 0 until the first bind with a usable size, so a layer never drawn into makes
  // no GL calls here.
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (texture_) glDeleteTextures(1, &texture_);
}

bool SceneLayer::bind(int width, int height) {
  // One incomplete framebuffer sets broken_ for good: later calls return at once, whatever their
  // size, without trying again.
  if (broken_ || width <= 0 || height <= 0) return false;
  if (!framebuffer_) {
    glGenFramebuffers(1, &framebuffer_);
    glGenTextures(1, &texture_);
  }
  // The stored size starts at 0x0, which bind refuses, so the first accepted call always
  // allocates. After 800x600, another 800x600 goes straight to the last bind.
  if (width != width_ || height != height_) {
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The null pointer allocates storage without pixels, so a resize drops the earlier picture.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      std::fprintf(stderr, "graphics: no framebuffer for the scene; it is drawn at the canvas's density\n");
      // Back to the canvas, so that the caller's direct drawing lands there.
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      broken_ = true;
      return false;
    }
    width_ = width;
    height_ = height;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  return true;
}

}  // namespace web
