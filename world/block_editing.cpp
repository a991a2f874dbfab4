// The editing buttons of Building mode: destroy, undo and paint.
#include "platform/base/log.h"
#include "platform/object/world.h"
#include "world/build_menu.h"
#include "world/building.h"

namespace {

void RemoveBlock(Building& building, platform::GameObject& block) {
  auto& blocks = building.mapBlocks;
  for (auto it = blocks.begin(); it != blocks.end(); ++it) {
    if (it->first.Get() == &block) {
      blocks.erase(it);
      break;
    }
  }
  block.GetWorld().Destroy(block);
}

}  // namespace

void BuildMenu::DestroylookingAt() {
  Building* building = Building::instance.Get().Get();
  platform::GameObject* target = building ? building->LookingAt.Get() : nullptr;
  if (!target) return;
  RemoveBlock(*building, *target);
  building->LookingAt = nullptr;
}

void BuildMenu::Undo() {
  Building* building = Building::instance.Get().Get();
  if (!building) return;
  auto& undo = building->UndoList;
  std::erase_if(undo, [](const platform::Ref<platform::GameObject>& block) { return !block.Get(); });
  if (undo.empty()) return;
  RemoveBlock(*building, *undo.back());
}

void BuildMenu::PaintLookingAt() {
  Building* building = Building::instance.Get().Get();
  platform::GameObject* target = building ? building->LookingAt.Get() : nullptr;
  const MapBlockSave* save = building ? building->RecordOf(target) : nullptr;
  const BuildItem* row = save ? blocks.At(save->id) : nullptr;
  if (!row || row->DontApplyMaterial) return;
  PaintBlock(*target, materials.IndexOf(SelectedMaterial));
}

void BuildMenu::PaintBlock(platform::GameObject& block, std::int32_t mat) {
  const BuildItem* paint = materials.At(mat);
  if (!paint) {
    platform::Log::Error("No paint " + std::to_string(mat) + " in the material catalogue");
    return;
  }
  Paint(block, *paint);
  if (Building* building = Building::instance.Get().Get()) {
    if (MapBlockSave* save = building->RecordOf(&block)) save->materialId = mat;
  }
}
