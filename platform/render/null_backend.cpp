#include "platform/render/null_backend.h"

namespace platform {

void NullBackend::BeginFrame(int, int, const QualitySettings& quality) {
  quality_ = quality;
  views_.clear();
}

void NullBackend::DrawView(const CameraView& view, const FrameLighting& lighting) {
  views_.push_back(view);
  lighting_ = lighting;
}

}  // namespace platform
