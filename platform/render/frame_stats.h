// What the last rendered frame cost.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct FrameStats {
  int drawCalls = 0;
  std::size_t triangles = 0;
  std::size_t vertices = 0;
  int culled = 0;  // renderers skipped by the view or by level of detail
  float framesPerSecond = 0;  // smoothed over recent frames
  std::size_t gpuMemoryBytes = 0;  // meshes and textures uploaded
  int meshUploads = 0;
  std::size_t processMemoryBytes = 0;  // resident memory of the whole program, refreshed twice a second
};

}  // namespace platform
