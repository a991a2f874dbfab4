/*
 * Create is the way in: it copies the template and calls Ignite, which registers the fire in the
 * list shared by the host's fires and starts two routines. The life routine ticks at random
 * intervals, and each tick claims flammable structures in reach, may damage them and may call
 * Create again to spread; a tick that claims nothing puts the fire out. The burn routine
 * separately hurts burnable targets at a fixed pace. Update counts the life down between ticks,
 * and a claim refills it. Proximity checks read the shared list, so a fire must be in it while it
 * burns and leave it when it ends.
 */
#include "combat/fire.h"

#include <algorithm>
#include <string>

#include "combat/blast.h"
#include "combat/damagable.h"
#include "core/networking.h"
#include "modes/gamemode_manager.h"
#include "platform/base/log.h"
#include "platform/fx/particle_system.h"
#include "platform/object/game_object.h"
#include "platform/object/random.h"
#include "platform/object/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/mesh_renderer.h"
#include "platform/time/clock.h"
#include "world/destruction_manager.h"

namespace {

// Set once the bound has refused a fire, until the count falls again.
platform::PeerLocal<bool> boundWarned{false};

// May be null in a world without a destruction manager, so callers test it before reading a
// setting.
const DestructionManager* Tuning() { return DestructionManager::instance.Get().Get(); }

// Each link may be missing: an object without the tag, a structure record or a material simply
// does not count as flammable.
bool IsFlammableStructure(const platform::GameObject& root) {
  if (!root.CompareTag("QuadTreeParent")) return false;
  const structureData* structure = DestructionManager::FindStructure(root);
  if (!structure) return false;
  const StructureMaterial* material = structure->GetStructureMaterial();
  return material && material->IsFlamable;
}

}  // namespace

// A world without a gamemode manager has fire switched on.
bool Fire::FireEnabled() {
  const GamemodeManager* modes = GamemodeManager::instance.Get().Get();
  return !modes || modes->FireEnabled;
}

platform::GameObject* Fire::Create(platform::World& world, platform::Vector3 at) {
  if (!FireEnabled() || !Networking::isHost()) return nullptr;
  // With 128 fires registered the next one is refused. The warning is logged once per spell at the
  // bound, since spreading fires may ask again at each tick.
  if (fireBalls.Get().size() >= kMostFires) {
    if (!boundWarned.Get()) {
      platform::Log::Warning("A fire is not made: " + std::to_string(kMostFires) + " fires already burn");
      boundWarned = true;
    }
    return nullptr;
  }
  // A fire belongs to its level: it goes out when the level is left.
  platform::GameObject* made = Blast::CreateEffect(world, kTemplate, at, true);
  // Only this call sets burning_ and starts the routines, so a fire copy that did not come from
  // Create stays inert.
  if (Fire* fire = made ? made->GetComponent<Fire>() : nullptr) fire->Ignite();
  return made;
}

void Fire::DestroyAll() {
  // Works on a copy, because DestroyFire erases from fireBalls and would invalidate a loop over
  // the list itself.
  const std::vector<platform::Ref<platform::Transform>> fires = fireBalls.Get();
  for (const platform::Ref<platform::Transform>& ref : fires) {
    if (const platform::Transform* t = ref.Get()) {
      if (Fire* fire = t->gameObject().GetComponent<Fire>()) fire->DestroyFire();
    }
  }
}

bool Fire::HasFireNearby(const platform::Transform* point) { return point && HasFireNearby(point->Position()); }

bool Fire::HasFireNearby(platform::Vector3 point) {
  for (const platform::Ref<platform::Transform>& fire : fireBalls.Get()) {
    if (const platform::Transform* t = fire.Get(); t && platform::Distance(t->Position(), point) < kNear) return true;
  }
  return false;
}

void Fire::Ignite() {
  fireBalls.Get().emplace_back(&transform());
  burning_ = true;
  ResetLifeTime();
  StartCoroutine(LifeRoutine());
  StartCoroutine(BurnRoutine());
}

// Replaces the time left with a fresh draw instead of adding to it, so repeated claims cannot pile
// up a long life.
void Fire::ResetLifeTime() {
  const DestructionManager* tuning = Tuning();
  LifeTimeLeft = tuning ? platform::Random::Current().Range(tuning->FireLifeTimeMin, tuning->FireLifeTimeMax) : 0;
}

void Fire::Update() {
  if (!burning_) return;
  // Time runs out here even when no tick has come: with a life of 3 s and a first tick at 5 s, the
  // fire goes out at about 3 s.
  if (LifeTimeLeft >= 0) {
    LifeTimeLeft -= platform::Time::DeltaTime();
  } else {
    DestroyFire();
  }
}

// Unregisters first, so the fire stops blocking claims and frees its place under the bound at
// once, without waiting for the object to go.
void Fire::DestroyFire() {
  Unregister();
  burning_ = false;
  for (platform::ParticleSystem* effect : gameObject().GetComponentsInChildren<platform::ParticleSystem>(true)) {
    effect->Stop();
  }
  GetWorld().Destroy(gameObject());
}

// Covers a fire removed without DestroyFire, as when its scene is unloaded; after DestroyFire the
// erase just finds nothing.
void Fire::OnDestroy() { Unregister(); }

