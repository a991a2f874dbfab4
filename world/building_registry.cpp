// Building's build call and its registry of built blocks.
#include "core/networking.h"
#include "modes/ai_wall.h"
#include "modes/gamemode_manager.h"
#include "platform/base/log.h"
#include "platform/net/network_object.h"
#include "platform/object/content.h"
#include "platform/object/world.h"
#include "world/build_menu.h"
#include "world/building.h"
#include "world/map_creator.h"

namespace {

// SqrMagnitude returns a squared length, so 1e-10 stands for a distance of 0.00001 metres: enough
// to absorb float rounding and no more.
constexpr float kSameSpot = 1e-10f;  // squared metres
constexpr const char* kBarricade = "PlayerStructures/PlayerBuild";

bool IsZero(platform::Vector3 v) { return platform::SqrMagnitude(v) < kSameSpot; }

bool InBuildingMode() {
  return GamemodeManager::CurrentGamemode.Get() == GamemodeManager::Gamemode::Building;
}

// The scale a block of the row is built with: the thickness on Y unless the row keeps its own.
platform::Vector3 BuildScale(const BuildItem& item, float thickness) {
  // X and Z are 0 in both cases: a thickness of 0.2 gives (0, 0.2, 0), a row with
  // DontApplyThickness gives (0, 0, 0).
  return item.DontApplyThickness ? platform::Vector3(0) : platform::Vector3(0, thickness, 0);
}

// A block is built with a paint as well as a row, so its record names a paint the map file can load.
bool Chosen(const BuildMenu* menu) { return menu && menu->Selected && menu->SelectedMaterial; }

// A child of a block whose own first child carries the player spawn tag stands where players spawn.
bool IsSpawnMarker(const platform::Transform& child) {
  return child.ChildCount() > 0 && child.GetChild(0)->gameObject().CompareTag(Building::kSpawnpointTag);
}

}  // namespace

// Only the host creates anything here; a client sends a remote call instead. Outside building mode
// the result is a barricade, which gets neither a record nor an undo entry.
void Building::Build(platform::Vector3 pos, platform::Vector3 rot) {
  platform::GameObject* ghost = BuildGhost.Get();
  BuildMenu* menu = BuildMenu::instance.Get().Get();
  const bool building = InBuildingMode();
  if (!Networking::isHost()) {
    // A client asks for a block at its own ghost; the arguments are not used.
    if (!ghost) return;
    const platform::Transform& at = ghost->transform();
    if (!building) return BuildOnServer_ServerRpc(at.Position(), at.EulerAngles());
    if (!Chosen(menu)) return;
    // Rows travel as catalogue indices, since a pointer means nothing to another peer; BuildRows
    // turns such indices back into rows.
    BuildOnServerBuildingMode_ServerRpc(menu->blocks.IndexOf(menu->Selected),
                                        menu->materials.IndexOf(menu->SelectedMaterial), at.Position(),
                                        at.EulerAngles(), BuildScale(*menu->Selected, menu->BlockThickness));
    return;
  }
  // Position and rotation fall back to the ghost separately: a zero position with angles (0, 90,
  // 0) takes the ghost's place but keeps the 90 degrees. Without a ghost, a zero argument is used
  // as given.
  const platform::Vector3 position = IsZero(pos) && ghost ? ghost->transform().Position() : pos;
  const platform::Vector3 angles = IsZero(rot) && ghost ? ghost->transform().EulerAngles() : rot;
  if (!building) return BuildBarricade(position, angles);
  if (!Chosen(menu)) return;
  const BuildItem& item = *menu->Selected;
  platform::GameObject* block = menu->BuildBlock(item, menu->SelectedMaterial, position, platform::Euler(angles),
                                                 BuildScale(item, menu->BlockThickness));
  if (block) {
    Record(*block, menu->blocks.IndexOf(&item), menu->materials.IndexOf(menu->SelectedMaterial));
    UndoList.emplace_back(block);
  }
  AiWall::UpdateWallsAtPoints();
}

void Building::BuildBarricade(platform::Vector3 pos, platform::Vector3 rot) {
  platform::GameObject* barricade = platform::Content::Instantiate(kBarricade, pos, platform::Euler(rot));
  if (platform::NetworkObject* shared = barricade ? barricade->GetComponent<platform::NetworkObject>() : nullptr) {
    shared->Spawn();
  }
  AiWall::UpdateWallsAtPoints();
}

