// Block building with the building hammer: the ghost that follows the aim, the build call the weapon
// rig makes, and the registry of built blocks every peer keeps. In Building mode the ghost is a copy
// of the build menu's selected block; elsewhere it is the barricade's. The host builds, removes and
// paints; a client asks it, and the host tells every client. A peer that joins asks the host for
// every block built so far.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/math.h"
#include "platform/net/network_behaviour.h"
#include "platform/net/rpc_types.h"
#include "platform/object/game_object.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/physics/raycast_hit.h"
#include "platform/render/material.h"
#include "world/build_item.h"
#include "world/map_block_save.h"

class Building : public platform::NetworkBehaviour {
 public:
  static constexpr const char* kSnapPointTag = "BuildingSnapPoint";
  static constexpr const char* kSnapPointFaceTag = "BuildingSnapPointFace";
  static constexpr float kReach = 5;  // metres from the camera
  static constexpr std::uint32_t kRequestStructuresCall = 1986147346u;
  static constexpr std::uint32_t kBuildOnServerCall = 1870077100u;
  static constexpr std::uint32_t kBuildOnServerBuildingModeCall = 197728028u;
  static constexpr std::uint32_t kBuildOnClientCall = 85961147u;
  static constexpr std::uint32_t kDestroyOnServerCall = 3527862657u;
  static constexpr std::uint32_t kDestroyOnClientCall = 1194943440u;
  static constexpr std::uint32_t kPaintOnServerCall = 1402838814u;

  static inline platform::PeerLocal<platform::Ref<Building>> instance;

  platform::Ref<platform::GameObject> BuildGhost;
  platform::MaterialPtr BuildAllow;  // every part of the ghost is drawn with it
  // The ghost is shown, so a hammer hit may place a block.
  bool canbuild = false;
  // In Building mode, the root of the structure under the aim.
  platform::Ref<platform::GameObject> LookingAt;

  // The ghost becomes a bare copy of the row's block: snap points kept, nothing that collides,
  // breaks, takes damage or is networked.
  void SetBuildGhost(const BuildItem* bi);
  // The build menu's thickness as the ghost's Y scale, unless the selected row keeps its own.
  void UpdateThickness();
  bool CanBuild() const { return canbuild; }
  // Shows or hides the HUD's destroy and paint buttons.
  void ToggleStructureContextButtons(bool state);
  // Of the direct children of `structure` with `tag`, the one nearest to `point` (the first of equals).
  static platform::Transform* GetClosestSnapPoint(const platform::GameObject* structure, platform::Vector3 point,
                                                  std::string_view tag);

  // The blocks this peer's player built, oldest first.
  std::vector<platform::Ref<platform::GameObject>> UndoList;
  // The built blocks in the order they were built: the content of the map being edited.
  std::vector<std::pair<platform::Ref<platform::GameObject>, MapBlockSave>> mapBlocks;

  Building();

  // Places the selected block at `pos` turned by Euler `rot`; zero vectors stand for the ghost's pose.
  // Outside Building mode it places the barricade. A client asks the host to build at its ghost.
  void Build(platform::Vector3 pos, platform::Vector3 rot);
  // The first record of row `id` within 1e-5 m of `pos`, or none; records of lost blocks are dropped.
  MapBlockSave* GetBlockSave(std::int32_t id, platform::Vector3 pos);
  // The block of that record, or none with the error "NO STRUCTURE FOUND".
  platform::GameObject* FindBlock(std::int32_t id, platform::Vector3 pos);
  // The record of a built block, or none.
  MapBlockSave* RecordOf(const platform::GameObject* block);
  // Records a block as built: its world position, Euler angles and local scale.
  void Record(platform::GameObject& block, std::int32_t id, std::int32_t materialId);
  // Forgets a built block's record and destroys the block.
  void RemoveBlock(platform::GameObject& block);
  // Forgets the records of blocks that are gone (broken by damage, say).
  void DropLostBlocks();

  void requestStructures_ServerRpc();
  void BuildOnServer_ServerRpc(platform::Vector3 pos, platform::Vector3 rot);
  void BuildOnServerBuildingMode_ServerRpc(std::int32_t buildItm, std::int32_t buildMat, platform::Vector3 pos,
                                           platform::Vector3 rot, platform::Vector3 scl);
  void BuildOnClient_ClientRpc(const platform::RpcTargets& targets, std::int32_t buildItm, std::int32_t buildMat,
                               platform::Vector3 pos, platform::Vector3 rot, platform::Vector3 scl,
                               std::int32_t builder);
  void DestroyOnServer_ServerRpc(std::int32_t id, platform::Vector3 pos);
  void DestroyOnClient_ClientRpc(std::int32_t id, platform::Vector3 pos);
  void PaintOnServer_ServerRpc(std::int32_t id, platform::Vector3 pos, std::int32_t matId);

  void Awake() override;
  // A client asks the host for every block built so far.
  void OnNetworkSpawn() override;
  // Follows the aim while the building hammer is in hands.
  void Update() override;

 private:
  void AimAt(const platform::RaycastHit& hit);
  // Against the looked-at block's snap point nearest the hit; false when either side has none.
  bool Snap(const platform::RaycastHit& hit, std::string_view tag);
  void PlaceAtHit(platform::Vector3 point);
  // The barricade, shared with every peer.
  void BuildBarricade(platform::Vector3 pos, platform::Vector3 rot);
  // Builds a catalogue block as the host tells (or the host for a client) and records it.
  platform::GameObject* BuildRows(std::int32_t buildItm, std::int32_t buildMat, platform::Vector3 pos,
                                  platform::Vector3 rot, platform::Vector3 scl, std::int32_t builder);

  void RequestStructuresReceived(platform::ServerRpcParams params);
  void BuildOnServerReceived(platform::Vector3 pos, platform::Vector3 rot, platform::ServerRpcParams params);
  void BuildOnServerBuildingModeReceived(std::int32_t buildItm, std::int32_t buildMat, platform::Vector3 pos,
                                         platform::Vector3 rot, platform::Vector3 scl,
                                         platform::ServerRpcParams params);
  void BuildOnClientReceived(std::int32_t buildItm, std::int32_t buildMat, platform::Vector3 pos,
                             platform::Vector3 rot, platform::Vector3 scl, std::int32_t builder);
  void DestroyOnServerReceived(std::int32_t id, platform::Vector3 pos);
  void DestroyOnClientReceived(std::int32_t id, platform::Vector3 pos);
  void PaintOnServerReceived(std::int32_t id, platform::Vector3 pos, std::int32_t matId,
                             platform::ServerRpcParams params);
  static void StripGhost(platform::GameObject& ghost, const platform::MaterialPtr& look);
};
