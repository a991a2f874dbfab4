/*
 * Steps a small world and checks how many particles exist, how they move and fade, and what
 * reaches the renderer. The first fixture hands out systems that are stopped and have no steady
 * rate, so a test sees only the emission it asks for. The second adds a camera and reads the
 * particle batches that the null backend recorded for the first view.
 */
#include "platform/fx/particle_system.h"

#include <gtest/gtest.h>

#include "platform/base/log.h"
#include "platform/object/world.h"
#include "platform/render/camera.h"
#include "platform/render/null_backend.h"
#include "platform/render/renderer.h"

namespace platform {
namespace {

class ParticleSystemTest : public ::testing::Test {
 protected:
  ParticleSystem& Make(const char* name, Transform* parent = nullptr) {
    GameObject& o = world.CreateGameObject(name, parent);
    ParticleSystem& s = o.AddComponent<ParticleSystem>();
    // playOnAwake is on by default, so the new system may already be emitting, and Play would then
    // return early. Stopping and clearing it lets each test start from time 0 with its own
    // settings.
    s.Stop(false, true);
    s.rateOverTime = 0;
    return s;
  }
  World world{"fx"};
  // Declared after world, so it is destroyed before it.
  World::Scope scope{world};
};

TEST_F(ParticleSystemTest, BurstAgesUnderGravityAndStops) {
  ParticleSystem& s = Make("Debris");
  s.transform().SetPosition({0, 10, 0});
  s.looping = false;
  s.duration = 0.5f;
  s.bursts = {{0, 20}};
  s.startLifetime = {1, 1};
  s.startSpeed = {4, 4};
  s.startSize = {2, 2};
  s.shapeAngle = 0;
  s.gravityModifier = 1;
  s.startColor = {1, 0.5f, 0, 1};
  s.colorOverLifetimeEnd = {1, 1, 1, 0};
  s.sizeOverLifetimeEnd = 0;
  s.Play();
  world.Step(0.02f);
  // The burst at time 0 fires in the very first step, and its particles still have age 0 because
  // ageing runs before emission.
  EXPECT_EQ(s.ParticleCount(), 20);
  world.StepSeconds(0.5f, 0.02f);
  ASSERT_EQ(s.ParticleCount(), 20);
  const Particle& p = s.Particles()[0];
  EXPECT_NEAR(p.age, 0.5f, 0.021f);
  EXPECT_NEAR(p.position.z, 4 * p.age, 0.01f);  // straight along forward
  // After about 0.5 s the fall is near 1.2; the test asks for 0.98, which leaves room for the step
  // size.
  EXPECT_LT(p.position.y, 10 - 0.5f * 9.81f * 0.2f);  // falling
  // The lifetime is 1 s, so age is also the share of life used up: alpha goes from 1 to 0 and the
  // size from 2 to 0 along with it.
  EXPECT_NEAR(p.color.a, 1 - p.age, 0.01f);
  EXPECT_NEAR(p.color.g, 0.5f, 1e-4f);
  EXPECT_NEAR(p.size, 2 * (1 - p.age), 0.01f);
  EXPECT_FALSE(s.IsEmitting());  // past its duration
  EXPECT_TRUE(s.IsPlaying());
  world.StepSeconds(0.6f, 0.02f);
  EXPECT_EQ(s.ParticleCount(), 0);
  EXPECT_FALSE(s.IsPlaying());
}

TEST_F(ParticleSystemTest, SteadyRateAndLoopingBurstsEmitOverTime) {
  ParticleSystem& s = Make("Smoke");
  s.rateOverTime = 50;
  s.duration = 1;
  s.bursts = {{0.5f, 3}};
  // Longer than the whole test, so no particle dies and the count is all that was emitted.
  s.startLifetime = {10, 10};
  s.Play();
  world.StepSeconds(2.0f, 0.02f);
  // 100 from the rate, 3 from each of the two loops' bursts.
  EXPECT_NEAR(s.ParticleCount(), 106, 1);
  s.maxParticles = 110;
  // Another second would add 50 from the rate and 3 from a burst, about 159 in all, so the limit
  // is what holds the count at 110.
  world.StepSeconds(1.0f, 0.02f);
  EXPECT_EQ(s.ParticleCount(), 110);
}

TEST_F(ParticleSystemTest, PlayAndStopReachChildren) {
  ParticleSystem& parent = Make("Explosion");
  ParticleSystem& child = Make("Sparks", &parent.transform());
  for (ParticleSystem* s : {&parent, &child}) {
    s->bursts = {{0, 5}};
    s->startLifetime = {3, 3};
  }
  parent.Play();
  world.Step(0.02f);
  EXPECT_EQ(child.ParticleCount(), 5);
  EXPECT_TRUE(child.IsEmitting());
  parent.Stop();
  EXPECT_FALSE(child.IsEmitting());
  EXPECT_TRUE(child.IsPlaying());  // its particles live on
  parent.Stop(true, true);
  EXPECT_FALSE(child.IsPlaying());
  EXPECT_EQ(parent.ParticleCount(), 0);
  // Both systems were stopped and cleared just above, so a particle in the child could only come
  // from this call reaching it.
  parent.Play(false);
  world.Step(0.02f);
  EXPECT_EQ(parent.ParticleCount(), 5);
  EXPECT_EQ(child.ParticleCount(), 0);
}

TEST_F(ParticleSystemTest, ConeAndStartRangesBoundTheParticles) {
  ParticleSystem& s = Make("Spray");
  s.shapeAngle = 30;
  s.startSpeed = {2, 3};
  s.startSize = {0.5f, 1};
  // Emitted directly with no step after it, so speeds and sizes are still those given at birth.
  s.Emit(200);
  for (const Particle& p : s.Particles()) {
    float speed = glm::length(p.velocity);
    EXPECT_GE(speed, 2 - 1e-4f);
    EXPECT_LE(speed, 3 + 1e-4f);
    EXPECT_LE(Angle(p.velocity, axis::Forward), 30 + 1e-2f);
    EXPECT_GE(p.size, 0.5f);
    EXPECT_LE(p.size, 1);
  }
}

// What the renderer is asked to draw of particles, read from the null backend.
class ParticleDrawTest : public ParticleSystemTest {
 protected:
  void SetUp() override {
    camera = &world.CreateGameObject("Camera").AddComponent<Camera>();
    camera->transform().SetPosition({0, 0, -10});
  }
  // Draws one frame and returns the batches of the first view. The reference leads into the
  // backend's record, so read it before the next step. The cast needs the world's renderer to run
  // on the null backend.
  const std::vector<ParticleBatch>& Drawn() {
    world.Step(0.02f);
    auto& null = static_cast<NullBackend&>(world.GetSystem<Renderer>().Backend());
    return null.LastViews().at(0).particles;
  }
  // With no speed, gravity or shape radius the particles stay at the object's position, and since
  // Play is not called their number stays at count until they die of age.
  ParticleSystem& Still(const char* name, Vector3 at, int count) {
    ParticleSystem& s = Make(name);
    s.transform().SetPosition(at);
    s.startSpeed = {0, 0};
    s.startSize = {0.5f, 0.5f};
    s.startColor = {1, 0.5f, 0, 1};
    s.Emit(count);
    return s;
  }
  Camera* camera = nullptr;
};

TEST_F(ParticleDrawTest, EachLiveSystemIsOneBatchOfItsParticlesFarToNear) {
  Still("Near", {0, 0, 0}, 3);
  // Created last but expected first, so the order must come from depth. The different counts tell
  // the two batches apart.
  Still("Far", {0, 0, 20}, 2);
  const auto& batches = Drawn();
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0].quads.size(), 2u) << "the farther system first";
  EXPECT_EQ(batches[1].quads.size(), 3u);
  EXPECT_GT(batches[0].viewDepth, batches[1].viewDepth);
  const ParticleQuad& q = batches[1].quads[0];
  EXPECT_NEAR(glm::distance(q.position, Vector3(0)), 0, 1e-4f);
  EXPECT_FLOAT_EQ(q.size, 0.5f);
  EXPECT_FLOAT_EQ(q.color.g, 0.5f);
  EXPECT_EQ(batches[1].material, nullptr);
  EXPECT_EQ(world.GetSystem<Renderer>().Stats().drawCalls, 2);
}

