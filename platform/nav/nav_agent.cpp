/*
 * Moves an object over the navigation mesh, with a Detour path corridor holding its polygon, its
 * position and the way ahead. Warp and Rebind tie the corridor to the mesh, Plan fills it, and
 * Move runs one frame: Walk follows the corners and CrossLink carries the object over an off-mesh
 * link. The flags onMesh_, hasPath_ and onLink_ choose between these. While a link is crossed the
 * corridor already stands at the far end, so only the transform tells where the object is.
 */
#include "platform/nav/nav_agent.h"

#include <DetourNavMeshQuery.h>

#include <cmath>
#include <vector>

#include "platform/base/log.h"
#include "platform/nav/nav_config.h"
#include "platform/nav/nav_world.h"
#include "platform/object/world.h"

namespace platform {
namespace {

constexpr int kCornerCount = 4;
constexpr float kArrived = 1e-3f;

Vector3 Flat(Vector3 v) { return {v.x, 0, v.z}; }
Vector3 At(const float* p) { return {p[0], p[1], p[2]}; }

}  // namespace

struct NavAgent::Corners {
  float points[kCornerCount * 3];
  unsigned char flags[kCornerCount];
  dtPolyRef polygons[kCornerCount];
  int count = 0;
};

NavAgent::NavAgent() { corridor_.init(nav_config::kMaxPathPolys); }
NavAgent::~NavAgent() = default;

NavWorld& NavAgent::Nav() const { return GetWorld().GetSystem<NavWorld>(); }

void NavAgent::OnEnable() {
  NavWorld& nav = Nav();
  nav.Flush();
  nav.AddAgent(*this);
  Rebind();
}

void NavAgent::OnDisable() {
  if (NavWorld* nav = GetWorld().FindSystem<NavWorld>()) nav->RemoveAgent(*this);
  // hasPath_ stays set, so enabling the agent again plans anew to the same destination if it is
  // still near the mesh.
  velocity_ = Vector3(0);
  onLink_ = false;
}

bool NavAgent::Warp(Vector3 position) {
  NavWorld& nav = Nav();
  nav.Flush();
  ResetPath();
  onLink_ = false;
  velocity_ = Vector3(0);
  const auto point = nav.Snap(position, Vector3(nav_config::kSnapAcross, nav_config::kSnapUpDown, nav_config::kSnapAcross));
  onMesh_ = point.has_value();
  if (!point) {
    transform().SetPosition(position);
    return false;
  }
  corridor_.reset(point->polygon, &point->position.x);
  Place(point->position);
  return true;
}

bool NavAgent::SetDestination(Vector3 target) {
  Nav().Flush();
  destination_ = target;
  if (!onMesh_ || onLink_) {
    if (!onMesh_) Log::Limited(LogLevel::Warning, "nav-agent-off-mesh", "Navigation: SetDestination on an agent off the mesh");
    status_ = onMesh_ ? status_ : NavPathStatus::Invalid;
    hasPath_ = false;
    return onLink_;
  }
  return Plan();
}

void NavAgent::ResetPath() {
  hasPath_ = false;
  status_ = NavPathStatus::Complete;
  if (onMesh_ && !onLink_) corridor_.reset(corridor_.getFirstPoly(), corridor_.getPos());
}

bool NavAgent::CalculatePath(Vector3 target, NavPath& path) {
  path.Clear();
  if (!onMesh_) return false;
  return Nav().FindPath(At(corridor_.getPos()), target, path) != NavPathStatus::Invalid;
}

bool NavAgent::Plan() {
  NavWorld& nav = Nav();
  std::vector<dtPolyRef> polygons;
  Vector3 end{0};
  status_ = nav.FindPolygons(NavPoint{corridor_.getFirstPoly(), At(corridor_.getPos())}, destination_, polygons, end);
  // A Partial path counts too: the agent then walks to the end FindPolygons gave.
  hasPath_ = status_ != NavPathStatus::Invalid;
  if (hasPath_) corridor_.setCorridor(&end.x, polygons.data(), static_cast<int>(polygons.size()));
  return hasPath_;
}

void NavAgent::Rebind() {
  // Mid-link there may be no polygon under the agent; CrossLink checks the far end on landing
  // instead.
  if (onLink_) return;
  const Vector3 at = transform().Position();
  const auto point = Nav().Snap(at, Vector3(Radius, Height, Radius));
  onMesh_ = point.has_value();
  if (!point) {
    hasPath_ = false;
    velocity_ = Vector3(0);
    return;
  }
  corridor_.reset(point->polygon, &point->position.x);
  if (hasPath_) Plan();
}

void NavAgent::Move(float dt) {
  if (dt <= 0) return;
  if (onLink_) {
    CrossLink(dt);
  } else if (onMesh_ && hasPath_) {
    Walk(dt);
  } else {
    velocity_ = Vector3(0);
  }
}

void NavAgent::Walk(float dt) {
  NavWorld& nav = Nav();
  Corners c;
  c.count = corridor_.findCorners(c.points, c.flags, c.polygons, kCornerCount, &nav.Query(), &nav.Filter());
  const Vector3 position = At(corridor_.getPos());
  if (c.count == 0) {
    velocity_ = Vector3(0);
    return;
  }
  // Entering a link takes this frame without a step; CrossLink moves the agent from the next one.
  if (StartLink(c)) return;

  // The distance left is known once the destination is among the corners; brake for it then.
  float left = INFINITY;
  if (c.flags[c.count - 1] & DT_STRAIGHTPATH_END) {
    left = 0;
    Vector3 from = position;
    for (int i = 0; i < c.count; ++i) {
      left += Magnitude(Flat(At(&c.points[3 * i]) - from));
      from = At(&c.points[3 * i]);
    }
    left -= StoppingDistance;
  }
  float desired = Speed;
  // The path is kept on arrival, so HasPath stays true. With StoppingDistance 1.5 and 1.2 m to go,
  // left is -0.3 and the agent stops here too.
  if (left <= kArrived) {
    desired = 0;
    velocity_ = Vector3(0);
    return;
  }
  // From speed v an agent needs v * v / (2 * Acceleration) metres to stop. At an acceleration of 8
  // with 0.25 m left, the limit is sqrt(2 * 8 * 0.25) = 2 m/s.
  if (std::isfinite(left)) desired = std::min(Speed, std::sqrt(2 * Acceleration * left));
  const Vector3 direction = Normalized(Flat(At(c.points) - position));
  velocity_ = MoveTowards(velocity_, direction * desired, Acceleration * dt);
  Vector3 step = velocity_ * dt;
  if (Magnitude(step) > left) step = Normalized(step) * left;
  const Vector3 next = position + step;
  // The corridor keeps the move on the mesh and gives the surface height, so the object goes where
  // the corridor ends up, not to next.
  corridor_.movePosition(&next.x, &nav.Query(), &nav.Filter());
  Place(At(corridor_.getPos()));
  Turn(dt);
}

bool NavAgent::StartLink(const Corners& c) {
  if (!(c.flags[0] & DT_STRAIGHTPATH_OFFMESH_CONNECTION)) return false;
  const Vector3 position = At(corridor_.getPos());
  // With the defaults this is 0.2 + 3.5 / 30, about 0.32 m: the link is taken a little early,
  // before a frame's step can carry the agent past its start.
  const float reach = Radius * 0.5f + Speed * (1.0f / 30.0f);
  if (Magnitude(Flat(At(c.points) - position)) > reach) return false;
  dtPolyRef refs[2];
  Vector3 start{0};
  if (!corridor_.moveOverOffmeshConnection(c.polygons[0], refs, &start.x, &linkEnd_.x, &Nav().Query())) return false;
  onLink_ = true;
  return true;
}

void NavAgent::CrossLink(float dt) {
  const Vector3 position = transform().Position();
  const Vector3 toEnd = linkEnd_ - position;
  const float distance = Magnitude(toEnd);
  const float step = std::max(Speed, 0.0f) * dt;
  velocity_ = distance > 0 ? toEnd / distance * std::max(Speed, 0.0f) : Vector3(0);
  // A step that would reach or pass the end lands on it exactly. At Speed 0 or below the agent
  // waits on the link.
  if (step < distance) {
    Place(position + toEnd / distance * step);
    Turn(dt);
    return;
  }
  Place(linkEnd_);
  onLink_ = false;
  // The mesh may have been rebuilt under the far end while the agent crossed.
  if (!Nav().IsValid(corridor_.getFirstPoly())) Rebind();
}

void NavAgent::Place(Vector3 position) { transform().SetPosition(position); }

void NavAgent::Turn(float dt) {
  const Vector3 heading = Flat(velocity_);
  // Below 0.01 m/s across the ground there is no clear direction to face, so the rotation stays.
  if (SqrMagnitude(heading) < 1e-4f) return;
  const Quaternion target = LookRotation(Normalized(heading));
  transform().SetRotation(RotateTowards(transform().Rotation(), target, AngularSpeed * dt));
}

}  // namespace platform
