// Block building with the building hammer: the ghost that follows the aim and the build call the
// weapon rig makes. In Building mode the ghost is a copy of the build menu's selected block; blocks
// themselves come later.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/math.h"
#include "platform/net/network_behaviour.h"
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

  // Places the selected block at `pos` turned by Euler `rot`; zero vectors stand for the ghost's pose.
  // Outside Building mode it places the barricade.
  void Build(platform::Vector3 pos, platform::Vector3 rot);
  // The first live record of row `id` within 1e-5 m of `pos`, or none.
  MapBlockSave* GetBlockSave(std::int32_t id, platform::Vector3 pos);
  // The block of that record, or none with the error "NO STRUCTURE FOUND".
  platform::GameObject* FindBlock(std::int32_t id, platform::Vector3 pos);
  // The record of a built block, or none.
  MapBlockSave* RecordOf(const platform::GameObject* block);
  // Records a block as built: its world position, Euler angles and local scale.
  void Record(platform::GameObject& block, std::int32_t id, std::int32_t materialId);

  void Awake() override;
  // Follows the aim while the building hammer is in hands.
  void Update() override;

 private:
  void AimAt(const platform::RaycastHit& hit);
  // Against the looked-at block's snap point nearest the hit; false when either side has none.
  bool Snap(const platform::RaycastHit& hit, std::string_view tag);
  void PlaceAtHit(platform::Vector3 point);
  static void StripGhost(platform::GameObject& ghost, const platform::MaterialPtr& look);
};