TEST_F(ParticleDrawTest, HiddenSystemsAreNotDrawn) {
  struct Case {
    const char* what;
    void (*hide)(ParticleSystem&, Camera&);
  };
  const Case cases[] = {
      {"disabled", [](ParticleSystem& s, Camera&) { s.SetEnabled(false); }},
      {"inactive", [](ParticleSystem& s, Camera&) { s.gameObject().SetActive(false); }},
      {"culled by layer", [](ParticleSystem& s, Camera& c) { s.gameObject().SetLayer(5); c.cullingMask = ~Layers::Bit(5); }},
      {"cleared", [](ParticleSystem& s, Camera&) { s.Clear(); }},
      {"destroyed", [](ParticleSystem& s, Camera&) { Destroy(s.gameObject()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParticleSystem& s = Still(c.what, {0, 0, 0}, 4);
    // One case destroys the object itself, so the cleanup below asks this reference whether it
    // still exists.
    const Ref<GameObject> object(s.gameObject());
    // The layer case narrows the mask, and the camera is shared by all the cases.
    camera->cullingMask = Layers::kAll;
    // Shows that the system is drawn before it is hidden; otherwise the empty result below would
    // prove nothing.
    ASSERT_EQ(Drawn().size(), 1u);
    c.hide(s, *camera);
    EXPECT_TRUE(Drawn().empty());
    if (GameObject* o = object.Get()) Destroy(*o);
    world.Step(0.02f);
  }
}

TEST_F(ParticleDrawTest, AMissingMaterialIsReportedOnceAndDrawsTheDisc) {
  ParticleSystem& s = Still("Flash", {0, 0, 0}, 1);
  s.material = "NoSuchParticleMaterial";
  LogCapture log;
  EXPECT_EQ(Drawn().at(0).material, nullptr);
  // A second frame with the same name must not look it up again, so the log still holds one error.
  Drawn();
  EXPECT_EQ(log.Count(LogLevel::Error, "NoSuchParticleMaterial"), 1);
}

}  // namespace
}  // namespace platform
