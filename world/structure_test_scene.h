// A world with a destruction manager and helpers that build plate structures, for the tests.
#pragma once

#include <memory>
#include <string>

#include "ads/sdk/scripted_ad_networks.h"
#include "apps/rubble/game_types.h"
#include "core/networking.h"
#include "core/settings_manager.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/null_audio_backend.h"
#include "platform/object/content.h"
#include "platform/object/type_registry.h"
#include "platform/object/world.h"
#include "platform/physics/box_collider.h"
#include "platform/render/material_library.h"
#include "platform/render/primitives.h"
#include "world/destruction_manager.h"

class StructureTestScene {
 public:
  StructureTestScene() : world_(std::make_unique<platform::World>("structures")), scope_(*world_) {
    RegisterAllTypesOnce();
    Networking::RunningSingleplayer = true;
    ScriptedAdNetworks::Install();
  }

  platform::World& World() { return *world_; }

  // The manager with the authored material table; structures made before it register with it.
  DestructionManager& AddManager() {
    platform::GameObject* made = platform::Content::Instantiate(*world_, "World/DestructionManager");
    return *made->GetComponent<DestructionManager>();
  }

  // A root at `at` with a renderer of `material` and no plates yet.
  platform::GameObject& Root(const std::string& name, platform::Vector3 at, const std::string& material = "Brick",
                             platform::Transform* parent = nullptr) {
    platform::GameObject& root = world_->CreateGameObject(name, parent);
    root.SetTag("QuadTreeParent");
    root.transform().SetPosition(at);
    root.AddComponent<platform::MeshRenderer>().SetSharedMaterial(platform::MaterialLibrary::Find(material));
    return root;
  }

  // A plate under `root`, thickness along its local X, in the root's frame.
  platform::GameObject& Plate(platform::GameObject& root, platform::Vector3 local, platform::Vector3 scale) {
    platform::GameObject& plate = world_->CreateGameObject("Plate", &root.transform());
    plate.SetTag("QuadTreePlate");
    plate.transform().SetLocalPosition(local);
    plate.transform().SetLocalScale(scale);
    return plate;
  }

  // A wall of size x size plates of `plate` metres in the root's Y-Z plane, facing -X.
  platform::GameObject& Wall(const std::string& name, platform::Vector3 at, int size, float plate = 1,
                             const std::string& material = "Brick") {
    platform::GameObject& root = Root(name, at, material);
    for (int r = 0; r < size; ++r) {
      for (int c = 0; c < size; ++c) {
        Plate(root, {0, plate * (r + 0.5f), plate * (c + 0.5f - size * 0.5f)}, {0.2f, plate, plate});
      }
    }
    return root;
  }

  static int PlateCount(const platform::GameObject& root) {
    int n = 0;
    for (platform::Transform* child : root.transform().Children()) {
      n += child->gameObject().CompareTag("QuadTreePlate") && !child->gameObject().IsBeingDestroyed();
    }
    return n;
  }

  // Steps frames until no plate iteration runs, at most `frames`.
  bool RunUntilIdle(int frames = 200) {
    for (int i = 0; i < frames && DestructionManager::DestructionThreadBusy.Get(); ++i) world_->Step(1.0f / 60);
    world_->Step(1.0f / 60);
    return !DestructionManager::DestructionThreadBusy.Get();
  }

  platform::NullAudioBackend& Audio() {
    return static_cast<platform::NullAudioBackend&>(world_->GetSystem<platform::AudioSystem>().Backend());
  }

  static platform::RaycastHit At(platform::Vector3 point) {
    platform::RaycastHit hit;
    hit.point = point;
    return hit;
  }

 private:
  std::unique_ptr<platform::World> world_;
  platform::World::Scope scope_;
};
