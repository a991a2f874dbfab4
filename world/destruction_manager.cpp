/*
 * Keeps the registry of destructible structures, merges the plates of each into one mesh and
 * collider on its root, and turns damage points from peers into damage calls. Awake publishes the
 * instance, then registers the tagged roots; registration stores a record before the first
 * rebuild, which looks that record up. Later rebuilds redo just the chunks that the damage code
 * has marked. Received points are checked, queued and handed by Update to DoDamage once no
 * iteration runs. The registry, the instance and the busy flag are static but held per peer.
 */
#include "world/destruction_manager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "combat/vehicle.h"
#include "core/networking.h"
#include "platform/audio/audio_system.h"
#include "platform/base/log.h"
#include "platform/net/net_log.h"
#include "platform/object/random.h"
#include "platform/object/world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/combine_meshes.h"
#include "platform/render/lod_group.h"
#include "world/damage_call.h"
#include "world/dynamic_structure.h"
#include "world/lod_region.h"

namespace {

constexpr const char* kRootTag = "QuadTreeParent";
constexpr const char* kPlateTag = "QuadTreePlate";

std::vector<platform::Transform*> PlatesOf(const platform::GameObject& root) {
  std::vector<platform::Transform*> plates;
  for (platform::Transform* child : root.transform().Children()) {
    // A destroyed plate can remain a child for a while, so it is filtered out here; otherwise a
    // full rebuild would put it back into the mesh.
    if (child->gameObject().CompareTag(kPlateTag) && !child->gameObject().IsBeingDestroyed()) plates.push_back(child);
  }
  return plates;
}

bool Finite(platform::Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string Metres(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g m", value);
  return text;
}

bool NameHasWheel(std::string name) {
  // The cast to unsigned char matters: tolower is undefined for negative values, which a plain
  // char can hold in a non-ASCII name.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name.find("wheel") != std::string::npos;
}

}  // namespace

DestructionManager::DestructionManager() {
  RegisterServerRpc(kSendDamageToServerCall, &DestructionManager::DamageReceivedOnHost);
  RegisterClientRpc(kSendDamageToClientsCall, &DestructionManager::DamageReceivedOnClient);
}

void DestructionManager::Awake() {
  // Has to come first: ReloadAllStructures is static, reads this reference and returns without
  // registering anything when it is empty.
  instance = this;
  ReloadAllStructures();
  CreateAudioPool();
}

void DestructionManager::ReloadAllStructures() {
  DestructionManager* manager = instance.Get().Get();
  if (!manager) return;
  platform::World& world = manager->GetWorld();
  for (platform::GameObject* root : world.FindGameObjectsWithTag(kRootTag)) {
    // Roots with a DynamicStructure register themselves as they wake; taking them here too would
    // register them twice and log an error.
    if (!root->GetComponent<DynamicStructure>()) manager->InitStructure(root);
  }
  // After registration: the regions collect the renderers registration puts on the roots.
  LodRegion::BakeLods();
}

void DestructionManager::CreateAudioPool() {
  platform::World& world = GetWorld();
  // Made now, not by the first play: a play from a received call would add a system while the
  // world walks its systems.
  world.GetSystem<platform::AudioSystem>();
  platform::GameObject& holder = world.CreateGameObject("Audio Sources");
  for (std::int32_t i = 0; i < AudioSourcePoolSize; ++i) {
    platform::GameObject& child = world.CreateGameObject("AudioSource", &holder.transform());
    auto& source = child.AddComponent<platform::AudioSource>();
    source.maxDistance = 10;
    source.spatialBlend = 1;
    audioSourcePool.emplace_back(source);
  }
}

void DestructionManager::InitStructure(platform::GameObject* structure) {
  if (!structure) return;
  platform::MeshRenderer* renderer = structure->GetComponentInChildren<platform::MeshRenderer>();
  if (!renderer) return;
  if (IsStructureInitialized(structure)) {
    platform::Log::Error("Structure is already initialized", structure->Name());
    return;
  }
  // The material is read from the first renderer found before OptimizeStructure destroys the
  // plates' renderers.
  structures->emplace(structure->InstanceId(), structureData(*structure, renderer->SharedMaterial()));
  OptimizeStructure(*structure, true);
}

bool DestructionManager::IsStructureInitialized(const platform::GameObject* structure) {
  return structure && structures->count(structure->InstanceId()) != 0;
}

structureData* DestructionManager::FindStructure(const platform::GameObject& root) {
  // A pointer into an unordered_map stays valid when other entries are added, until its own entry
  // is erased.
  auto found = structures->find(root.InstanceId());
  return found == structures->end() ? nullptr : &found->second;
}

void DestructionManager::OptimizeStructure(platform::GameObject& g, bool FirstTime) {
  structureData* record = FindStructure(g);
  if (!record || !record->meshFilter || !record->meshRenderer || !record->meshCollider) {
    platform::Log::Warning("Cannot rebuild a structure that is not registered", g.Name());
    return;
  }
  platform::World& world = g.GetWorld();
  if (FirstTime) {
    // The combined mesh and collider replace those of the plates. Left in place, the old ones
    // would draw and collide a second time and fill holes cut later. The root is skipped because
    // its components are the combined ones.
    for (platform::MeshRenderer* renderer : g.GetComponentsInChildren<platform::MeshRenderer>()) {
      platform::GameObject& owner = renderer->gameObject();
      if (&owner == &g) continue;
      world.Destroy(*renderer);
      if (auto* filter = owner.GetComponent<platform::MeshFilter>()) world.Destroy(*filter);
      if (auto* collider = owner.GetComponent<platform::Collider>()) world.Destroy(*collider);
    }
  }
  if (DeepDebug) platform::Log::Info("Optimizing " + g.Name());
  StructureChunks& chunks = *record->chunks;
  // Marks are enough only for a later rebuild whose chunk layout still holds. In that case the
  // children are not walked at all, and the plate list stays empty on purpose.
  const bool marked = !FirstTime && chunks.HasMarks() && !chunks.NeedsRecut();
  const std::vector<platform::Transform*> plates = marked ? std::vector<platform::Transform*>() : PlatesOf(g);
  if (!marked && plates.empty()) {
    world.Destroy(g);
    return;
  }
  record->meshRenderer->SetSharedMaterial(record->mat);
  platform::Mesh& mesh = record->meshFilter->mesh();
  platform::MeshCollider& collider = *record->meshCollider;
  const std::string error = marked ? chunks.RebuildMarked(cubeMesh, mesh, collider)
                                   : chunks.RebuildAll(plates, cubeMesh, mesh, collider);
  if (!error.empty()) platform::Log::Warning(error, g.Name());
  // The marked path skips the empty-list check above, so a structure that has just lost its last
  // plate is caught here.
  if (chunks.Empty()) {
    world.Destroy(g);
    return;
  }

  DynamicStructure* dynamic = record->dynamicStructure.Get();
  if (UseLods && (!dynamic || !dynamic->IgnoreLod)) {
    platform::LODGroup* group = g.GetComponent<platform::LODGroup>();
    if (!group) group = &g.AddComponent<platform::LODGroup>();
    group->SetLODs({platform::LOD{Structurelod, {record->meshRenderer}}});
    group->RecalculateBounds();
  }
  // The wheel case comes first, so a wheel under a moving vehicle loses its collider instead of
  // getting a convex one. A kinematic body keeps the exact triangles.
  if (NameHasWheel(g.Name()) && g.GetComponentInParent<Vehicle>()) {
    collider.SetEnabled(false);
  } else if (platform::Rigidbody* body = g.GetComponentInParent<platform::Rigidbody>(); body && !body->isKinematic) {
    collider.convex = true;
  }
  if (dynamic) dynamic->OnMeshChange();
}

void DestructionManager::MarkPlateChanged(const platform::GameObject& root, platform::Transform& plate) {
  // Plates are the root's direct children; a plate of a structure nested in this one is not its.
  if (plate.Parent() != &root.transform()) return;
  if (structureData* record = FindStructure(root)) record->chunks->Mark(plate);
}

platform::Transform* DestructionManager::FindStructureRoot(const platform::GameObject& childObject) {
  platform::Transform* root = nullptr;
  for (platform::Transform* t = childObject.transform().Parent(); t; t = t->Parent()) {
    // The search does not stop at the first match: each later one is further out and overwrites
    // it, so the outermost wins.
    if (t->gameObject().CompareTag(kRootTag)) root = t;
  }
  return root;
}

float DestructionManager::GetVoxelSize(platform::Vector3 lossyScale) { return std::min(lossyScale.y, lossyScale.z); }

bool DestructionManager::VoxelSizeAllowed(platform::Vector3 lossyScale, float voxelScale) {
  // The comparison is strict: a plate of size 0.4 with a voxel of 0.4 may not be split further.
  return voxelScale < GetVoxelSize(lossyScale);
}

void DestructionManager::PlayClipPooled(const std::string& audioClip, platform::Vector3 position, float volume,
                                        float minPitch, float MaxPitch, float minDistance, float maxDistance) {
  if (audioClip.empty() || audioSourcePool.empty()) return;
  // The front source moves to the back even when it has been destroyed, so a dead one costs a
  // single play and cannot block the pool.
  platform::Ref<platform::AudioSource> next = audioSourcePool.front();
  audioSourcePool.erase(audioSourcePool.begin());
  audioSourcePool.push_back(next);
  platform::AudioSource* source = next.Get();
  if (!source) return;
  source->transform().SetPosition(position);
  source->minDistance = minDistance;
  source->maxDistance = maxDistance;
  source->pitch = platform::Random::Current().Range(minPitch, MaxPitch);
  source->PlayOneShot(audioClip, volume);
}

void DestructionManager::SendDamageToServer_ServerRpc(const NetRayHit& hit) {
  SendServerRpc(kSendDamageToServerCall, hit);
}

void DestructionManager::SendDamageToClients_ClientRpc(const NetRayHit& hit) {
  SendClientRpc(kSendDamageToClientsCall, platform::RpcTargets::All(), hit);
}

void DestructionManager::DamageReceivedOnHost(NetRayHit hit, platform::ServerRpcParams params) {
  // A refused point is neither applied nor sent on.
  QueueReceivedPoint(hit, "client " + std::to_string(params.SenderClientId));
}

void DestructionManager::DamageReceivedOnClient(NetRayHit hit) {
  // A call to all clients also runs on the host, which applied the point already.
  if (IsHost()) return;
  QueueReceivedPoint(hit, "the host");
}

std::string DestructionManager::ReceivedPointFault(const NetRayHit& hit) {
  // Must precede the range checks: NaN compares false with everything and would pass them all.
  if (!Finite(hit.point) || !std::isfinite(hit.damageRadius) || !std::isfinite(hit.voxelSize)) return "a value that is not a finite number";
  if (hit.voxelSize < kMinReceivedVoxelSize) return "a voxel size below " + Metres(kMinReceivedVoxelSize);
  if (hit.damageRadius < 0) return "a negative radius";
  if (hit.damageRadius > kMaxReceivedRadius) return "a radius above " + Metres(kMaxReceivedRadius);
  // At the finest voxel of 0.02 this allows a radius of 1 m; the full 10 m needs a voxel of at
  // least 0.2.
  if (hit.damageRadius > kMaxReceivedRadiusInVoxels * hit.voxelSize) return "a radius above 50 voxel sizes";
  return {};
}

bool DestructionManager::QueueReceivedPoint(const NetRayHit& hit, const std::string& sender) {
  std::string fault = ReceivedPointFault(hit);
  if (fault.empty() && netHitsQueue.size() >= kMaxQueuedPoints) fault = "the queue already holds 1024 points";
  if (!fault.empty()) {
    platform::NetLog(platform::LogLevel::Warning, "destruction.refused." + sender + "." + fault,
                     "Refused a structure damage point from " + sender + ": " + fault);
    return false;
  }
  netHitsQueue.push_back(hit);
  return true;
}

void DestructionManager::Update() {
  // While this peer's iteration runs a damage call would be dropped: the points wait for it.
  if (netHitsQueue.empty() || DestructionThreadBusy.Get()) return;
  // A copy, not a reference, because the queue is erased before the values are passed to DoDamage.
  const NetRayHit first = netHitsQueue.front();
  const auto sameCall = [&first](const NetRayHit& p) {
    return p.voxelSize == first.voxelSize && p.damageRadius == first.damageRadius && p.onlyflamable == first.onlyflamable;
  };
  // Only the leading run is taken, which keeps the order of arrival: kinds A A B A become three
  // calls, of two, one and one points. Exact float comparison is fine, since a mismatch merely
  // starts another call.
  const auto runEnd = std::find_if_not(netHitsQueue.begin(), netHitsQueue.end(), sameCall);
  std::vector<platform::RaycastHit> hits;
  for (auto it = netHitsQueue.begin(); it != runEnd; ++it) {
    platform::RaycastHit hit;
    hit.point = it->point;
    hits.push_back(hit);
  }
  netHitsQueue.erase(netHitsQueue.begin(), runEnd);
  std::optional<std::vector<platform::RaycastHit>> infos;
  // A single point travels as the first argument alone; the list is filled from two points up.
  if (hits.size() >= 2) infos = hits;
  DoDamage(hits.front(), first.voxelSize, first.damageRadius, std::move(infos), first.onlyflamable, true);
}
