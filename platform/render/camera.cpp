/*
 * Turns points between the world, a 0..1 viewport and pixels, and registers the camera with the
 * world's renderer while it is enabled. World points go through the view and projection matrices,
 * then the divide by w; the way back inverts both matrices into a ray from the near plane and
 * walks along it. The pixel versions only scale by the renderer's screen size, so their results
 * change when that size does.
 */
#include "platform/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/object/game_object.h"
#include "platform/object/world.h"
#include "platform/render/renderer.h"

namespace platform {

Camera* Camera::Main() {
  World* world = World::Current();
  if (!world) return nullptr;
  for (GameObject* o : world->FindGameObjectsWithTag("MainCamera")) {
    if (auto* c = o->GetComponent<Camera>(); c && c->Enabled()) return c;
  }
  return nullptr;
}

int Camera::PixelWidth() const { return GetWorld().GetSystem<Renderer>().ScreenWidth(); }
int Camera::PixelHeight() const { return GetWorld().GetSystem<Renderer>().ScreenHeight(); }
float Camera::Aspect() const { return static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight()); }

Matrix4x4 Camera::WorldToCameraMatrix() const {
  const Transform& t = transform();
  // A unit rotation's conjugate is its inverse. The translation applies first, so the point is
  // taken relative to the camera before it is turned.
  return glm::mat4_cast(glm::conjugate(t.Rotation())) * glm::translate(Matrix4x4(1), -t.Position());
}

Matrix4x4 Camera::ProjectionMatrix() const {
  // The clamps keep the matrix finite: a near plane of 0 becomes 0.0001, and a far plane at or
  // before the near one is pushed just past it.
  const float nearPlane = std::max(nearClipPlane, 1e-4f);
  const float farPlane = std::max(farClipPlane, nearPlane * 1.001f);
  const float fov = Clamp(fieldOfView, 0.1f, 179.0f);
  return glm::perspectiveLH_NO(fov * kDegToRad, Aspect(), nearPlane, farPlane);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  Vector4 view = WorldToCameraMatrix() * Vector4(world, 1);
  Vector4 clip = ProjectionMatrix() * view;
  // A point on the camera's plane projects nowhere; keep it finite.
  float w = std::abs(clip.w) < 1e-7f ? 1e-7f : clip.w;
  return {(clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, view.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  Vector3 v = WorldToViewportPoint(world);
  return {v.x * static_cast<float>(PixelWidth()), v.y * static_cast<float>(PixelHeight()), v.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
  Ray ray = ViewportPointToRay(viewport);
  // The ray starts on the near plane; walk to the plane `z` in front of the camera.
  Vector3 forward = transform().Forward();
  float along = glm::dot(ray.direction, forward);
  // The origin already lies at the near plane's depth: for z = 10 and a near plane of 0.3, 9.7
  // remain, divided by `along` since a slanted ray needs more length.
  float fromOrigin = (viewport.z - glm::dot(ray.origin - transform().Position(), forward)) / along;
  return ray.GetPoint(fromOrigin);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewport(screen)); }

Ray Camera::ViewportPointToRay(Vector3 viewport) const {
  Matrix4x4 inverse = glm::inverse(ProjectionMatrix() * WorldToCameraMatrix());
  Vector2 ndc(viewport.x * 2 - 1, viewport.y * 2 - 1);
  // -1 and 1 are the near and far depths here, matching the NO projection.
  Vector4 nearPoint = inverse * Vector4(ndc, -1, 1);
  Vector4 farPoint = inverse * Vector4(ndc, 1, 1);
  Vector3 origin = Vector3(nearPoint) / nearPoint.w;
  Vector3 far = Vector3(farPoint) / farPoint.w;
  return {origin, Normalized(far - origin)};
}

Ray Camera::ScreenPointToRay(Vector3 screen) const { return ViewportPointToRay(ScreenToViewport(screen)); }

Vector3 Camera::ScreenToViewport(Vector3 screen) const {
  return {screen.x / static_cast<float>(PixelWidth()), screen.y / static_cast<float>(PixelHeight()), screen.z};
}

}  // namespace platform

namespace platform {

void Camera::OnEnable() { GetWorld().GetSystem<Renderer>().Add(*this); }
void Camera::OnDisable() {
  if (auto* r = GetWorld().FindSystem<Renderer>()) r->Remove(*this);
}

}  // namespace platform
