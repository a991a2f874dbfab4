// DestructionManager's area damage: the damage call, the stepwise plate iteration, debris and
// break sounds.
#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_set>

#include "combat/damagable.h"
#include "core/networking.h"
#include "core/settings_manager.h"
#include "modes/ai_wall.h"
#include "platform/base/log.h"
#include "platform/fx/particle_system.h"
#include "platform/object/content.h"
#include "platform/object/world.h"
#include "platform/physics/physics_world.h"
#include "world/damage_call.h"
#include "world/destruction_manager.h"
#include "world/effect_pool.h"
#include "world/plate_split.h"

namespace {

constexpr const char* kRootTag = "QuadTreeParent";
constexpr const char* kPlateTag = "QuadTreePlate";

template <class T>
void AppendOnce(std::vector<T>& list, const T& item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

// A NaN must not get as far as PlateSphereOverlap: its distance test skips a plate on >=, which is
// false for NaN, so the plate would count as in reach.
bool AllFinite(const std::vector<platform::Vector3>& points) {
  return std::all_of(points.begin(), points.end(), [](const platform::Vector3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
  });
}

// The busy flag, held for as long as the plate iteration's routine lives: set when the routine
// starts, cleared at its end or when it is stopped with its object, however the iteration ends.
class BusyHold {
 public:
  explicit BusyHold(bool& flag) : flag_(flag) { flag_ = true; }
  ~BusyHold() { flag_ = false; }
  // A copy would clear the flag when it died, while the routine was still running.
  BusyHold(const BusyHold&) = delete;
  BusyHold& operator=(const BusyHold&) = delete;

 private:
  bool& flag_;
};

// A pooled effect may still have the pose and scale of its last use, so both are set anew. The
// scale is ten times the voxel size: 0.25 gives 2.5. A null material leaves the current one in
// place.
void PlaceDebris(platform::GameObject& debris, platform::Vector3 at, float voxelSize, const platform::MaterialPtr& mat) {
  debris.transform().SetPositionAndRotation(at, platform::Identity());
  debris.transform().SetLocalScale(platform::Vector3(10 * voxelSize));
  if (auto* particles = debris.GetComponent<platform::ParticleSystem>()) {
    if (mat) particles->material = mat->name;
    particles->Play();
  }
}

}  // namespace

// Checks and announces the hit, damages objects at once, then leaves the plates to IteratePlates,
// which works over several physics steps. A call made while that routine holds the busy flag is
// dropped, not queued.
void DestructionManager::DoDamage(const platform::RaycastHit& info, float voxelSize, float damageRadius,
                                  std::optional<std::vector<platform::RaycastHit>> infos, bool onlyflamable,
                                  bool NetHit) {
  if (DestructionThreadBusy.Get()) return;
  // Its routines could not run: the hit would hold the busy flag for good.
  if (!gameObject().ActiveInHierarchy()) {
    platform::Log::Limited(platform::LogLevel::Warning, "inactive-destruction-manager",
                           "Dropped structure damage: the destruction manager's object is inactive");
    return;
  }
  // Subdivision stops only at a positive voxel size.
  if (!(voxelSize > 0) || !std::isfinite(voxelSize)) {
    platform::Log::Limited(platform::LogLevel::Warning, "voxel-size",
                           "Refused structure damage with a voxel size that is not a positive number");
    return;
  }
  auto call = std::make_shared<DamageCall>();
  // When infos is present it replaces info as the source of points. An empty list therefore gives
  // no points: nothing is sent, no plate is found and the call ends at the BiggestPiece test.
  call->infos = std::move(infos);
  call->info = info;
  // Tested before SendPoints, so that a refused hit isn't passed on to other peers. The negated
  // comparison also catches NaN, for which >= is false.
  if (!(damageRadius >= 0) || !std::isfinite(damageRadius) || !AllFinite(call->Points())) {
    platform::Log::Limited(platform::LogLevel::Warning, "damage-bounds",
                           "Refused structure damage with a radius or point that is not a finite number");
    return;
  }
  call->voxelSize = voxelSize;
  call->damageRadius = damageRadius;
  call->onlyflamable = onlyflamable;
  if (DeepDebug) platform::Log::Info("DoingDamage");
  SendPoints(*call, NetHit);
  DamageDamagables(*call);
  call->plates = PlatesInReach(*call);
  for (const auto& plate : call->plates) {
    call->BiggestPiece = std::max(call->BiggestPiece, GetVoxelSize(plate->transform().LossyScale()));
  }
  if (call->BiggestPiece == 0) return;
  if (DeepDebug) platform::Log::Info("StartingPlatIteration");
  StartCoroutine(IteratePlates(call));
}

// Sends one remote call per point, each with the same voxel size, radius and fire flag. The host
// tells its clients about local and received hits alike; a client tells the server only about its
// own.
void DestructionManager::SendPoints(const DamageCall& call, bool NetHit) {
  // A manager that is not a network object has nobody to tell.
  if (Networking::RunningSingleplayer.Get() || !IsSpawned()) return;
  const bool host = Networking::isHost();
  if (!host && NetHit) return;
  for (platform::Vector3 point : call.Points()) {
    const NetRayHit hit(point, call.voxelSize, call.damageRadius, call.onlyflamable);
    if (host) {
      SendDamageToClients_ClientRpc(hit);
    } else {
      SendDamageToServer_ServerRpc(hit);
    }
  }
}

// Gathers the colliders of all points first, so that one lying in two overlapping spheres is
// damaged once.
void DestructionManager::DamageDamagables(const DamageCall& call) {
  auto& physics = GetWorld().GetSystem<platform::PhysicsWorld>();
  std::vector<platform::Ref<platform::Collider>> colliders;
  for (platform::Vector3 point : call.Points()) {
    for (platform::Collider* collider : physics.OverlapSphere(point, call.damageRadius)) AppendOnce(colliders, {collider});
  }
  for (const auto& ref : colliders) {
    platform::Collider* collider = ref.Get();
    // Damage to an earlier target may have destroyed this collider, so the reference is read again
    // here.
    if (!collider) continue;
    Damagable* target = collider->GetComponentInParent<Damagable>();
    if (!target || target->IgnoreDestructionDamage || target->OnlyDirectDamage) continue;
    if (call.onlyflamable && !target->DamagedByFire) continue;
    target->Damage(DamageData(call.info, call.damageRadius, 1, ref, nullptr, std::string(),
                              DamageData::DamageType::Default));
  }
}

// Finds plates through their parent's collider: the sphere picks objects, then their direct
// children are tested one by one. The result can name a plate twice, which PlatesInReach sorts
// out.
std::vector<platform::Ref<platform::GameObject>> DestructionManager::PlateSphereOverlap(platform::Vector3 point,
                                                                                        float radius,
                                                                                        bool onlyFlamable) {
  std::vector<platform::Ref<platform::GameObject>> plates;
  auto& physics = GetWorld().GetSystem<platform::PhysicsWorld>();
  for (platform::Collider* collider : physics.OverlapSphere(point, radius)) {
    platform::GameObject& object = collider->gameObject();
    // The fire filter applies to tagged roots only, and a root without a record counts as not
    // flammable.
    if (object.CompareTag(kRootTag) && onlyFlamable) {
      const structureData* record = FindStructure(object);
      if (!record || !record->Flamable()) continue;
    }
    for (platform::Transform* child : object.transform().Children()) {
      platform::GameObject& plate = child->gameObject();
      if (!plate.CompareTag(kPlateTag) || plate.IsBeingDestroyed()) continue;
      // The distance is measured to the plate's position, so its size is added to the radius: size
      // 1 and radius 0.5 keep plates nearer than 1.5 and leave out one at exactly 1.5.
      if (platform::Distance(child->Position(), point) >= GetVoxelSize(child->LossyScale()) + radius) continue;
      // A structure nobody registered has no combined mesh to rebuild: its plates are left alone.
      platform::Transform* root = FindStructureRoot(plate);
      if (!root || !IsStructureInitialized(&root->gameObject())) {
        platform::Log::Limited(platform::LogLevel::Warning, "unregistered-structure",
                               "Skipped plates of a structure that is not registered", 5.0);
        continue;
      }
      plates.emplace_back(plate);
    }
  }
  return plates;
}

std::vector<platform::Ref<platform::GameObject>> DestructionManager::PlatesInReach(const DamageCall& call) {
  // A set beside the list keeps this linear in the plates found: a blast reaches hundreds.
  std::vector<platform::Ref<platform::GameObject>> plates;
  std::unordered_set<std::uint64_t> seen;
  for (platform::Vector3 point : call.Points()) {
    for (const auto& plate : PlateSphereOverlap(point, call.damageRadius, call.onlyflamable)) {
      if (seen.insert(plate->InstanceId()).second) plates.push_back(plate);
    }
  }
  return plates;
}

// Each pass handles the plates in reach, waits a physics step and searches again, which picks up
// quarters made by the pass before. Touched structures are optimized once each, after the last
// pass, not after every split.
platform::Routine DestructionManager::IteratePlates(std::shared_ptr<DamageCall> call) {
  // Optional, so that the flag can be released before the routine ends; built in place because
  // BusyHold cannot be copied.
  std::optional<BusyHold> busy(std::in_place, DestructionThreadBusy.Get());
  std::vector<platform::Ref<platform::Transform>> touched;
  bool skip = false;
  bool bounded = false;
  co_await platform::NextPhysicsStep();
  for (int i = 0;; ++i) {
    // Caps the passes by the largest plate: BiggestPiece 2 and voxelSize 0.5 give 2 / 0.5 + 1 = 5,
    // so i runs from 0 to 4 and the loop stops at 5.
    if (!(call->BiggestPiece / call->voxelSize + 1 > static_cast<float>(i))) {
      bounded = true;
      break;
    }
    if (DeepDebug) platform::Log::Info("PlateIteration: " + std::to_string(i));
    for (const auto& entry : call->plates) {
      platform::GameObject* plate = entry.Get();
      if (!plate || plate->IsBeingDestroyed()) continue;
      if (platform::Ref<platform::GameObject> root = IterateQuadPlate(*plate, *call)) {
        AppendOnce(touched, platform::Ref<platform::Transform>(root->transform()));
      }
      // Stays true only when a whole pass handled no plate, which ends the loop. It starts as
      // false, so an empty first pass is still followed by a second search.
      skip = false;
    }
    if (skip) {
      if (DeepDebug) {
        platform::Log::Info("Plate Iteration skipped");
        platform::Log::Info("Optimization list length - " + std::to_string(touched.size()));
      }
      break;
    }
    skip = true;
    co_await platform::NextPhysicsStep();
    call->plates = PlatesInReach(*call);
  }
  if (bounded && DeepDebug) {
    platform::Log::Info("Plate Iteration ended without skipping");
    platform::Log::Info("Optimization list length - " + std::to_string(touched.size()));
  }
  // Where the structures stood before their meshes are made again: the AI walls there look again.
  std::optional<platform::Bounds> changed;
  for (const auto& root : touched) {
    const structureData* structure = root ? FindStructure(root->gameObject()) : nullptr;
    if (!structure || !structure->meshRenderer) continue;
    const platform::Bounds was = structure->meshRenderer->WorldBounds();
    if (changed) {
      changed->Encapsulate(was);
    } else {
      changed = was;
    }
  }
  for (const auto& root : touched) {
    if (!root) continue;
    if (DeepDebug && !bounded) platform::Log::Info("Starting optimizing " + root->gameObject().Name());
    OptimizeStructure(root->gameObject(), false);
  }
  if (call->damageRadius > 0.1f) PlayDestructionSound(touched, call->info.point);
  // Released before the wall update, so that a DoDamage call made from there would not be dropped
  // as busy.
  busy.reset();
  if (changed) AiWall::UpdateWallsAtPoints(*changed);
  if (bounded && DeepDebug) platform::Log::Info("Plate Iteration end");
}

// Replaces one plate by four quarters or by debris, and destroys it either way. The root is
// returned so that IteratePlates can optimize it later; a plate without one yields null and is not
// collected.
platform::Ref<platform::GameObject> DestructionManager::IterateQuadPlate(platform::GameObject& plate, DamageCall& call) {
  platform::Transform* root = FindStructureRoot(plate);
  if (root) MarkPlateChanged(root->gameObject(), plate.transform());
  if (VoxelSizeAllowed(plate.transform().LossyScale(), call.voxelSize)) {
    SplitPlate(plate, root);
  } else {
    SpawnDebris(plate, root, call);
  }
  plate.GetWorld().Destroy(plate);
  return root ? platform::Ref<platform::GameObject>(root->gameObject()) : nullptr;
}

// The quarters become siblings of the plate and take over its rotation. Parent and tag both
// matter: PlateSphereOverlap looks only at tagged direct children, so the next pass would
// otherwise miss them.
void DestructionManager::SplitPlate(platform::GameObject& plate, platform::Transform* root) {
  platform::Transform& t = plate.transform();
  const platform::Vector3 scale = PlateSplit::QuarterScale(t.LocalScale());
  const auto offsets = PlateSplit::QuarterOffsets(t.Forward(), t.Up(), scale.z);
  const platform::Vector3 position = t.Position();
  const platform::Quaternion rotation = t.Rotation();
  for (int q = 0; q < 4; ++q) {
    platform::GameObject& quarter = plate.GetWorld().CreateGameObject("plate" + std::to_string(q), t.Parent());
    quarter.SetTag(kPlateTag);
    quarter.transform().SetPositionAndRotation(position + offsets[static_cast<std::size_t>(q)], rotation);
    quarter.transform().SetLocalScale(scale);
    if (root) MarkPlateChanged(root->gameObject(), quarter.transform());
  }
}

void DestructionManager::SpawnDebris(platform::GameObject& plate, platform::Transform* root, DamageCall& call) {
  const structureData* record = root ? FindStructure(root->gameObject()) : nullptr;
  const platform::MaterialPtr mat = record ? record->mat : nullptr;
  const platform::Vector3 at = plate.transform().Position();
  switch (SettingsManager::DebrisQuality.Get()) {
    case 1: {
      // One effect per damage call, over all its passes. The flag is set before the pool is asked,
      // so a missing effect is not looked for again at the next plate.
      if (call.DebrisInstantiated) return;
      call.DebrisInstantiated = true;
      EffectPool* pool = EffectPool::instance.Get().Get();
      if (platform::ParticleSystem* effect = pool ? pool->getEffect("Debris") : nullptr) {
        PlaceDebris(effect->gameObject(), at, call.voxelSize, mat);
      }
      return;
    }
    case 2: {
      // Debris for every second plate of the call: the counter goes to 1 and returns, then to 2
      // and spawns, so five plates give two pieces.
      if (++call.debrisId % 2 != 0) return;
      if (platform::GameObject* debris = platform::Content::Instantiate("DebrisHQ")) {
        PlaceDebris(*debris, at, call.voxelSize, mat);
      }
      return;
    }
    default:
      return;
  }
}

// Plays each distinct clip once at the hit point, however many structures drew it. The draw is
// made per structure, so two of the same material can still give two sounds.
void DestructionManager::PlayDestructionSound(const std::vector<platform::Ref<platform::Transform>>& strs,
                                              platform::Vector3 point) {
  std::vector<std::string> played;
  for (const auto& root : strs) {
    if (!root) continue;
    const structureData* record = FindStructure(root->gameObject());
    const StructureMaterial* row = record ? record->GetStructureMaterial() : nullptr;
    if (!row) continue;
    const std::optional<std::string> clip = row->GetRandomSound();
    if (!clip) return;
    if (std::find(played.begin(), played.end(), *clip) != played.end()) continue;
    PlayClipPooled(*clip, point, 0.4f, 0.6f, 1.4f, 2, 10);
    played.push_back(*clip);
  }
}
