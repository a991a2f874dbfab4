// A headless single-player host with the destruction manager, for the tests of explosives, rockets,
// throwables and breakable props: templates made and spawned as the game makes them, targets that
// count their hits, bodies that show their push, and a fixed random seed. Frames are 1/50 s, one
// physics step each.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "combat/damagable.h"
#include "combat/explosion.h"
#include "platform/net/network_manager.h"
#include "platform/net/network_object.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "world/structure_test_scene.h"

class ExplosivesTestWorld : public StructureTestScene {
 public:
  static constexpr float kFrame = 0.02f;

  struct Target {
    std::vector<DamageData> hits;
    float Total() const {
      float sum = 0;
      for (const DamageData& hit : hits) sum += hit.force;
      return sum;
    }
  };

  ExplosivesTestWorld() {
    platform::Log::SetEcho(false);
    World().GetRandom().Seed(7);
    destruction = &AddManager();
    network = &World().CreateGameObject("NetworkManagerSinglePlayer").AddComponent<platform::NetworkManager>();
    network->StartHost();
  }
  ~ExplosivesTestWorld() { platform::Log::SetEcho(true); }

  // A copy of a template at `at` facing `forward`, network-spawned unless told otherwise.
  platform::GameObject& Make(const std::string& path, platform::Vector3 at, platform::Vector3 forward = {0, 0, 1},
                             bool spawn = true) {
    platform::GameObject* made = platform::Content::Instantiate(World(), path);
    made->transform().SetPositionAndRotation(at, platform::LookRotation(forward));
    if (auto* identity = made->GetComponent<platform::NetworkObject>(); identity && spawn) identity->Spawn();
    return *made;
  }
  // A box at `at` that records every hit it takes; with `mass` it is a body without gravity.
  Target& AddTarget(platform::Vector3 at, float mass = 0, const char* name = "Target") {
    platform::GameObject& box = World().CreateGameObject(name);
    box.transform().SetPosition(at);
    box.AddComponent<platform::BoxCollider>().size = platform::Vector3(0.3f);
    if (mass > 0) {
      auto& body = box.AddComponent<platform::Rigidbody>();
      body.mass = mass;
      body.useGravity = false;
    }
    Damagable& damagable = box.AddComponent<Damagable>();
    targets_.push_back(std::make_unique<Target>());
    Target* target = targets_.back().get();
    damagable.onDamaged.Subscribe([target](const DamageData& d) { target->hits.push_back(d); });
    return *target;
  }
  // A static box of `size` centred at `centre`.
  platform::GameObject& Block(const char* name, platform::Vector3 centre, platform::Vector3 size) {
    platform::GameObject& block = World().CreateGameObject(name);
    block.transform().SetPosition(centre);
    block.AddComponent<platform::BoxCollider>().size = size;
    return block;
  }
  void Frames(int count) { World().StepFrames(count, kFrame); }
  void Seconds(float seconds) { World().StepSeconds(seconds, kFrame); }
  int Explosions() { return static_cast<int>(World().FindObjectsOfType<Explosion>().size()); }
  int Plays(const std::string& clip) {
    int n = 0;
    for (const auto& play : Audio().Plays()) n += play.clip == clip;
    return n;
  }

  DestructionManager* destruction = nullptr;
  platform::NetworkManager* network = nullptr;

 private:
  std::vector<std::unique_ptr<Target>> targets_;
};
