/*
 * Keeps each wall marker's picture of its segments and searches those pictures for a place to
 * breach. A rescan request clears the blocked list at once, waits for a physics step, then tests
 * each segment point and either records it as blocked or gives it a navigation link. The breach
 * search reads the blocked lists of all registered walls, so it finds nothing on a wall whose
 * rescan is still waiting.
 */
#include "modes/ai_wall.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/base/log.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_link.h"
#include "platform/nav/nav_path.h"
#include "platform/object/content.h"
#include "platform/object/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

using platform::Vector3;

namespace {

constexpr float kCapEnd = 0.25f;
constexpr float kStandOff = 1;
constexpr float kFarSideLean = 1.5f;

struct Candidate {
  Vector3 stand;
  Vector3 charge;
};

// The stand point 1 m from the wall on the agent's side, leaning toward the wall's back side.
Vector3 StandPoint(Vector3 pos, Vector3 blocked, Vector3 forward) {
  // The front side is measured from 1.5 m out but returned at 1 m. An agent 0.2 m in front is 1.2
  // m from the back point and 1.3 m from the front one, so it is still sent to the back.
  const Vector3 back = blocked - forward * kStandOff;
  const Vector3 front = blocked + forward * kFarSideLean;
  return platform::Distance(pos, back) < platform::Distance(pos, front) ? back : blocked + forward * kStandOff;
}

bool Reaches(platform::NavAgent& nma, Vector3 stand) {
  if (!nma.IsOnNavMesh()) return false;
  // The query resets the agent's own path, so a caller must give it a destination again after a
  // search. A partial path counts as unreachable.
  nma.ResetPath();
  platform::NavPath path;
  return nma.CalculatePath(stand, path) && path.status == platform::NavPathStatus::Complete;
}

}  // namespace

// Exact bits work as a key because GetHolePositions repeats the same arithmetic and yields the
// same points while the ends and the spacing stay put.
AiWall::PointKey::PointKey(Vector3 p)
    : x(std::bit_cast<std::uint32_t>(p.x)), y(std::bit_cast<std::uint32_t>(p.y)), z(std::bit_cast<std::uint32_t>(p.z)) {}

std::size_t AiWall::PointKeyHash::operator()(const PointKey& k) const {
  std::size_t h = k.x;
  h = h * 1000003u ^ k.y;
  return h * 1000003u ^ k.z;
}

void AiWall::Awake() {
  std::vector<platform::Ref<AiWall>>& walls = AllWalls.Get();
  // Entries of destroyed walls are dropped only when another wall wakes, so loops over the list
  // still have to test each reference.
  std::erase_if(walls, [](const platform::Ref<AiWall>& wall) { return !wall; });
  walls.emplace_back(this);
  obstacle = GetComponent<platform::NavObstacle>();
}

void AiWall::Start() { UpdateWall(); }

void AiWall::UpdateWallsAtPoints() {
  for (const platform::Ref<AiWall>& wall : AllWalls.Get()) {
    if (wall) wall->UpdateWall();
  }
}

void AiWall::UpdateWallsAtPoints(const platform::Bounds& changed) {
  for (const platform::Ref<AiWall>& wall : AllWalls.Get()) {
    if (wall && wall->Reach().Intersects(changed)) wall->UpdateWall();
  }
}

platform::Bounds AiWall::Reach() const {
  if (!EndOne || !EndTwo) return {transform().Position(), Vector3(0)};
  const Vector3 one = EndOne->Position();
  const Vector3 two = EndTwo->Position();
  // Grown sideways by the capsule's radius and upward by its height, so a change beside the line
  // also counts.
  const float radius = SegmentWidth / 2;
  return platform::Bounds::FromMinMax(glm::min(one, two) - Vector3(radius, 0, radius),
                                      glm::max(one, two) + Vector3(radius, std::max(SegmentHeight, 0.0f), radius));
}

void AiWall::UpdateWall() {
  if (gameObject().IsBeingDestroyed()) return;
  BlockedPositions.clear();
  StartCoroutine(Rescan());
}

platform::Routine AiWall::Rescan() {
  // The overlap tests then see the matter as it stands after the change that asked for the rescan.
  co_await platform::NextPhysicsStep();
  for (Vector3 point : GetHolePositions()) {
    if (HoleBlocked(point, SegmentHeight)) {
      MarkBlocked(point);
    } else {
      MarkOpen(point);
    }
  }
}

