// The scene's owner of destructible structures: the registry of structure roots and their combined
// meshes, area damage with plate subdivision spread over physics steps, the replication of damage
// points between peers, and the pooled sound sources every subsystem plays one-shots through.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/net/network_behaviour.h"
#include "platform/object/game_object.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/physics/raycast_hit.h"
#include "platform/render/mesh.h"
#include "world/net_ray_hit.h"
#include "world/structure_data.h"
#include "world/structure_material.h"

struct DamageCall;

class DestructionManager : public platform::NetworkBehaviour {
 public:
  static constexpr std::uint32_t kSendDamageToServerCall = 1274915392u;
  static constexpr std::uint32_t kSendDamageToClientsCall = 343255276u;
  // Bounds on a damage point received from a peer: the finest voxel size any weapon uses, and a
  // radius of at most twice a rocket's blast in metres and in voxels. Outside them one point would
  // make every peer split plates by the million.
  static constexpr float kMinReceivedVoxelSize = 0.02f;
  static constexpr float kMaxReceivedRadius = 10.0f;
  static constexpr float kMaxReceivedRadiusInVoxels = 50.0f;
  // Received points waiting for the worker; more are refused.
  static constexpr std::size_t kMaxQueuedPoints = 1024;

  static inline platform::PeerLocal<platform::Ref<DestructionManager>> instance;
  // Set while a plate iteration runs; every damage call meanwhile is dropped. The iteration goes on
  // while the manager is only disabled, as routines do; it stops with the manager's object.
  static inline platform::PeerLocal<bool> DestructionThreadBusy{false};
  // Registered structures by the instance id of their root. Entries of destroyed roots stay.
  static inline platform::PeerLocal<std::unordered_map<std::uint64_t, structureData>> structures;

  platform::MeshPtr cubeMesh;
  bool DeepDebug = false;
  std::vector<StructureMaterial> materials;
  std::int32_t AudioSourcePoolSize = 10;
  std::vector<platform::Ref<platform::AudioSource>> audioSourcePool;
  float Structurelod = 0.1f;
  bool UseLods = true;
  // Fire: a life drawn between the two bounds (seconds), a wait between ticks drawn likewise, and
  // one chance in the rarity that a tick damages structures, or spreads to one of them.
  float FireLifeTimeMin = 10;
  float FireLifeTimeMax = 20;
  float FireTickMin = 5;
  float FireTickMax = 10;
  std::int32_t FireDamageRarity = 10;
  std::int32_t FireSpreadRarity = 3;
  std::vector<NetRayHit> netHitsQueue;

  DestructionManager();

  static void ReloadAllStructures();
  void InitStructure(platform::GameObject* structure);
  static bool IsStructureInitialized(const platform::GameObject* structure);
  // The registry's record of a root, or none.
  static structureData* FindStructure(const platform::GameObject& root);
  // Rebuilds the combined mesh and collider: only the chunks marked since the last rebuild when
  // there are marks and it is not the first time, else all of it.
  void OptimizeStructure(platform::GameObject& g, bool FirstTime);
  // The damage code's mark: `plate` of the registered structure `root` is about to be removed, or
  // was just created. Code that changes plates any other way rebuilds without marks.
  static void MarkPlateChanged(const platform::GameObject& root, platform::Transform& plate);
  // The outermost ancestor tagged "QuadTreeParent"; the object itself is not considered.
  static platform::Transform* FindStructureRoot(const platform::GameObject& childObject);
  static float GetVoxelSize(platform::Vector3 lossyScale);
  static bool VoxelSizeAllowed(platform::Vector3 lossyScale, float voxelScale);
  // Why a received point is refused, or empty when it is inside the bounds.
  static std::string ReceivedPointFault(const NetRayHit& hit);

  // Plays a clip once at a point on the next pooled source; an empty clip name plays nothing.
  void PlayClipPooled(const std::string& audioClip, platform::Vector3 position, float volume, float minPitch,
                      float MaxPitch, float minDistance, float maxDistance);

  // The one entry for damaging structures: sends the points on, damages what is in the spheres,
  // then splits and removes plates over the next physics steps. Dropped while an iteration runs.
  void DoDamage(const platform::RaycastHit& info, float voxelSize, float damageRadius,
                std::optional<std::vector<platform::RaycastHit>> infos, bool onlyflamable, bool NetHit);
  std::vector<platform::Ref<platform::GameObject>> PlateSphereOverlap(platform::Vector3 point, float radius,
                                                                      bool onlyFlamable);
  void PlayDestructionSound(const std::vector<platform::Ref<platform::Transform>>& strs, platform::Vector3 point);

  void SendDamageToServer_ServerRpc(const NetRayHit& hit);
  void SendDamageToClients_ClientRpc(const NetRayHit& hit);

  void Awake() override;
  // The per-frame worker: unless an iteration runs, the leading run of queued points that share
  // the first one's voxel size, radius and fire flag becomes one damage call; the rest wait.
  void Update() override;

 private:
  void CreateAudioPool();
  void SendPoints(const DamageCall& call, bool NetHit);
  void DamageDamagables(const DamageCall& call);
  std::vector<platform::Ref<platform::GameObject>> PlatesInReach(const DamageCall& call);
  platform::Routine IteratePlates(std::shared_ptr<DamageCall> call);
  platform::Ref<platform::GameObject> IterateQuadPlate(platform::GameObject& plate, DamageCall& call);
  void SplitPlate(platform::GameObject& plate, platform::Transform* root);
  void SpawnDebris(platform::GameObject& plate, platform::Transform* root, DamageCall& call);
  void DamageReceivedOnHost(NetRayHit hit, platform::ServerRpcParams params);
  void DamageReceivedOnClient(NetRayHit hit);
  // Queues a received point unless it is out of bounds or the queue is full; false when refused.
  bool QueueReceivedPoint(const NetRayHit& hit, const std::string& sender);
};
