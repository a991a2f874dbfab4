/*
 * Swaps a group of structures for one cheap model depending on whether the local player is inside
 * the trigger. Bake collects the child renderers tagged QuadTreeParent, so the tags must be set
 * before it runs, and leaves the region unloaded. Trigger events then flip renderers, model and
 * Loaded together through ShowStructures.
 */
#include "world/lod_region.h"

#include "combat/vehicle.h"
#include "core/player_controller.h"
#include "platform/object/world.h"
#include "platform/physics/collider.h"

namespace {
constexpr int kLocalPlayerLayer = 8;
}

void LodRegion::BakeLods() {
  platform::World* world = platform::World::Current();
  if (!world) return;
  for (LodRegion* region : world->FindObjectsOfType<LodRegion>()) region->Bake();
}

void LodRegion::Bake() {
  for (platform::MeshRenderer* renderer : GetComponentsInChildren<platform::MeshRenderer>()) {
    if (renderer->gameObject().CompareTag("QuadTreeParent")) structures.emplace_back(renderer);
  }
  Unload();
}

void LodRegion::ShowStructures(bool shown) {
  Loaded = shown;
  for (const auto& renderer : structures) {
    // A structure may have been destroyed since the bake; its entry stays in the list and is
    // skipped.
    if (renderer) renderer->SetEnabled(shown);
  }
  if (LodModel) LodModel->SetActive(!shown);
}

void LodRegion::Load() { ShowStructures(true); }
void LodRegion::Unload() { ShowStructures(false); }

bool LodRegion::CountsAsLocalPlayer(const platform::Collider& other) {
  const platform::GameObject& object = other.gameObject();
  if (object.Layer() == kLocalPlayerLayer) return true;
  PlayerController* player = PlayerController::instance.Get().Get();
  if (!player || !player->vehicleIn || !object.CompareTag("Vehicle")) return false;
  // The touching collider may belong to a part of the vehicle, so the owner is searched for among
  // its parents.
  return object.GetComponentInParent<Vehicle>() == player->vehicleIn.Get();
}

void LodRegion::OnTriggerEnter(platform::Collider& other) {
  if (CountsAsLocalPlayer(other)) Load();
}

void LodRegion::OnTriggerExit(platform::Collider& other) {
  if (CountsAsLocalPlayer(other)) Unload();
}
