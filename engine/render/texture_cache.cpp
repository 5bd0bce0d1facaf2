// Pictures loaded once by name through the backend; a missing one is reported once.
#include "engine/render/texture_cache.h"

#include <cstdio>

namespace engine {

// Keeps two records by name, pictures loaded and names known to be missing, and asks the backend
// only when a name is in neither. get() fills both; preload() goes through it.
Ptr<Texture> TextureCache::get(const std::string& name) {
  if (name.empty()) return nullptr;
  auto it = textures_.find(name);
  if (it != textures_.end()) return it->second;
  if (missing_.count(name)) return nullptr;
  Ptr<Texture> texture = graphics_.loadTexture(name);
  if (!texture) {
    missing_.insert(name);
    std::fprintf(stderr, "texture cache: missing picture \"%s\"\n", name.c_str());
    return nullptr;
  }
  textures_[name] = texture;
  return texture;
}

bool TextureCache::preload(const std::string& name) { return bool(get(name)); }

void TextureCache::prefetch(const std::string& name) {
  if (name.empty() || textures_.count(name) || missing_.count(name)) return;
  graphics_.prefetchTexture(name);
}

// The missing names stay recorded, so a picture that failed once still gives null after this.
void TextureCache::clear() { textures_.clear(); }

}  // namespace engine
