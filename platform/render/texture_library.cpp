/*
 * Keeps one map from names to textures for the whole process, behind a mutex. Find holds the lock
 * while it loads a PNG, so two threads asking for the same new name load it once, and other
 * callers wait meanwhile.
 */
#include "platform/render/texture_library.h"

#include <map>
#include <mutex>
#include <string>

namespace platform {
namespace {

struct Cache {
  std::mutex mutex;
  // A name that could not be read keeps its empty entry, so it is reported once.
  std::map<std::string, TexturePtr, std::less<>> textures;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

}  // namespace

TexturePtr TextureLibrary::Find(std::string_view name) {
  if (name.empty()) return nullptr;
  Cache& cache = TheCache();
  std::lock_guard lock(cache.mutex);
  // An empty entry is a hit too: a failed name stays null until Register replaces it or Clear
  // drops it.
  if (auto it = cache.textures.find(name); it != cache.textures.end()) return it->second;
  TexturePtr texture = Texture::LoadPng(std::string(name));
  cache.textures.emplace(std::string(name), texture);
  return texture;
}

void TextureLibrary::Register(std::string_view name, TexturePtr texture) {
  Cache& cache = TheCache();
  std::lock_guard lock(cache.mutex);
  cache.textures.insert_or_assign(std::string(name), std::move(texture));
}

void TextureLibrary::Clear() {
  Cache& cache = TheCache();
  std::lock_guard lock(cache.mutex);
  cache.textures.clear();
}

}  // namespace platform
