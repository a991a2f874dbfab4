// Interpolated bodies: between physics steps their transforms show a blend of the last two steps.
#include "platform/object/game_object.h"
#include "platform/physics/bullet_world.h"
#include "platform/physics/rigidbody.h"

namespace platform {

void BulletWorld::TrackInterpolation(BodyEntry& body) {
  const bool wanted = body.rigidbody->interpolation == RigidbodyInterpolation::Interpolate;
  if (wanted == body.interpolated) return;
  body.interpolated = wanted;
  if (!wanted) {
    std::erase(interpolated_, &body);
    if (body.showing) SetPoseQuietly(body, body.current);
    body.showing = false;
    return;
  }
  const Transform& t = body.rigidbody->transform();
  body.previous = body.current = body.written = BodyPose{t.Position(), t.Rotation()};
  interpolated_.push_back(&body);
}

// Code that moved an interpolated body's transform since the physics last wrote it moved the body
// there: only what it changed, so a turn keeps the simulated position and a move the simulated
// rotation. The change is not blended. True when there was such a move.
bool BulletWorld::TakeMoveByCode(BodyEntry& body) {
  Transform& t = body.rigidbody->transform();
  if (t.Version() == body.version) return false;
  const Vector3 position = t.Position();
  const Quaternion rotation = t.Rotation();
  if (position != body.written.position) body.previous.position = body.current.position = position;
  if (rotation != body.written.rotation) body.previous.rotation = body.current.rotation = rotation;
  body.showing = false;
  t.SetPositionAndRotation(body.current.position, body.current.rotation);
  body.written = BodyPose{t.Position(), t.Rotation()};
  return true;
}

// Every step starts from the simulated pose, whatever the transforms showed in between.
void BulletWorld::TakeBackSimulatedPoses() {
  for (BodyEntry* body : interpolated_) {
    if (!TakeMoveByCode(*body) && body->showing) SetPoseQuietly(*body, body->current);
    body->showing = false;
  }
}

void BulletWorld::RecordPoses(bool before) {
  for (BodyEntry* body : interpolated_) {
    const Transform& t = body->rigidbody->transform();
    const BodyPose pose{t.Position(), t.Rotation()};
    if (before) {
      body->previous = pose;
    } else {
      body->current = body->written = pose;
    }
  }
}

void BulletWorld::ShowInterpolated(float alpha) {
  for (BodyEntry* body : interpolated_) {
    if (!body->body) continue;
    if (TakeMoveByCode(*body)) SyncBody(*body);
    const bool still = body->previous.position == body->current.position &&
                       body->previous.rotation == body->current.rotation;
    if (still && !body->showing) continue;
    SetPoseQuietly(*body, {Lerp(body->previous.position, body->current.position, alpha),
                           Slerp(body->previous.rotation, body->current.rotation, alpha)});
    body->showing = true;
  }
}

void BulletWorld::SetPoseQuietly(BodyEntry& body, const BodyPose& pose) {
  Transform& t = body.rigidbody->transform();
  t.SetPositionAndRotation(pose.position, pose.rotation);
  body.version = t.Version();
  for (ColliderEntry* child : body.children) child->version = child->collider->transform().Version();
  body.written = BodyPose{t.Position(), t.Rotation()};
}

}  // namespace platform
