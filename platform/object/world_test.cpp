/*
 * Drives World by hand, one Step at a time, and checks which callbacks run, in what order and how
 * often. The fixture's tests can put Recorder components on objects; each callback appends its
 * name to a shared journal, which the test compares with the list it expects. Adding a component
 * or activating an object runs callbacks at once, while Destroy takes effect at a later Step or
 * scene change, so where a test clears the journal matters. The tests of per-world values and of
 * systems made during a phase build their own worlds.
 */
#include "platform/object/world.h"

#include <gtest/gtest.h>

#include "platform/base/log.h"

namespace platform {
namespace {

// Points at the running fixture's list between SetUp and TearDown, and is null otherwise.
std::vector<std::string>* journal = nullptr;

struct Recorder : Behaviour {
  std::string label = "r";
  // The null check is needed because the fixture's world outlives TearDown: recorders still in it
  // are torn down when no journal is set.
  void Note(const std::string& what) {
    if (journal) journal->push_back(label + ":" + what);
  }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
};

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override { journal = &calls; }
  void TearDown() override { journal = nullptr; }
  std::vector<std::string> calls;
  World world{"test"};
};

TEST_F(WorldTest, LifecycleRunsInOrderWithinOneFrame) {
  GameObject& o = world.CreateGameObject("a");
  o.AddComponent<Recorder>();
  EXPECT_EQ(calls, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
  calls.clear();
  world.Step(0.02f);
  EXPECT_EQ(calls, (std::vector<std::string>{"r:Start", "r:FixedUpdate", "r:Update", "r:LateUpdate"}));
}

// Frame time adds up until it fills a physics step of 0.02 s. The journal is not cleared here, so
// the counts are running totals: 0 after 0.01 s, 1 after 0.02 s, and 6 after another 0.1 s.
TEST_F(WorldTest, PhysicsStepsFollowTheFrameTime) {
  world.CreateGameObject("a").AddComponent<Recorder>();
  auto fixedCount = [&] { return std::count(calls.begin(), calls.end(), "r:FixedUpdate"); };
  world.Step(0.01f);
  EXPECT_EQ(fixedCount(), 0);
  world.Step(0.01f);
  EXPECT_EQ(fixedCount(), 1);
  world.Step(0.1f);
  EXPECT_EQ(fixedCount(), 6);
  // A stall is cut to a bounded catch-up.
  world.Step(10.0f);
  // Uncut, 10 s would be 500 steps of 0.02 s; at most 18 may run.
  EXPECT_LE(fixedCount(), 6 + 18);
}

TEST_F(WorldTest, InactiveObjectsAndDisabledBehavioursGetNoCalls) {
  GameObject& parent = world.CreateGameObject("parent");
  GameObject& child = world.CreateGameObject("child", &parent.transform());
  // The parent is switched off before the child gets its component, so Awake has to wait for the
  // activation below.
  parent.SetActive(false);
  Recorder& r = child.AddComponent<Recorder>();
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(child.ActiveInHierarchy());
  world.Step(0.02f);
  EXPECT_TRUE(calls.empty());
  parent.SetActive(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
  r.SetEnabled(false);
  // Cleared after the disabling, so that only calls made by the next Step count. Start has not run
  // yet either, and must not run while the behaviour is disabled.
  calls.clear();
  world.Step(0.02f);
  EXPECT_TRUE(calls.empty());
}

TEST_F(WorldTest, DestroyIsDeferredAndRefsReadNoneAfterwards) {
  GameObject& o = world.CreateGameObject("a");
  GameObject& child = world.CreateGameObject("child", &o.transform());
  Ref<Recorder> r = child.AddComponent<Recorder>();
  Ref<GameObject> ref = o;
  // Only marks the object: the reference still holds until the Step. The child and its component
  // go with the parent, hence an object count of 0.
  world.Destroy(o);
  EXPECT_TRUE(ref);
  world.Step(0.02f);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(r);
  EXPECT_EQ(world.ObjectCount(), 0u);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "r:OnDestroy"), calls.end());
}

struct Special : Recorder {};

// GetComponent remembers its answers per type; each way the components change must show.
TEST_F(WorldTest, ComponentLookUpsFollowAddedAndRemovedComponents) {
  GameObject& o = world.CreateGameObject("a");
  // Asking before anything is added makes the object remember "none", which the next AddComponent
  // must undo. The early question for Special does the same for the derived type.
  EXPECT_EQ(o.GetComponent<Recorder>(), nullptr);
  Recorder& plain = o.AddComponent<Recorder>();
  EXPECT_EQ(o.GetComponent<Recorder>(), &plain);
  EXPECT_EQ(o.GetComponent<Special>(), nullptr);
  Special& special = o.AddComponent<Special>();
  EXPECT_EQ(o.GetComponent<Special>(), &special);
  EXPECT_EQ(o.GetComponent<Behaviour>(), &plain) << "the first of a base type";
  // Before the Step the component still exists but is already skipped, so the look-up moves on to
  // the derived one.
  world.Destroy(plain);
  EXPECT_EQ(o.GetComponent<Recorder>(), &special) << "a component being destroyed is not found";
  world.Step(0.02f);
  EXPECT_EQ(o.GetComponent<Recorder>(), &special);
  EXPECT_EQ(o.GetComponent<Behaviour>(), &special);
  o.RemoveComponent(special);
  world.Step(0.02f);
  EXPECT_EQ(o.GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(o.GetComponent<Special>(), nullptr);
  Recorder& again = o.AddComponent<Recorder>();
  EXPECT_EQ(o.GetComponent<Recorder>(), &again);
}

// Counts the physics steps in which the victim could still be reached, destroying it each time.
struct DestroysOtherInFixedUpdate : Behaviour {
  Ref<GameObject> victim;
  int seenAlive = 0;
  void FixedUpdate() override {
    if (victim) {
      ++seenAlive;
      GetWorld().Destroy(*victim);
    }
  }
};

TEST_F(WorldTest, ObjectDestroyedInOnePhysicsStepIsGoneInTheNext) {
  GameObject& victim = world.CreateGameObject("victim");
  auto& killer = world.CreateGameObject("killer").AddComponent<DestroysOtherInFixedUpdate>();
  killer.victim = victim;
  // The first step sees the victim and destroys it; the second must find the reference empty. If
  // removal waited for the end of the frame, seenAlive would be 2.
  world.Step(0.04f);  // two physics steps in one frame
  EXPECT_EQ(killer.seenAlive, 1);
  EXPECT_FALSE(killer.victim);
}

TEST_F(WorldTest, DelayedDestroyWaitsForGameTime) {
  Ref<GameObject> o = world.CreateGameObject("a");
  world.Destroy(*o, 0.5f);
  // 0.4 s is short of the 0.5 s delay; the further 0.2 s brings the total to 0.6 s and passes it.
  world.StepSeconds(0.4f);
  EXPECT_TRUE(o);
  world.StepSeconds(0.2f);
  EXPECT_FALSE(o);
}

TEST_F(WorldTest, LookUpsSeeActiveObjectsOnly) {
  GameObject& a = world.CreateGameObject("a");
  a.SetTag("Spawnpoint");
  GameObject& b = world.CreateGameObject("b");
  b.SetTag("Spawnpoint");
  b.SetActive(false);
  EXPECT_EQ(world.Find("a"), &a);
  EXPECT_EQ(world.Find("b"), nullptr);
  EXPECT_EQ(world.FindGameObjectsWithTag("Spawnpoint").size(), 1u);
  b.AddComponent<Recorder>();
  EXPECT_EQ(world.FindObjectOfType<Recorder>(), nullptr);
  // The argument true takes in inactive objects, which the plain look-up above leaves out.
  EXPECT_EQ(world.FindObjectsOfType<Recorder>(true).size(), 1u);
  EXPECT_NE(a.transform().GetComponent<Transform>(), nullptr);
}

// One variable for the whole program, whose value depends on the world of the innermost
// World::Scope.
PeerLocal<int> peerCounter{7};

TEST(PeerLocalTest, EachWorldHasItsOwnValueStartingFromTheDefault) {
  World host("host");
  World client("client");
  {
    World::Scope s(host);
    peerCounter = 1;
  }
  {
    World::Scope s(client);
    EXPECT_EQ(peerCounter.Get(), 7);
    peerCounter = 2;
  }
  // Back in the host's scope the value is 1, untouched by the client's 2. The scope opened below
  // for the fresh world takes over from this one while both are alive.
  World::Scope s(host);
  EXPECT_EQ(peerCounter.Get(), 1);
  World fresh("fresh");
  World::Scope f(fresh);
  EXPECT_EQ(peerCounter.Get(), 7);
}

TEST_F(WorldTest, TransformHierarchyKeepsWorldPose) {
  GameObject& parent = world.CreateGameObject("p");
  parent.transform().SetPosition({1, 2, 3});
  parent.transform().SetRotation(Euler(0, 90, 0));
  parent.transform().SetLocalScale({2, 2, 2});
  GameObject& child = world.CreateGameObject("c");
  child.transform().SetPosition({1, 2, 5});
  // With true the world pose is kept and the local one worked out: the offset (0, 0, 2) is 2 along
  // the turned parent's -X, and its scale of 2 halves that to -1.
  child.transform().SetParent(&parent.transform(), true);
  Vector3 p = child.transform().Position();
  EXPECT_NEAR(p.z, 5, 1e-4);
  EXPECT_NEAR(child.transform().LocalPosition().x, -1, 1e-4);  // +Z of the world is -X of a parent turned right
  // With false the local values are kept instead, so the local x of -1 becomes the world x.
  child.transform().SetParent(nullptr, false);
  EXPECT_NEAR(child.transform().Position().x, -1, 1e-4);
  EXPECT_EQ(parent.transform().Find("c"), nullptr);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

struct LateSystem : WorldSystem {
  explicit LateSystem(World& w) : WorldSystem(w) {}
  int frames = 0;
  void FrameBegin() override { ++frames; }
};

// Creates LateSystem from inside FrameBegin. Its order of -10 puts it ahead of LateSystem's 0, so
// a system that joined at once would still be reached in the same phase.
struct MakesASystem : WorldSystem {
  explicit MakesASystem(World& w) : WorldSystem(w) {}
  int Order() const override { return -10; }
  void FrameBegin() override { world().GetSystem<LateSystem>(); }
};

// Notes, when it is destroyed, whether its scene was unloading then.
struct UnloadWatcher : Behaviour {
  // Must be set before the object is destroyed, as OnDestroy uses it unchecked.
  std::vector<bool>* seen = nullptr;
  void OnDestroy() override { seen->push_back(IsSceneUnloading()); }
};

TEST_F(WorldTest, OnDestroyTellsWhetherItsSceneIsUnloading) {
  // Local to the test while the world belongs to the fixture, so each watcher in that world has to
  // be destroyed before the test ends.
  std::vector<bool> seen;
  auto watch = [&](const char* name) -> GameObject& {
    GameObject& o = world.CreateGameObject(name);
    o.AddComponent<UnloadWatcher>().seen = &seen;
    return o;
  };
  world.Destroy(watch("destroyed in play"));
  world.Step(0.02f);
  EXPECT_EQ(seen, std::vector<bool>{false});

  // A kept object that a handler of the unloading scene destroys is not itself unloading.
  GameObject& kept = watch("kept");
  world.DontDestroyOnLoad(kept);
  struct DestroysKept : Behaviour {
    GameObject* kept = nullptr;
    void OnDestroy() override { GetWorld().Destroy(*kept); }
  };
  watch("in the scene").AddComponent<DestroysKept>().kept = &kept;
  seen.clear();
  world.BeginScene("next", 1);
  // The scene's object goes first and reads true; its handler then destroys the kept object, which
  // reads false although it goes during the same scene change.
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  EXPECT_FALSE(world.IsSceneUnloading(world.ActiveScene().id));

  seen.clear();
  {
    // Tearing down a whole world counts as unloading its scene, so the watcher reads true.
    World doomed("doomed");
    GameObject& o = doomed.CreateGameObject("torn down");
    o.AddComponent<UnloadWatcher>().seen = &seen;
  }
  EXPECT_EQ(seen, std::vector<bool>{true});
}

TEST(WorldSystems, ASystemMadeDuringAPhaseJoinsTheNextOne) {
  World world;
  world.GetSystem<MakesASystem>();
  world.Step(0.02f);
  world.Step(0.02f);
  ASSERT_NE(world.FindSystem<LateSystem>(), nullptr);
  // Two frames ran, but LateSystem was made during the first one's FrameBegin and counts only the
  // second.
  EXPECT_EQ(world.FindSystem<LateSystem>()->frames, 1);
}

}  // namespace
}  // namespace platform
