// An RGBA picture for materials: made procedurally or read from a PNG under the content folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/math.h"

namespace platform {

class Texture {
 public:
  // Sizes are clamped to 1..kMaxSize on each side.
  static constexpr int kMaxSize = 4096;
  Texture(int width, int height, Color fill = {1, 1, 1, 1});

  static std::shared_ptr<Texture> Checker(int size, int cells, Color a, Color b);
  // Reads content/<relativePath>; none, with an error line, when it is missing or not a picture.
  static std::shared_ptr<Texture> LoadPng(const std::filesystem::path& relativePath);

  std::string name;
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Row 0 is the bottom row, as GL samples it.
  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
  void SetPixel(int x, int y, Color c);
  Color GetPixel(int x, int y) const;

  std::uint64_t Id() const { return id_; }
  std::uint64_t Version() const { return version_; }

 private:
  int width_;
  int height_;
  std::vector<std::uint8_t> pixels_;
  std::uint64_t id_;
  std::uint64_t version_ = 1;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace platform
