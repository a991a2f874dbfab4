// The build menu's copying of a catalogue block into the world: pose, AI wall, paint, registration.
#include "core/networking.h"
#include "modes/gamemode_manager.h"
#include "modes/lobby_settings.h"
#include "platform/net/network_object.h"
#include "platform/object/content.h"
#include "platform/object/world.h"
#include "platform/physics/rigidbody.h"
#include "world/build_menu.h"
#include "world/building.h"
#include "world/destruction_manager.h"
#include "world/paint_renderers.h"
#include "world/prop_breakable.h"
#include "world/structure_data.h"

namespace {

template <class F>
void ForEachInHierarchy(platform::GameObject& object, const F& call) {
  // The object comes before its children. The child count is read again on each pass, so a
  // callback that detached a child would make the loop skip the next one.
  call(object);
  platform::Transform& t = object.transform();
  for (int i = 0; i < t.ChildCount(); ++i) ForEachInHierarchy(t.GetChild(i)->gameObject(), call);
}

bool InMode(GamemodeManager::Gamemode mode) { return GamemodeManager::CurrentGamemode.Get() == mode; }

// The box values are set while the wall is still a child of the block, which is what makes them
// block-local. Detaching comes last; from then on Paint and RegisterStructures, which walk the
// block's children, no longer reach the wall.
void AddAiWall(platform::GameObject& block, const BuildItemAiWall& box) {
  platform::GameObject* wall = platform::Content::Instantiate("Ai/AiWall", &block.transform());
  if (!wall) return;
  platform::Transform& t = wall->transform();
  t.SetLocalPosition(box.pos);
  t.SetLocalEulerAngles(box.rot);
  t.SetLocalScale(box.scl);
  t.SetParent(nullptr, true);
}

void RegisterStructures(platform::GameObject& block) {
  DestructionManager* manager = DestructionManager::instance.Get().Get();
  // A root with this tag is registered as one structure and ends the method: it keeps its tag even
  // in Building mode, and its children are not searched.
  if (block.CompareTag("QuadTreeParent")) {
    if (manager) manager->InitStructure(&block);
    return;
  }
  // Comes before the manager check, so the block is tagged even when there is no manager to
  // register with.
  if (InMode(GamemodeManager::Gamemode::Building)) block.SetTag("Structure");
  if (!manager) return;
  ForEachInHierarchy(block, [&](platform::GameObject& object) {
    if (&object != &block && object.CompareTag("QuadTreeParent")) manager->InitStructure(&object);
  });
}

// The host spawns the block's network objects; the clients build them from their templates (one
// nested in a block is an entry naming a template of its own). A client drops its own copies,
// quietly, and gets the host's.
void ShareNetworkObjects(platform::GameObject& block) {
  const std::vector<platform::NetworkObject*> objects = block.GetComponentsInChildren<platform::NetworkObject>(true);
  if (Networking::isHost()) {
    for (platform::NetworkObject* object : objects) object->Spawn();
    return;
  }
  // The props must be marked before the next loop destroys their objects; afterwards it would be
  // too late to keep the removal quiet.
  for (PropBreakable* prop : block.GetComponentsInChildren<PropBreakable>(true)) prop->DonDoEffect = true;
  for (platform::NetworkObject* object : objects) block.GetWorld().Destroy(object->gameObject());
}

// Tells every client to build the block as the host did.
void BroadcastBlock(const BuildMenu& menu, const BuildItem& itm, const BuildItem* mat, platform::Vector3 pos,
                    platform::Quaternion rot, platform::Vector3 scl, std::int32_t builder) {
  Building* building = Building::instance.Get().Get();
  // BuildBlock calls this on every peer, so the host test is what stops a client that builds a
  // block from announcing it in turn.
  if (!building || !building->IsSpawned() || !Networking::isHost()) return;
  // Rows travel as catalogue indices, -1 for no paint, so host and client need the same tables in
  // the same order. The scale goes out as requested, zero axes included.
  building->BuildOnClient_ClientRpc(platform::RpcTargets::All(), menu.blocks.IndexOf(&itm), menu.materials.IndexOf(mat),
                                    pos, platform::EulerAngles(rot), scl, builder);
}

}  // namespace

// Objects without a structure record are passed over, so a block that has none still gets its
// renderers painted.
void BuildMenu::Paint(platform::GameObject& block, const BuildItem& mat) {
  PaintRenderers(block, mat.material);
  ForEachInHierarchy(block, [&](platform::GameObject& object) {
    if (structureData* data = DestructionManager::FindStructure(object)) data->mat = mat.material;
  });
}

// Null means the template could not be instantiated, and then nothing is registered, recorded or
// sent. The scale has to be set before the AI wall is added, because the wall's box is measured in
// the block's space.
platform::GameObject* BuildMenu::BuildBlock(const BuildItem& itm, const BuildItem* mat, platform::Vector3 pos,
                                            platform::Quaternion rot, platform::Vector3 scl, const MapBlockSave* mbs,
                                            std::int32_t builder) {
  platform::GameObject* block = platform::Content::Instantiate(itm.prefab.path, pos, rot);
  if (!block) return nullptr;
  platform::Transform& t = block->transform();
  const platform::Vector3 own = t.LocalScale();
  // Each axis is decided alone: a template scale of (1, 2, 1) and a request of (0, 3, 0) give (1,
  // 3, 1).
  t.SetLocalScale({scl.x != 0 ? scl.x : own.x, scl.y != 0 ? scl.y : own.y, scl.z != 0 ? scl.z : own.z});
  // Siege builds the walls whatever the setting says; other modes need the setting at 1. The row
  // must ask for a wall in both cases.
  const bool aiWalls = InMode(GamemodeManager::Gamemode::Siege) || LobbySettings::GetSetting("AI navmesh generation") == 1;
  if (aiWalls && itm.GenerateAiWall) AddAiWall(*block, itm.AiWall);
  if (!itm.DontApplyMaterial && mat && mat->material) Paint(*block, *mat);
  RegisterStructures(*block);
  if (InMode(GamemodeManager::Gamemode::Building)) {
    if (platform::Rigidbody* body = block->GetComponent<platform::Rigidbody>()) body->isKinematic = true;
  } else {
    // Building mode skips this, so there the block's network objects are neither spawned by the
    // host nor dropped by a client.
    ShareNetworkObjects(*block);
  }
  if (mbs) {
    if (Building* building = Building::instance.Get().Get()) building->mapBlocks.emplace_back(block, *mbs);
  }
  BroadcastBlock(*this, itm, mat, pos, rot, scl, builder);
  return block;
}
