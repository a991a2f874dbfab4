// Building's registry of built blocks and the build call itself.
#include "core/networking.h"
#include "modes/ai_wall.h"
#include "modes/gamemode_manager.h"
#include "platform/base/log.h"
#include "platform/net/network_object.h"
#include "platform/object/content.h"
#include "world/build_menu.h"
#include "world/building.h"

namespace {

constexpr float kSameSpot = 1e-10f;  // squared metres

bool IsZero(platform::Vector3 v) { return platform::SqrMagnitude(v) < kSameSpot; }

}  // namespace

void Building::Build(platform::Vector3 pos, platform::Vector3 rot) {
  platform::GameObject* ghost = BuildGhost.Get();
  const platform::Vector3 position = IsZero(pos) && ghost ? ghost->transform().Position() : pos;
  const platform::Vector3 angles = IsZero(rot) && ghost ? ghost->transform().EulerAngles() : rot;
  if (GamemodeManager::CurrentGamemode.Get() != GamemodeManager::Gamemode::Building) {
    platform::GameObject* barricade =
        platform::Content::Instantiate("PlayerStructures/PlayerBuild", position, platform::Euler(angles));
    if (platform::NetworkObject* shared = barricade ? barricade->GetComponent<platform::NetworkObject>() : nullptr) {
      shared->Spawn();
    }
    AiWall::UpdateWallsAtPoints();
    return;
  }
  BuildMenu* menu = BuildMenu::instance.Get().Get();
  if (!menu || !menu->Selected) return;
  const BuildItem& item = *menu->Selected;
  const platform::Vector3 scale = item.DontApplyThickness ? platform::Vector3(0) : platform::Vector3(0, menu->BlockThickness, 0);
  platform::GameObject* block = menu->BuildBlock(item, menu->SelectedMaterial, position, platform::Euler(angles), scale);
  if (block) {
    Record(*block, menu->blocks.IndexOf(&item), menu->materials.IndexOf(menu->SelectedMaterial));
    UndoList.emplace_back(block);
  }
  AiWall::UpdateWallsAtPoints();
}

void Building::Record(platform::GameObject& block, std::int32_t id, std::int32_t materialId) {
  const platform::Transform& t = block.transform();
  MapBlockSave save;
  save.id = id;
  save.materialId = materialId;
  save.position = Vector3D(t.Position());
  save.rotation = Vector3D(t.EulerAngles());
  save.scale = Vector3D(t.LocalScale());
  mapBlocks.emplace_back(&block, save);
}

MapBlockSave* Building::GetBlockSave(std::int32_t id, platform::Vector3 pos) {
  for (auto& [block, save] : mapBlocks) {
    if (block && save.id == id && platform::SqrMagnitude(save.position.GetVector3() - pos) < kSameSpot) return &save;
  }
  return nullptr;
}

platform::GameObject* Building::FindBlock(std::int32_t id, platform::Vector3 pos) {
  const MapBlockSave* save = GetBlockSave(id, pos);
  for (auto& [block, record] : mapBlocks) {
    if (&record == save) return block.Get();
  }
  platform::Log::Error("NO STRUCTURE FOUND");
  return nullptr;
}

MapBlockSave* Building::RecordOf(const platform::GameObject* block) {
  if (!block) return nullptr;
  for (auto& [built, save] : mapBlocks) {
    if (built.Get() == block) return &save;
  }
  return nullptr;
}
