// The editing buttons of Building mode (destroy, undo and paint) and the paint broadcast. The host
// acts and tells every client; a client asks the host.
#include "core/networking.h"
#include "platform/base/log.h"
#include "platform/object/world.h"
#include "world/build_menu.h"
#include "world/building.h"
#include "world/building_wire.h"

namespace {

// The host removes a built block everywhere, or any other aimed-at object on its own peer; a client
// asks the host to remove a built block.
void RemoveEverywhere(Building& building, platform::GameObject& block) {
  // Null for an object that was not built. A client then does nothing, while the host still
  // removes the object without telling anyone.
  const MapBlockSave* save = building.RecordOf(&block);
  if (!Networking::isHost()) {
    if (save) building.DestroyOnServer_ServerRpc(save->id, save->position.GetVector3());
    return;
  }
  // The message is filled from the record before RemoveBlock takes the block away, since save
  // points into the building's records. A block is named by its row id and saved position
  // together.
  if (save) building.DestroyOnClient_ClientRpc(save->id, save->position.GetVector3());
  building.RemoveBlock(block);
}

}  // namespace

// Ties the call id to its handler; PaintOnClients_ClientRpc sends under the same id, so the two
// must change together.
BuildMenu::BuildMenu() { RegisterClientRpc(kPaintOnClientsCall, &BuildMenu::PaintOnClientsReceived); }

void BuildMenu::DestroylookingAt() {
  Building* building = Building::instance.Get().Get();
  platform::GameObject* target = building ? building->LookingAt.Get() : nullptr;
  if (!target) return;
  RemoveEverywhere(*building, *target);
  // The host's target is gone by now, so the aim is cleared. A client has only asked, and its
  // block stands until the host answers.
  if (Networking::isHost()) building->LookingAt = nullptr;
}

void BuildMenu::Undo() {
  Building* building = Building::instance.Get().Get();
  if (!building) return;
  auto& undo = building->UndoList;
  // Blocks may have gone by other means, so dead references are dropped first: with A, B, C listed
  // and C gone, B is undone. The undone entry is not popped here; a later press sweeps it out once
  // its block is gone.
  std::erase_if(undo, [](const platform::Ref<platform::GameObject>& block) { return !block.Get(); });
  if (undo.empty()) return;
  RemoveEverywhere(*building, *undo.back());
}

void BuildMenu::PaintLookingAt() {
  Building* building = Building::instance.Get().Get();
  platform::GameObject* target = building ? building->LookingAt.Get() : nullptr;
  const MapBlockSave* save = building ? building->RecordOf(target) : nullptr;
  const BuildItem* row = save ? blocks.At(save->id) : nullptr;
  // One test covers a missing building, a block without a record and a record whose id lies
  // outside the catalogue, since each leaves row null.
  if (!row || row->DontApplyMaterial) return;
  const std::int32_t paint = materials.IndexOf(SelectedMaterial);
  if (Networking::isHost()) return PaintBlock(*target, paint);
  building->PaintOnServer_ServerRpc(save->id, target->transform().Position(), paint);
}

// Runs on the host for a button press and on clients from PaintOnClientsReceived. A block without
// a record is painted on this peer only, as it has no id to send.
void BuildMenu::PaintBlock(platform::GameObject& block, std::int32_t mat) {
  const BuildItem* paint = materials.At(mat);
  if (!paint) {
    platform::Log::Error("No paint " + std::to_string(mat) + " in the material catalogue");
    return;
  }
  Paint(block, *paint);
  Building* building = Building::instance.Get().Get();
  MapBlockSave* save = building ? building->RecordOf(&block) : nullptr;
  if (!save) return;
  save->materialId = mat;
  if (Networking::isHost() && IsSpawned()) PaintOnClients_ClientRpc(save->id, block.transform().Position(), mat);
}

void BuildMenu::PaintOnClients_ClientRpc(std::int32_t id, platform::Vector3 pos, std::int32_t matId) {
  SendClientRpc(kPaintOnClientsCall, platform::RpcTargets::All(), id, pos, matId);
}

void BuildMenu::PaintOnClientsReceived(std::int32_t id, platform::Vector3 pos, std::int32_t matId) {
  // The host painted before it sent the call. Going on would take it through PaintBlock again,
  // which would broadcast once more.
  if (Networking::isHost()) return;
  // The paint row is looked up first so that an index outside the catalogue counts against the
  // call before any block is searched for.
  if (!AcceptBuildingCall("PaintOnClients", platform::kServerClientId, materials.At(matId) != nullptr, {pos})) return;
  Building* building = Building::instance.Get().Get();
  if (platform::GameObject* block = building ? building->FindBlock(id, pos) : nullptr) PaintBlock(*block, matId);
}
