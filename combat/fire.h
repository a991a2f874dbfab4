// A fire: a network object that burns while it finds a flammable structure next to it, now and then
// damages the flammable structures in its reach, spreads to neighbouring ones and burns what is
// marked burnable. Its logic runs on the host (or in single-player); clients only show it.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/base/math.h"
#include "platform/net/network_behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/object/transform.h"
#include "platform/time/routine.h"

namespace platform {
class GameObject;
class World;
}  // namespace platform

class Fire : public platform::NetworkBehaviour {
 public:
  static constexpr const char* kTemplate = "Effects/Fire";
  // The reach: a sphere of this radius, its centre this far above the fire.
  static constexpr float kReach = 1.25f;
  static constexpr float kCentreHeight = 0.625f;
  // Nearer than this, a fire counts as being at a place.
  static constexpr float kNear = kReach / 3;
  static constexpr float kBurnInterval = 0.25f;
  static constexpr float kBurnDamage = 15;
  static constexpr float kDamageVoxelSize = 0.4f;
  // The most fires the host keeps alive at once.
  static constexpr std::size_t kMostFires = 128;

  // The transforms of the host's live fires, in order of creation.
  static inline platform::PeerLocal<std::vector<platform::Ref<platform::Transform>>> fireBalls;

  float LifeTimeLeft = 0;

  // The one way the game makes a fire: a copy of the fire template at `at`, network-spawned, with its
  // logic started. Nothing is made while fire is switched off for the mode, on a client, or while
  // the host already keeps the most fires it may.
  static platform::GameObject* Create(platform::World& world, platform::Vector3 at);
  // Puts out every fire of `fireBalls` at once (a clean-up, a restart of the level).
  static void DestroyAll();
  // A registered fire lies nearer than `kNear` to the point.
  static bool HasFireNearby(const platform::Transform* point);
  static bool HasFireNearby(platform::Vector3 point);

  void ResetLifeTime();
  void DestroyFire();

  void Update() override;
  void OnDestroy() override;

 private:
  static bool FireEnabled();
  void Ignite();
  void Unregister();
  platform::Vector3 ReachCentre() const;
  platform::Routine LifeRoutine();
  platform::Routine BurnRoutine();
  // One tick of the life routine; false when the fire must go out.
  bool Tick();
  std::vector<platform::Ref<platform::GameObject>> ClaimStructures(const std::vector<platform::GameObject*>& touched);
  void DamageStructures();
  void Spread(const std::vector<platform::Ref<platform::GameObject>>& claimed);
  void Burn();

  bool burning_ = false;
};