void AiWall::MarkBlocked(Vector3 point) {
  BlockedPositions.push_back(point);
  const auto hole = WallHoles.find(PointKey(point));
  if (hole == WallHoles.end()) return;
  if (platform::GameObject* link = hole->second.Get()) GetWorld().Destroy(*link);
  // The entry goes even if its link object is already gone, so the segment can get a new link when
  // it opens again.
  WallHoles.erase(hole);
}

void AiWall::MarkOpen(Vector3 point) {
  if (WallHoles.contains(PointKey(point))) return;
  platform::GameObject* made = platform::Content::Instantiate("Ai/Link", point, transform().Rotation());
  // With no entry stored, the next rescan tries this segment again.
  if (!made) return;
  if (auto* link = made->GetComponent<platform::NavLink>()) {
    link->Width = SegmentWidth;
    link->UpdateLink();
  }
  WallHoles.emplace(PointKey(point), made);
}

std::vector<Vector3> AiWall::GetHolePositions() const {
  std::vector<Vector3> points;
  // A spacing of 0 or less would keep the loop below from ending; NaN passes the comparison, so it
  // needs the finite test.
  if (!std::isfinite(SegmentSpacing) || SegmentSpacing <= 0) {
    platform::Log::Warning("The wall's segment spacing is not a number above 0; it has no segments",
                           gameObject().Name());
    return points;
  }
  if (!EndOne || !EndTwo) return points;
  const Vector3 one = EndOne->Position();
  const Vector3 two = EndTwo->Position();
  const float length = platform::Distance(one, two);
  const Vector3 direction = length <= 0.00001f ? Vector3(0) : (two - one) / length;
  // The far end is left out: 2 m at 0.6 m gives points at 0, 0.6, 1.2 and 1.8.
  for (float s = 0; s < length; s += SegmentSpacing) points.push_back(one + direction * s);
  return points;
}

bool AiWall::HoleBlocked(Vector3 pos, float height) const {
  const float radius = SegmentWidth / 2;
  // At the default sizes the sphere centres sit 0.475 and 1.44 m up, so the capsule covers 0.25 to
  // 1.665 m and misses the floor.
  const Vector3 low = pos + Vector3(0, radius + kCapEnd, 0);
  const Vector3 high = pos + Vector3(0, height - kCapEnd, 0);
  auto& physics = GetWorld().GetSystem<platform::PhysicsWorld>();
  for (platform::Collider* collider : physics.OverlapCapsule(low, high, radius)) {
    const platform::GameObject& object = collider->gameObject();
    if (object.CompareTag("QuadTreeParent") || object.CompareTag("PropBreakable")) return true;
  }
  return false;
}

AiWall::BreachPoint AiWall::GetBreachingPointFromOutside(Vector3 pos, Vector3 goal, platform::NavAgent* nma) {
  if (!nma) {
    platform::Log::Warning("NavMeshAgent is null");
    return {std::nullopt, Vector3(0)};
  }
  std::vector<Candidate> candidates;
  for (const platform::Ref<AiWall>& ref : AllWalls.Get()) {
    AiWall* wall = ref.Get();
    if (!wall) continue;
    std::vector<Vector3>& blocked = wall->BlockedPositions;
    // Sorts the wall's own list in place, nearest to the agent first; the stable sort below keeps
    // that order within a wall for equal distances to the goal.
    std::sort(blocked.begin(), blocked.end(), [pos](Vector3 a, Vector3 b) {
      return platform::SqrMagnitude(a - pos) < platform::SqrMagnitude(b - pos);
    });
    const Vector3 forward = platform::Normalized(wall->transform().Forward());
    for (Vector3 point : blocked) {
      const Vector3 stand = StandPoint(pos, point, forward);
      if (Reaches(*nma, stand)) candidates.push_back({stand, point + Vector3(0, 1, 0)});
    }
  }
  if (candidates.empty()) {
    platform::Log::Info("Not found breaching point!");
    return {std::nullopt, Vector3(0)};
  }
  std::stable_sort(candidates.begin(), candidates.end(), [goal](const Candidate& a, const Candidate& b) {
    return platform::SqrMagnitude(a.stand - goal) < platform::SqrMagnitude(b.stand - goal);
  });
  // Three candidates give an index from 0 to 2, twenty give one from 0 to 9.
  const int choices = static_cast<int>(std::min(candidates.size(), kBreachChoices));
  const Candidate& chosen = candidates[static_cast<std::size_t>(nma->GetWorld().GetRandom().Range(0, choices))];
  return {chosen.stand, chosen.charge};
}
