/*
 * Builds RGBA pictures in memory, four bytes per pixel. A picture starts as a fill colour, a
 * checker pattern or a decoded PNG, and each route goes through the constructor, which clamps the
 * size, allocates the bytes and takes a fresh id. SetPixel raises the version for each pixel it
 * writes, while LoadPng copies whole rows straight into the bytes.
 */
#include "platform/render/texture.h"

#include <atomic>
#include <fstream>
#include <iterator>

#include <stb_image.h>

#include "platform/base/log.h"
#include "platform/object/content.h"

namespace platform {
namespace {

// Ids start at 1, and the counter is atomic, so textures made on different threads still get
// different ids.
std::uint64_t NextTextureId() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

// Adding 0.5 rounds to the nearest byte instead of cutting off: 0.5 gives 127.5 + 0.5 = 128.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(Clamp01(v) * 255.0f + 0.5f); }

}  // namespace

Texture::Texture(int width, int height, Color fill)
    : width_(std::clamp(width, 1, kMaxSize)), height_(std::clamp(height, 1, kMaxSize)), id_(NextTextureId()) {
  pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) SetPixel(x, y, fill);
  }
}

std::shared_ptr<Texture> Texture::Checker(int size, int cells, Color a, Color b) {
  auto t = std::make_shared<Texture>(size, size);
  // Fewer than one cell counts as one. More cells than pixels would give a side of 0 and a
  // division by zero below, so a side is at least 1.
  const int cell = std::max(t->Width() / std::max(cells, 1), 1);
  for (int y = 0; y < t->Height(); ++y) {
    for (int x = 0; x < t->Width(); ++x) t->SetPixel(x, y, ((x / cell + y / cell) % 2) ? b : a);
  }
  t->name = "Checker";
  return t;
}

std::shared_ptr<Texture> Texture::LoadPng(const std::filesystem::path& relativePath) {
  const std::filesystem::path file = Content::Root() / relativePath;
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int w = 0, h = 0, channels = 0;
  unsigned char* data = bytes.empty() ? nullptr
                                      : stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h,
                                                              &channels, 4);
  if (!data || w > kMaxSize || h > kMaxSize) {
    Log::Error("Texture " + file.string() + " cannot be read" + (data ? ": larger than 4096 pixels" : ""));
    if (data) stbi_image_free(data);
    return nullptr;
  }
  // Both sides are within kMaxSize here, so the constructor's clamp leaves them alone and the rows
  // copied below fit exactly.
  auto t = std::make_shared<Texture>(w, h);
  // PNG rows run top down; ours bottom up.
  for (int y = 0; y < h; ++y) {
    const unsigned char* row = data + static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w) * 4;
    std::copy(row, row + w * 4, t->pixels_.begin() + static_cast<std::ptrdiff_t>(y) * w * 4);
  }
  stbi_image_free(data);
  t->name = relativePath.stem().string();
  return t;
}

void Texture::SetPixel(int x, int y, Color c) {
  // Writes outside the picture are dropped and leave the version as it was.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4;
  pixels_[at] = ToByte(c.r);
  pixels_[at + 1] = ToByte(c.g);
  pixels_[at + 2] = ToByte(c.b);
  pixels_[at + 3] = ToByte(c.a);
  ++version_;
}

Color Texture::GetPixel(int x, int y) const {
  // Reads outside the picture take the nearest edge pixel: (-3, 0) reads (0, 0).
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4;
  return {pixels_[at] / 255.0f, pixels_[at + 1] / 255.0f, pixels_[at + 2] / 255.0f, pixels_[at + 3] / 255.0f};
}

}  // namespace platform