void Fire::Unregister() {
  auto& fires = fireBalls.Get();
  std::erase_if(fires, [this](const platform::Ref<platform::Transform>& t) { return t.Get() == &transform(); });
  if (fires.size() < kMostFires) boundWarned = false;
}

// The sphere's centre is raised by half its radius, so the reach runs from 0.625 m below the fire
// to 1.875 m above it.
platform::Vector3 Fire::ReachCentre() const { return transform().Position() + platform::Vector3(0, kCentreHeight, 0); }

platform::Routine Fire::LifeRoutine() {
  for (;;) {
    const DestructionManager* tuning = Tuning();
    // The settings are read anew for each wait, so a change to them takes effect from the next
    // tick.
    const float wait = tuning ? platform::Random::Current().Range(tuning->FireTickMin, tuning->FireTickMax) : 0;
    co_await platform::WaitSeconds(wait);
    if (!Tick()) {
      DestroyFire();
      co_return;
    }
  }
}

bool Fire::Tick() {
  std::vector<platform::GameObject*> touched;
  for (platform::Collider* collider : GetWorld().GetSystem<platform::PhysicsWorld>().OverlapSphere(ReachCentre(), kReach)) {
    touched.push_back(&collider->gameObject());
  }
  if (touched.empty()) return false;
  // Claims come before damage and spread: they decide whether the fire lives on and which
  // structures it may spread to.
  const std::vector<platform::Ref<platform::GameObject>> claimed = ClaimStructures(touched);
  if (claimed.empty()) return false;
  DamageStructures();
  Spread(claimed);
  return true;
}

std::vector<platform::Ref<platform::GameObject>> Fire::ClaimStructures(const std::vector<platform::GameObject*>& touched) {
  std::vector<platform::Ref<platform::GameObject>> claimed;
  for (platform::GameObject* root : touched) {
    if (!IsFlammableStructure(*root)) continue;
    if (std::ranges::any_of(claimed, [root](const auto& c) { return c.Get() == root; })) continue;
    // This fire is in the registry too, so one standing at a structure's root cannot claim that
    // structure and needs another to stay alive.
    if (HasFireNearby(&root->transform())) continue;
    claimed.emplace_back(root);
    ResetLifeTime();
  }
  return claimed;
}

void Fire::DamageStructures() {
  DestructionManager* destruction = DestructionManager::instance.Get().Get();
  // A draw of 0 lets the damage through, so on average one tick in FireDamageRarity does harm.
  if (!destruction || platform::Random::Current().Range(0, destruction->FireDamageRarity) != 0) return;
  platform::RaycastHit hit;
  hit.point = ReachCentre();
  destruction->DoDamage(hit, kDamageVoxelSize, kReach, std::nullopt, true, false);
}

void Fire::Spread(const std::vector<platform::Ref<platform::GameObject>>& claimed) {
  const DestructionManager* tuning = Tuning();
  if (!tuning) return;
  for (const platform::Ref<platform::GameObject>& ref : claimed) {
    const platform::GameObject* root = ref.Get();
    // The claims are held as references because the damage dealt just before may have destroyed a
    // root.
    if (!root || platform::Distance(root->transform().Position(), transform().Position()) < kNear) continue;
    const structureData* structure = DestructionManager::FindStructure(*root);
    const platform::MeshRenderer* mesh = structure ? structure->meshRenderer.Get() : nullptr;
    // Asked again after the claim, since a fire made earlier in this loop is already registered
    // and may stand near this root.
    if (!mesh || HasFireNearby(&root->transform())) continue;
    // A structure rooted away from its centre would otherwise take a new fire at that centre each time.
    const platform::Vector3 centre = mesh->WorldBounds().center;
    if (HasFireNearby(centre)) continue;
    if (platform::Random::Current().Range(0, tuning->FireSpreadRarity) != 0) continue;
    if (!FireEnabled() || !IsHost()) continue;
    Create(GetWorld(), centre);
  }
}

platform::Routine Fire::BurnRoutine() {
  for (;;) {
    co_await platform::WaitSeconds(kBurnInterval);
    Burn();
  }
}

void Fire::Burn() {
  // Only what takes fire damage is tested against the reach, never the large mesh of the structure burning.
  const platform::ColliderFilter burnable = [](const platform::Collider& collider) {
    const Damagable* target = collider.gameObject().GetComponent<Damagable>();
    return target && target->DamagedByFire;
  };
  // Targets are gathered before any is hurt, and one destroyed by an earlier hit is then skipped
  // through its empty reference.
  std::vector<platform::Ref<Damagable>> burnt;
  auto& physics = GetWorld().GetSystem<platform::PhysicsWorld>();
  for (platform::Collider* collider :
       physics.OverlapSphere(ReachCentre(), kReach, platform::Layers::kAll, platform::QueryTriggers::Include, burnable)) {
    burnt.emplace_back(collider->gameObject().GetComponent<Damagable>());
  }
  for (const platform::Ref<Damagable>& target : burnt) {
    if (Damagable* t = target.Get()) t->NetDamage(0, kBurnDamage, std::string(), static_cast<std::int32_t>(DamageData::DamageType::Fire));
  }
}
