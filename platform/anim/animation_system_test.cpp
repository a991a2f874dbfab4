#include "platform/anim/animation_system.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/anim/animator.h"
#include "platform/object/world.h"

namespace platform {
namespace {

// Holds the spine pitched 10 degrees down, as an animated pose would.
constexpr const char* kAim = R"({
  "states": [{"name": "Aim", "loop": true,
              "poses": [{"transform": "spine", "rotation": [[0, 10, 0, 0], [1, 10, 0, 0]]}]}]})";

// Pitches the spine after the animators, as an avatar aiming does.
struct Pitcher : Behaviour {
  Transform* spine = nullptr;
  int* calls = nullptr;
  Subscription hook = 0;
  void OnEnable() override {
    hook = GetWorld().GetSystem<AnimationSystem>().AfterAnimators(*this, [this] {
      ++*calls;
      spine->SetLocalEulerAngles({40, 0, 0});
    });
  }
};

struct Rig {
  World world;
  GameObject& avatar = world.CreateGameObject("avatar");
  Transform& spine = world.CreateGameObject("spine", &avatar.transform()).transform();
  Pitcher* pitcher = nullptr;
  int calls = 0;

  Rig() {
    // The override's behaviour comes first, so its own LateUpdate would run before the pose.
    pitcher = &avatar.AddComponent<Pitcher>();
    pitcher->spine = &spine;
    pitcher->calls = &calls;
    std::string error;
    auto aim = AnimatorController::Parse(nlohmann::json::parse(kAim), error);
    EXPECT_TRUE(aim) << error;
    avatar.AddComponent<Animator>().SetController(std::make_shared<const AnimatorController>(*aim));
  }
  float Pitch() const { return spine.LocalEulerAngles().x; }
};

TEST(AnimationSystem, TheHookOverridesThePoseOfEveryFrame) {
  Rig rig;
  rig.world.StepFrames(3);
  EXPECT_EQ(rig.calls, 3);
  EXPECT_NEAR(rig.Pitch(), 40, 1e-3f);
}

TEST(AnimationSystem, HooksRunOnlyWhileTheirOwnerIsLive) {
  struct Case {
    const char* what;
    void (*change)(Rig&);
    int callsAfter;  // in two more frames
  };
  const Case cases[] = {
      {"disabled", [](Rig& r) { r.pitcher->SetEnabled(false); }, 0},
      {"inactive", [](Rig& r) { r.avatar.SetActive(false); }, 0},
      {"removed", [](Rig& r) { r.world.GetSystem<AnimationSystem>().Remove(r.pitcher->hook); }, 0},
      {"destroyed", [](Rig& r) { r.world.Destroy(*r.pitcher); }, 0},
      {"untouched", [](Rig&) {}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    rig.world.Step(0.02f);
    c.change(rig);
    rig.world.StepFrames(2);
    EXPECT_EQ(rig.calls, 1 + c.callsAfter);
    // Where the hook stayed quiet, the animated pose shows.
    if (rig.avatar.ActiveSelf()) {
      EXPECT_NEAR(rig.Pitch(), c.callsAfter ? 40 : 10, 1e-3f);
    }
  }
}

}  // namespace
}  // namespace platform
