/*
 * Registers a run-time structure with the destruction manager as it wakes and refreshes its
 * navigation surface when its mesh changes. With a surface present, Awake also starts a first
 * refresh one second later. Calls to OnMeshChange share the Updated flag, cleared by the physics
 * step, so a burst of changes costs one rebuild.
 */
#include "world/dynamic_structure.h"

#include "platform/audio/audio_source.h"
#include "platform/base/log.h"
#include "platform/object/random.h"
#include "platform/object/world.h"
#include "world/destruction_manager.h"

void DynamicStructure::Awake() {
  nmu = GetComponent<platform::NavSurface>();
  if (nmu) StartCoroutine(FirstNavMesh());
  if (gameObject().CompareTag("QuadTreeParent") && !DestructionManager::IsStructureInitialized(&gameObject())) {
    // A scene may wake this before its manager: the manager is then found, not yet announced.
    DestructionManager* manager = DestructionManager::instance.Get().Get();
    if (!manager) manager = GetWorld().FindObjectOfType<DestructionManager>(true);
    if (manager) {
      manager->InitStructure(&gameObject());
    } else {
      platform::Log::Warning("No destruction manager to register this structure with", Name());
    }
  }
  if (auto* sound = GetComponent<platform::AudioSource>()) sound->pitch = platform::Random::Current().Range(0.8f, 1.2f);
}

platform::Routine DynamicStructure::FirstNavMesh() {
  co_await platform::WaitSeconds{1};
  OnMeshChange();
}

void DynamicStructure::OnMeshChange() {
  if (Updated) return;
  Updated = true;
  // The child check below runs without a surface too, so an emptied object is removed either way.
  if (platform::NavSurface* surface = nmu.Get()) surface->Build();
  if (transform().ChildCount() == 0) GetWorld().Destroy(gameObject());
}
