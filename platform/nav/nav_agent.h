// Walks its object along paths of the navigation mesh: accelerates to Speed, turns at AngularSpeed,
// stops within StoppingDistance, stands on the mesh's surface and crosses links in a straight line.
// Paths are computed at once, so PathPending is always false after a call returns.
#pragma once

#include <DetourPathCorridor.h>

#include "platform/base/math.h"
#include "platform/nav/nav_path.h"
#include "platform/object/behaviour.h"

namespace platform {

class NavWorld;

class NavAgent : public Behaviour {
 public:
  float Speed = 3.5f;          // metres per second, read every frame
  float Acceleration = 8;      // metres per second squared
  float AngularSpeed = 120;    // degrees per second
  float StoppingDistance = 0;  // metres before the destination where the agent stops
  float Radius = 0.4f;         // how far the agent looks for a polygon after a rebuild
  float Height = 1.8f;

  NavAgent();
  ~NavAgent() override;

  // Moves to the nearest point of the mesh near `position` and drops the path; false (and off the
  // mesh) when there is none.
  bool Warp(Vector3 position);
  // Computes the path at once; false when either end has no polygon near it (status Invalid).
  bool SetDestination(Vector3 target);
  void ResetPath();
  // A path from the agent to `target`, without following it; false when it is Invalid.
  bool CalculatePath(Vector3 target, NavPath& path);

  bool PathPending() const { return false; }
  bool HasPath() const { return hasPath_; }
  NavPathStatus PathStatus() const { return status_; }
  Vector3 Destination() const { return destination_; }
  bool IsOnNavMesh() const { return onMesh_; }
  bool IsOnOffMeshLink() const { return onLink_; }
  Vector3 Velocity() const { return velocity_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class NavWorld;
  struct Corners;

  NavWorld& Nav() const;
  void Move(float dt);
  void Rebind();
  bool Plan();
  void Walk(float dt);
  void CrossLink(float dt);
  bool StartLink(const Corners& corners);
  void Place(Vector3 position);
  void Turn(float dt);

  dtPathCorridor corridor_;
  Vector3 destination_{0};
  Vector3 velocity_{0};
  Vector3 linkEnd_{0};
  NavPathStatus status_ = NavPathStatus::Complete;
  bool hasPath_ = false;
  bool onMesh_ = false;
  bool onLink_ = false;
  bool bound_ = false;  // placed on the mesh at least once
};

}  // namespace platform
