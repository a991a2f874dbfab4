// Pictures to files.
#pragma once

#include <filesystem>

#include "platform/render/render_backend.h"

namespace platform {

// False, with an error line, when the image is empty or the file cannot be written.
bool WritePng(const std::filesystem::path& file, const Picture& image);

}  // namespace platform
