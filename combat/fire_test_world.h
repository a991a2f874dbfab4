// A headless single-player host for the fire tests: the destruction manager with its tuning, wooden
// sheds and walls, fires made as the game makes them, and whole-number draws the test can decide.
#pragma once

#include <optional>
#include <vector>

#include "combat/explosives_test_world.h"
#include "combat/fire.h"
#include "platform/object/random.h"

class FireTestWorld : public ExplosivesTestWorld {
 public:
  static constexpr float kShedWidth = 1.5f;
  static constexpr float kShedGap = 0.25f;
  static constexpr float kShedPlate = 0.75f;

  // A wooden shed of `kShedWidth` standing on the ground at `centre` (x, z): four walls and a roof of
  // 0.75 m plates, rooted at the middle of its bounds, or at its front left corner on the ground.
  platform::GameObject& Shed(const char* name, platform::Vector3 centre, bool rootAtCorner = false) {
    const float half = kShedWidth / 2;
    const platform::Vector3 middle = centre + platform::Vector3(0, half, 0);
    const platform::Vector3 root = rootAtCorner ? centre + platform::Vector3(-half, 0, -half) : middle;
    platform::GameObject& shed = Root(name, root, "Wood");
    const platform::Vector3 offset = middle - root;
    // Plates are thin along their own X: the front, back and roof are turned to face out.
    const platform::Vector3 plate{0.1f, kShedPlate, kShedPlate};
    for (float a : {-kShedPlate / 2, kShedPlate / 2}) {
      for (float b : {-kShedPlate / 2, kShedPlate / 2}) {
        for (float side : {-half, half}) {
          Plate(shed, offset + platform::Vector3(side, a, b), plate);
          Plate(shed, offset + platform::Vector3(a, b, side), plate).transform().SetLocalEulerAngles({0, 90, 0});
        }
        Plate(shed, offset + platform::Vector3(a, half, b), plate).transform().SetLocalEulerAngles({0, 0, 90});
      }
    }
    destruction->InitStructure(&shed);
    return shed;
  }
  // The centre of the n-th shed of a row along +X that starts at the origin.
  static platform::Vector3 ShedAt(int n) { return {n * (kShedWidth + kShedGap), 0, 0}; }
  static platform::Vector3 Middle(const platform::GameObject& structure) {
    return DestructionManager::FindStructure(structure)->meshRenderer->WorldBounds().center;
  }
  // A wooden wall of 1 m plates facing -X, rooted at the middle of its foot, 2 m below its centre.
  platform::GameObject& WoodenWall(platform::Vector3 at, int size = 4) {
    platform::GameObject& wall = Wall("WoodenWall", at, size, 1, "Wood");
    destruction->InitStructure(&wall);
    return wall;
  }

  Fire* MakeFire(platform::Vector3 at) {
    platform::GameObject* made = Fire::Create(World(), at);
    return made ? made->GetComponent<Fire>() : nullptr;
  }
  int Fires() { return static_cast<int>(World().FindObjectsOfType<Fire>().size()); }
  int FiresNear(platform::Vector3 point) {
    int n = 0;
    for (Fire* fire : World().FindObjectsOfType<Fire>()) n += platform::Distance(fire->transform().Position(), point) < Fire::kNear;
    return n;
  }
  // Ticks every `seconds`, lives of `life` seconds.
  void Tuning(float seconds, float life) {
    destruction->FireTickMin = destruction->FireTickMax = seconds;
    destruction->FireLifeTimeMin = destruction->FireLifeTimeMax = life;
  }
  // Damage draws (one in `FireDamageRarity`) and spread draws (one in `FireSpreadRarity`) come out as
  // given; none leaves them fair.
  void Draws(std::optional<int> damage, std::optional<int> spread) {
    const int damageRange = destruction->FireDamageRarity;
    const int spreadRange = destruction->FireSpreadRarity;
    World().GetRandom().OverrideInts([=](int, int range) -> std::optional<int> {
      if (range == damageRange) return damage;
      if (range == spreadRange) return spread;
      return std::nullopt;
    });
  }
};
