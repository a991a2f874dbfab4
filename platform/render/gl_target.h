// An offscreen framebuffer: a colour texture with a depth buffer (the scene before post effects),
// or a depth texture alone (the sun's shadow map).
#pragma once

namespace platform {

class GlTarget {
 public:
  enum class Kind { ColorAndDepth, DepthOnly };
  explicit GlTarget(Kind kind) : kind_(kind) {}
  ~GlTarget();
  GlTarget(const GlTarget&) = delete;
  GlTarget& operator=(const GlTarget&) = delete;

  // Makes the buffers this size (when they are not already) and draws into them from now on.
  // False when the driver refuses the framebuffer.
  bool Bind(int width, int height);
  unsigned Texture() const { return texture_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  void Release();

  Kind kind_;
  unsigned framebuffer_ = 0, texture_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
  bool complete_ = false;
};

}  // namespace platform
