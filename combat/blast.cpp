/*
 * Carries out a blast in two passes: one structure damage call fed with random points, then a
 * sweep over the colliders in reach that pushes bodies and hurts damageable objects. DamageTo
 * settles what each target takes, and the sweep turns that answer into a hit. Run only reads the
 * blast's settings, so they must be filled in beforehand. CreateEffect stands apart: Run does not
 * call it, so the source of the blast shows its own effect.
 */
#include "combat/blast.h"

#include <vector>

#include "combat/damagable.h"
#include "combat/explosive.h"
#include "combat/throwable.h"
#include "core/network_player.h"
#include "core/networking.h"
#include "modes/ai_base.h"
#include "modes/gamemode_manager.h"
#include "modes/siege_supply.h"
#include "platform/net/network_manager.h"
#include "platform/net/network_object.h"
#include "platform/object/content.h"
#include "platform/object/random.h"
#include "platform/object/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "world/destruction_manager.h"

platform::GameObject* Blast::CreateEffect(platform::World& world, const std::string& path, platform::Vector3 at,
                                          bool withScene) {
  platform::GameObject* effect = platform::Content::Instantiate(world, path);
  if (!effect) return nullptr;
  effect->transform().SetPositionAndRotation(at, platform::Identity());
  auto* identity = effect->GetComponent<platform::NetworkObject>();
  platform::NetworkManager* manager = platform::NetworkManager::Singleton();
  // Without a network identity, or on a peer that is not the host, the effect stays a local copy
  // and is still returned.
  if (!identity || !manager || !manager->IsHost()) return effect;
  if (identity->Template.empty()) identity->Template = path;
  identity->Spawn(withScene);
  return effect;
}

void Blast::Run(platform::World& world) const {
  DamageStructures();
  PushAndDamage(world);
}

std::vector<platform::RaycastHit> Blast::StructurePoints() const {
  platform::Random& random = platform::Random::Current();
  std::vector<platform::RaycastHit> points(kStructurePoints);
  for (platform::RaycastHit& point : points) point.point = center + random.InsideUnitSphere() * (radius / 2);
  return points;
}

void Blast::DamageStructures() const {
  DestructionManager* destruction = DestructionManager::instance.Get().Get();
  if (!destruction) return;
  std::vector<platform::RaycastHit> points = StructurePoints();
  // Copied out before the vector is moved in the call below, since the order in which arguments
  // are evaluated is not fixed.
  const platform::RaycastHit first = points.front();
  destruction->DoDamage(first, voxelSize, radius / 2, std::move(points), false, false);
}

void Blast::PushAndDamage(platform::World& world) const {
  auto& physics = world.GetSystem<platform::PhysicsWorld>();
  // Kept as Refs and looked up again in the loop, because a hit can run handlers that destroy an
  // object still waiting its turn.
  std::vector<platform::Ref<platform::Collider>> reached;
  for (platform::Collider* collider : physics.OverlapSphere(center, kReachInRadii * radius)) reached.emplace_back(collider);
  platform::RaycastHit hit;
  hit.point = center;
  for (const auto& ref : reached) {
    platform::Collider* collider = ref.Get();
    if (!collider) continue;
    platform::GameObject& target = collider->gameObject();
    if (auto* body = target.GetComponent<platform::Rigidbody>()) body->AddExplosionForce(explosionForce, center, radius);
    const std::optional<float> force = DamageTo(target);
    if (!force) continue;
    // Not null here: DamageTo gives a force only for an object that has a Damagable.
    Damagable* damagable = target.GetComponent<Damagable>();
    const platform::Ref<NetworkPlayer> attacker = damagable->IsPlayer() ? playerAttacker : otherAttacker;
    damagable->Damage(DamageData(hit, 0, *force, nullptr, attacker, std::string(), DamageData::DamageType::Explosion));
  }
}

std::optional<float> Blast::DamageTo(const platform::GameObject& target) const {
  if (const Explosive* explosive = target.GetComponent<Explosive>()) {
    // With the rule on, a thrown charge is spared even while unexploded, but an unexploded barrel
    // that is not a Throwable goes on to the checks below and can be hurt.
    if (sparesCharges && (target.GetComponent<Throwable>() || explosive->Exploded)) return std::nullopt;
  }
  const Damagable* damagable = target.GetComponent<Damagable>();
  if (!damagable) return std::nullopt;
  if (!damageAi && target.GetComponent<AiBase>()) return std::nullopt;
  if (target.GetComponent<SiegeSupply>()) return std::nullopt;
  if (!damagable->IsPlayer()) return damage;
  const NetworkPlayer* player = target.GetComponent<NetworkPlayer>();
  // With alwaysHurts at 3 and player damage off, client 3's player takes playerDamage and client
  // 4's takes none.
  const bool own = alwaysHurts && player->OwnerClientId() == *alwaysHurts;
  if (GamemodeManager::pvpAllowed() || own) return playerDamage;
  return std::nullopt;
}
