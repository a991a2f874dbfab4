// A view of the world. The renderer draws every enabled camera, lowest depth first, into the
// whole screen. Screen points are in pixels from the bottom-left corner, viewport points in
// 0..1; the z of a projected point is its distance in front of the camera.
#pragma once

#include "platform/base/math.h"
#include "platform/object/behaviour.h"
#include "platform/object/layers.h"
#include "platform/render/ray.h"

namespace platform {

// What the camera draws behind everything: the sky colour, its own colour, or nothing (keeping
// what cameras of lower depth drew and clearing only depth).
enum class CameraClearFlags { Skybox, SolidColor, Depth };

class Camera : public Behaviour {
 public:
  void OnEnable() override;
  void OnDisable() override;

  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
  LayerMask cullingMask = Layers::kAll;
  float depth = 0;

  // The first enabled camera tagged "MainCamera" in the current world, or none.
  static Camera* Main();

  int PixelWidth() const;
  int PixelHeight() const;
  float Aspect() const;

  // World to the camera's space (left-handed, +Z forward); scale of the camera's object is ignored.
  Matrix4x4 WorldToCameraMatrix() const;
  // The camera's space to OpenGL's clip space.
  Matrix4x4 ProjectionMatrix() const;

  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 WorldToScreenPoint(Vector3 world) const;
  // The point `z` in front of the camera that projects to the given point.
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  // From the near plane through the point; z of the argument is ignored.
  Ray ViewportPointToRay(Vector3 viewport) const;
  Ray ScreenPointToRay(Vector3 screen) const;

  Vector3 ScreenToViewport(Vector3 screen) const;
};

}  // namespace platform
