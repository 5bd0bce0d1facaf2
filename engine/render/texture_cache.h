// Pictures loaded once by name and shared; a missing one is reported once on stderr.
#pragma once

#include <map>
#include <set>
#include <string>

#include "engine/render/graphics.h"

namespace engine {

class TextureCache {
 public:
  explicit TextureCache(Graphics& graphics) : graphics_(graphics) {}
  /// The picture, loading it on first use; null (and one stderr line naming it) when missing.
  Ptr<Texture> get(const std::string& name);
  /// Loads ahead of use; false when missing.
  bool preload(const std::string& name);
  /// Lets the backend start on a picture that will be asked for soon, without waiting for it
  /// (nothing when it is here already or known to be missing).
  void prefetch(const std::string& name);
  /// Drops every cached picture (they stay alive while nodes show them).
  void clear();

 private:
  Graphics& graphics_;
  std::map<std::string, Ptr<Texture>> textures_;
  std::set<std::string> missing_;
};

}  // namespace engine
