/*
 * Saves a picture as a PNG through stb_image_write, but only after its pixel buffer matches its
 * stated size.
 */
#include "platform/render/image_file.h"

#include <stb_image_write.h>

#include "platform/base/log.h"

namespace platform {

bool WritePng(const std::filesystem::path& file, const Picture& image) {
  // Four channel values per pixel: a 2 x 3 picture must hold 24, because the encoder is given no
  // buffer length.
  const std::size_t expected = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
  if (image.width <= 0 || image.height <= 0 || image.pixels.size() != expected) {
    Log::Error("Picture " + file.string() + " not written: the image is empty or malformed");
    return false;
  }
  if (!stbi_write_png(file.string().c_str(), image.width, image.height, 4, image.pixels.data(), image.width * 4)) {
    Log::Error("Picture " + file.string() + " cannot be written");
    return false;
  }
  return true;
}

}  // namespace platform