// Builds from catalogue indices and returns the block, or null when there is no menu, the block
// row is unknown or the build fails. Unlike Build, it leaves UndoList alone.
platform::GameObject* Building::BuildRows(std::int32_t buildItm, std::int32_t buildMat, platform::Vector3 pos,
                                          platform::Vector3 rot, platform::Vector3 scl, std::int32_t builder) {
  BuildMenu* menu = BuildMenu::instance.Get().Get();
  const BuildItem* item = menu ? menu->blocks.At(buildItm) : nullptr;
  if (!item) return nullptr;
  platform::GameObject* block =
      menu->BuildBlock(*item, menu->materials.At(buildMat), pos, platform::Euler(rot), scl, nullptr, builder);
  if (block) Record(*block, buildItm, buildMat);
  return block;
}

void Building::Record(platform::GameObject& block, std::int32_t id, std::int32_t materialId) {
  // The pose and scale are read back from the finished block, because the scale handed to
  // BuildBlock can hold zeros.
  const platform::Transform& t = block.transform();
  MapBlockSave save;
  save.id = id;
  save.materialId = materialId;
  save.position = Vector3D(t.Position());
  save.rotation = Vector3D(t.EulerAngles());
  save.scale = Vector3D(t.LocalScale());
  mapBlocks.emplace_back(&block, save);
}

void Building::DropLostBlocks() {
  std::erase_if(mapBlocks, [](const auto& entry) { return !entry.first.Get(); });
}

// Matches the recorded position, not the block's present one, and returns the first hit in build
// order. The pointer leads into mapBlocks, so adding or erasing entries can invalidate it.
MapBlockSave* Building::GetBlockSave(std::int32_t id, platform::Vector3 pos) {
  DropLostBlocks();
  for (auto& [block, save] : mapBlocks) {
    if (save.id == id && platform::SqrMagnitude(save.position.GetVector3() - pos) < kSameSpot) return &save;
  }
  return nullptr;
}

platform::GameObject* Building::FindBlock(std::int32_t id, platform::Vector3 pos) {
  const MapBlockSave* save = GetBlockSave(id, pos);
  for (auto& [block, record] : mapBlocks) {
    // Compares addresses, as save points at an element of this same list. When save is null no
    // element can match, and the error below is logged.
    if (&record == save) return block.Get();
  }
  platform::Log::Error("NO STRUCTURE FOUND");
  return nullptr;
}

MapBlockSave* Building::RecordOf(const platform::GameObject* block) {
  // Without this test a null block would match the entry of a lost one, whose reference also
  // yields null.
  if (!block) return nullptr;
  for (auto& [built, save] : mapBlocks) {
    if (built.Get() == block) return &save;
  }
  return nullptr;
}

void Building::RemoveBlock(platform::GameObject& block) {
  std::erase_if(mapBlocks, [&](const auto& entry) { return entry.first.Get() == &block; });
  block.GetWorld().Destroy(block);
}

void Building::OnSave() {
  const std::shared_ptr<MapSaveFile>& current = MapCreator::CurrentSaveFile.Get();
  if (!current) return;
  // Lost entries must go first, as the loop below dereferences block.Get() without a check.
  DropLostBlocks();
  const BuildMenu* menu = BuildMenu::instance.Get().Get();
  bool supplies = false;
  bool operatorSpawn = false;
  current->blockSaves.clear();
  current->spawnPoints.clear();
  for (const auto& [block, save] : mapBlocks) {
    current->blockSaves.push_back(save);
    for (const platform::Transform* child : block.Get()->transform().Children()) {
      if (IsSpawnMarker(*child)) current->spawnPoints.emplace_back(child->Position());
    }
    const BuildItem* item = menu ? menu->blocks.At(save.id) : nullptr;
    // Each flag stays set once found, so the two blocks may come in any order. Without a menu no
    // row can be looked up, and SupportsSiege ends up false.
    supplies = supplies || (item && item->Name == kSiegeSuppliesBlock);
    operatorSpawn = operatorSpawn || (item && item->Name == kSiegeOperatorSpawnBlock);
  }
  current->SupportsSiege = supplies && operatorSpawn;
}
