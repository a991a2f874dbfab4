// A marker laid along a wall that the AI breaches: a line from EndOne to EndTwo cut into segments.
// Each scan tests every segment for standing matter: a blocked segment is a place a siege operator
// may blow open, an open one gets a navigation link that agents may walk through. Walls rescan one
// physics step after structure damage or building asks them to.
#pragma once

#include <cstdint>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/bounds.h"
#include "platform/base/math.h"
#include "platform/nav/nav_obstacle.h"
#include "platform/object/behaviour.h"
#include "platform/object/game_object.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/object/transform.h"
#include "platform/time/routine.h"

namespace platform {
class NavAgent;
}

class AiWall : public platform::Behaviour {
 public:
  // How many of the candidates nearest the goal a breach search draws from.
  static constexpr std::size_t kBreachChoices = 10;

  static inline platform::PeerLocal<std::vector<platform::Ref<AiWall>>> AllWalls;

  // A segment point, compared by the bit patterns of its coordinates.
  struct PointKey {
    std::uint32_t x, y, z;
    explicit PointKey(platform::Vector3 p);
    bool operator==(const PointKey&) const = default;
  };
  struct PointKeyHash {
    std::size_t operator()(const PointKey& k) const;
  };

  // Where an operator stands to place a charge (none when no breach was found), and the charge point.
  using BreachPoint = std::pair<std::optional<platform::Vector3>, platform::Vector3>;

  std::vector<platform::Vector3> BlockedPositions;
  // Metres: the test capsule's diameter and each link's width.
  float SegmentWidth = 0.45f;
  // Metres: the test capsule's height above the segment point.
  float SegmentHeight = 1.69f;
  // Metres between segment points.
  float SegmentSpacing = 0.6f;
  platform::Ref<platform::Transform> EndOne;
  platform::Ref<platform::Transform> EndTwo;
  platform::Ref<platform::NavObstacle> obstacle;
  std::unordered_map<PointKey, platform::Ref<platform::GameObject>, PointKeyHash> WallHoles;

  // Every wall rescans its segments.
  static void UpdateWallsAtPoints();
  // Only the walls whose segment tests reach into `changed` rescan: the rest would find what they found.
  static void UpdateWallsAtPoints(const platform::Bounds& changed);
  // Starts this wall's rescan, which runs at the next physics step.
  void UpdateWall();
  // The segment points along the line; none for a spacing that is not a finite number above 0.
  std::vector<platform::Vector3> GetHolePositions() const;
  // Whether a structure or a breakable prop stands in the segment at `pos`.
  bool HoleBlocked(platform::Vector3 pos, float height) const;
  // The space the segment tests look into.
  platform::Bounds Reach() const;
  // The breach for an agent at `pos` heading for `goal`: one of the reachable stand points nearest
  // the goal, drawn at random, and its charge point.
  static BreachPoint GetBreachingPointFromOutside(platform::Vector3 pos, platform::Vector3 goal,
                                                  platform::NavAgent* nma);

  void Awake() override;
  void Start() override;

 private:
  platform::Routine Rescan();
  void MarkOpen(platform::Vector3 point);
  void MarkBlocked(platform::Vector3 point);
};
