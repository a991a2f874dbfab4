// Dead bodies: their removal timer by the settings, and with gore on the reaction to hits: head parts
// within the clamped radius, the head wear, both hands once, the paced hit sound; a body template without
// a hand warns and skips it; an operator shot in the head leaves a body without that part.
#include "core/human_ragdoll.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "combat/damagable.h"
#include "combat/destroy_timer.h"
#include "core/player_test_world.h"
#include "core/settings_manager.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/null_audio_backend.h"
#include "platform/base/log.h"
#include "platform/object/content.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/physics/box_collider.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "world/destruction_manager.h"

namespace {

using platform::GameObject;
using platform::Vector3;

// The hit point most cases use. It is also the head's origin, so head part offsets are their
// distances from the hit.
constexpr Vector3 kHit{0, 1.7f, 0};

// A body built part by part, so each part sits where a case needs it.
struct Body {
  GameObject* root = nullptr;
  HumanRagdoll* ragdoll = nullptr;
  GameObject* head = nullptr;
  GameObject* wear = nullptr;
  GameObject* leftHand = nullptr;
  GameObject* rightHand = nullptr;
  // Both hand slots share this material, which lets a case tell an untouched slot from one set to
  // Transparent.
  platform::MaterialPtr skin = std::make_shared<platform::Material>("Skin");
};

// Sets up a world with a camera and a sound player, builds bodies in it and sends them hits. Each
// case makes its own, so damage and recorded sounds don't carry over.
class BodyWorld {
 public:
  BodyWorld() {
    GameObject& camera = world.CreateGameObject("Camera");
    camera.SetTag("MainCamera");
    camera.AddComponent<platform::Camera>();
    // Level with the hit and behind it on z, with its rotation left alone, so CameraForward pushes
    // toward positive z.
    camera.transform().SetPosition({0, 1.7f, -3});
    // onDamaged plays its sound through DestructionManager::instance and stays silent without one.
    platform::Content::Instantiate(world, "World/DestructionManager");
  }

  GameObject& Part(const char* name, GameObject& parent, Vector3 position) {
    GameObject& part = world.CreateGameObject(name, &parent.transform());
    part.transform().SetPosition(position);
    return part;
  }
  platform::Rigidbody& Loose(GameObject& part) {
    platform::Rigidbody& body = part.AddComponent<platform::Rigidbody>();
    // Without gravity the parts stay where they were placed while a case lets time pass.
    body.useGravity = false;
    return body;
  }
  // Head parts 0.1, 0.3 and 0.5 m above the hit point; hands 0.3 m to either side of it.
  Body Make(bool withLeftHand = true) {
    Body b;
    b.root = &world.CreateGameObject("Body");
    // Kept inactive while it is assembled: Awake hides the stumps, subscribes to the Damagable and
    // checks for missing parts, so all of them must be in place before the body is activated at
    // the end.
    b.root->SetActive(false);
    b.root->AddComponent<Damagable>();
    b.ragdoll = &b.root->AddComponent<HumanRagdoll>();
    HumanRagdoll& r = *b.ragdoll;
    b.head = &Part("Head", *b.root, kHit);
    Loose(*b.head);
    b.head->AddComponent<platform::SphereCollider>().radius = 0.05f;
    for (float up : {0.1f, 0.3f, 0.5f}) r.HeadParts.emplace_back(&Part("HeadPart", *b.head, kHit + Vector3(0, up, 0)).transform());
    b.wear = &Part("Helmet", *b.head, kHit + Vector3(0, 0.15f, 0));
    // Worn state: collider off and body kinematic, which KnockOffHeadWear has to reverse.
    b.wear->AddComponent<platform::BoxCollider>().SetEnabled(false);
    b.wear->AddComponent<platform::Rigidbody>().isKinematic = true;
    r.HeadCollider = b.head;
    r.HeadWear = b.wear;
    r.BloodStream = &Part("BloodStream", *b.root, kHit - Vector3(0, 0.1f, 0));
    b.leftHand = &Part("LeftHand", *b.root, kHit + Vector3(-0.3f, 0, 0));
    b.rightHand = &Part("RightHand", *b.root, kHit + Vector3(0.3f, 0, 0));
    for (GameObject* hand : {b.leftHand, b.rightHand}) {
      Loose(*hand);
      hand->AddComponent<platform::SphereCollider>().radius = 0.05f;
    }
    // Without it the hand object still exists, but the ragdoll has no reference to it, as in a
    // template with an unset field.
    if (withLeftHand) r.LeftHand = &b.leftHand->transform();
    r.RightHand = &b.rightHand->transform();
    r.LeftHandBone = &Part("LeftStump", *b.root, b.leftHand->transform().Position());
    r.RightHandBone = &Part("RightStump", *b.root, b.rightHand->transform().Position());
    platform::MeshRenderer& mesh = b.root->AddComponent<platform::MeshRenderer>();
    // Slot 0 is the body itself, slots 1 and 2 are the left and right hand, matching the ids set
    // below.
    mesh.sharedMaterials = {std::make_shared<platform::Material>("Cloth"), b.skin, b.skin};
    r.Renderer = &mesh;
    r.LeftHandId = 1;
    r.RightHandId = 2;
    r.Transparent = std::make_shared<platform::Material>("Transparent");
    r.HitSound = "BodyThud";
    b.root->SetActive(true);
    return b;
  }
  void Hit(const Body& body, float radius, Vector3 at = kHit) {
    platform::RaycastHit hit;
    hit.point = at;
    // Goes through the event rather than calling onDamaged directly, so the subscription made in
    // Awake is exercised too.
    body.root->GetComponent<Damagable>()->onDamaged.Invoke(
        DamageData(hit, radius, 10, nullptr, nullptr, std::string(), DamageData::DamageType::Default));
  }
  int HitSounds() {
    // The cast holds only while the test world runs on the null audio backend, which records what
    // was played.
    auto& audio = static_cast<platform::NullAudioBackend&>(world.GetSystem<platform::AudioSystem>().Backend());
    int count = 0;
    for (const auto& play : audio.Plays()) count += play.clip == "BodyThud" ? 1 : 0;
    return count;
  }
  void Seconds(float seconds) { world.StepSeconds(seconds, 0.02f); }

  // Declared before `world`, which refers into it: members are initialised in declaration order.
  PlayerTestWorld base{false, false, false};
  platform::World& world = base.World();
};

// Covers a positive setting, the special -1 that gives 15 seconds, 0 for no timer, and a static
// body, which gets none even with the setting at 60.
TEST(RagdollTimer, TheSettingDecidesWhenABodyGoes) {
  struct Case {
    float setting;
    bool isStatic;
    float seconds;  // 0: no timer
  } const cases[] = {{60, false, 60}, {30, false, 30}, {-1, false, 15}, {0, false, 0}, {60, true, 0}};
  for (const Case& c : cases) {
    BodyWorld scene;
    SettingsManager::BodyDespawnTime = c.setting;
    GameObject& body = scene.world.CreateGameObject("Body");
    body.SetActive(false);
    // Set before activation, because Awake reads Static once, when it decides on the timer.
    body.AddComponent<HumanRagdoll>().Static = c.isStatic;
    body.SetActive(true);
    DestroyTimer* timer = body.GetComponent<DestroyTimer>();
    ASSERT_EQ(timer != nullptr, c.seconds > 0) << c.setting << (c.isStatic ? " static" : "");
    if (timer) {
      EXPECT_FLOAT_EQ(timer->seconds, c.seconds) << c.setting;
    }
  }
}

TEST(RagdollTimer, WithGoreAHitPutsTheRemovalOffAndWithoutGoreItDoesNot) {
  for (bool gore : {true, false}) {
    BodyWorld scene;
    SettingsManager::BodyDespawnTime = 30;
    SettingsManager::Gore = gore;
    Body body = scene.Make();
    platform::Ref<GameObject> root = body.root;
    scene.Seconds(20);
    // Far from every part, so nothing is severed or blown away, yet the hit still counts for the
    // timer. At 20 s it restarts the 30 seconds, moving removal from 30 s to 50 s.
    scene.Hit(body, 0.05f, {5, 5, 5});
    scene.Seconds(10.5f);
    EXPECT_EQ(static_cast<bool>(root), gore) << "at 30.5 s, gore " << gore;
    if (!gore) continue;
    scene.Seconds(19);
    EXPECT_TRUE(root) << "at 49.5 s";
    scene.Seconds(1);
    EXPECT_FALSE(root) << "at 50.5 s";
  }
}

// The parts lie 0.1, 0.3 and 0.5 from the hit. Radius 1 is cut to 0.4 and takes the first two,
// 0.05 is raised to 0.2 and takes the first, and 0.25 is used as given and also takes only the
// first.
TEST(RagdollGore, TheRadiusIsClampedAndOnlyHeadPartsInsideItGo) {
  struct Case {
    float radius;
    bool shown[3];
  } const cases[] = {{1, {false, false, true}}, {0.05f, {false, true, true}}, {0.25f, {false, true, true}}};
  for (const Case& c : cases) {
    BodyWorld scene;
    SettingsManager::Gore = true;
    Body body = scene.Make();
    scene.Hit(body, c.radius);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(body.ragdoll->HeadParts[i]->gameObject().ActiveSelf(), c.shown[i]) << c.radius << " part " << i;
    }
    // Every case loses at least the nearest part, and one is enough to start the stream.
    EXPECT_TRUE(body.ragdoll->BloodStream->ActiveSelf()) << c.radius;
  }
}

TEST(RagdollGore, TheHeadWearFallsTheHeadIsPushedAndTheWearGoesTenSecondsLater) {
  BodyWorld scene;
  SettingsManager::Gore = true;
  // No removal timer on the body, so the wear's own timer is the only one running and the body
  // must still be there at the end.
  SettingsManager::BodyDespawnTime = 0;
  Body body = scene.Make();
  EXPECT_FALSE(body.ragdoll->BloodStream->ActiveSelf());
  scene.Hit(body, 0.05f);
  EXPECT_EQ(body.wear->transform().Parent(), nullptr);
  EXPECT_TRUE(body.wear->GetComponent<platform::BoxCollider>()->Enabled());
  EXPECT_FALSE(body.wear->GetComponent<platform::Rigidbody>()->isKinematic);
  platform::Ref<GameObject> wear = body.wear;
  scene.Seconds(0.1f);
  EXPECT_GT(body.head->GetComponent<platform::Rigidbody>()->Velocity().z, 0.5f) << "pushed away from the camera";
  // Brings the time since the hit to 9.8 s, just short of the wear's ten seconds; the next step
  // passes them at 10.3 s.
  scene.Seconds(9.7f);
  EXPECT_TRUE(wear);
  scene.Seconds(0.5f);
  EXPECT_FALSE(wear);
  EXPECT_TRUE(body.root->ActiveSelf());
}

TEST(RagdollGore, OneHitSeversBothHandsAndNoHitSeversOneTwice) {
  BodyWorld scene;
  SettingsManager::Gore = true;
  Body body = scene.Make();
  HumanRagdoll& r = *body.ragdoll;
  EXPECT_FALSE(r.LeftHandBone->ActiveSelf());
  EXPECT_FALSE(r.RightHandBone->ActiveSelf());
  // From 0.15 below the head, each hand centre is about 0.34 away (the root of 0.3 squared plus
  // 0.15 squared), inside the 0.4 radius, so a single overlap finds both.
  scene.Hit(body, 0.4f, kHit - Vector3(0, 0.15f, 0));
  EXPECT_TRUE(r.LeftHandBone->ActiveSelf());
  EXPECT_TRUE(r.RightHandBone->ActiveSelf());
  EXPECT_EQ(r.Renderer->sharedMaterials[1], r.Transparent);
  EXPECT_EQ(r.Renderer->sharedMaterials[2], r.Transparent);
  EXPECT_NE(r.Renderer->sharedMaterials[0], r.Transparent);
  // Puts the skin back so that a second severing would show as Transparent again. The stump is
  // already visible, so Sever must return before it reaches the slot.
  r.Renderer->sharedMaterials[1] = body.skin;
  scene.Hit(body, 0.4f, kHit - Vector3(0, 0.15f, 0));
  EXPECT_EQ(r.Renderer->sharedMaterials[1], body.skin);
}

TEST(RagdollGore, HitsCloserThanAThirdOfASecondPlayOneSound) {
  BodyWorld scene;
  SettingsManager::Gore = true;
  Body body = scene.Make();
  scene.Hit(body, 0.05f, {5, 5, 5});
  scene.Seconds(0.2f);
  // 0.2 s after the first hit about 0.1 s of the pause is left, so this one is silent and does not
  // restart the pause.
  scene.Hit(body, 0.05f, {5, 5, 5});
  EXPECT_EQ(scene.HitSounds(), 1);
  // Now 0.6 s after the first sound, past the 0.3 s pause.
  scene.Seconds(0.4f);
  scene.Hit(body, 0.05f, {5, 5, 5});
  EXPECT_EQ(scene.HitSounds(), 2);
}

TEST(RagdollGore, WithGoreOffAHitShowsNothing) {
  BodyWorld scene;
  SettingsManager::Gore = false;
  Body body = scene.Make();
  // Wide enough to take head parts and the head wear if gore were on, so the unchanged body shows
  // that onDamaged returned first.
  scene.Hit(body, 1);
  EXPECT_TRUE(body.ragdoll->HeadParts[0]->gameObject().ActiveSelf());
  EXPECT_FALSE(body.ragdoll->LeftHandBone->ActiveSelf());
  EXPECT_NE(body.wear->transform().Parent(), nullptr);
  EXPECT_EQ(scene.HitSounds(), 0);
}

TEST(RagdollGore, ABodyWithoutAHandWarnsAndKeepsTheOtherWorking) {
  BodyWorld scene;
  SettingsManager::Gore = true;
  platform::LogCapture log;
  Body body = scene.Make(false);
  EXPECT_EQ(log.Count(platform::LogLevel::Warning, "the left hand"), 1);
  // Changed after Awake has made its checks, so no warning covers it. The list has three slots,
  // and Sever has to reject 7 itself before it shows the stump or writes to the list.
  body.ragdoll->RightHandId = 7;
  scene.Hit(body, 0.4f, kHit - Vector3(0, 0.15f, 0));
  EXPECT_FALSE(body.ragdoll->LeftHandBone->ActiveSelf());
  EXPECT_FALSE(body.ragdoll->RightHandBone->ActiveSelf()) << "a slot outside the list is skipped";
}

// Checks the shipped templates against what the ragdoll code expects: a Damagable to subscribe to,
// the parts Awake warns about, and three head parts. A template that loses a reference fails here
// with its path.
TEST(RagdollContent, EveryBodyTemplateWakesWithoutWarningsAndHidesItsStumps) {
  for (const char* path : {"Spawnables/Human", "Ai/SiegeOperatorRagdoll", "Ai/BotRagdoll"}) {
    BodyWorld scene;
    // Leaves the bodies without a removal timer.
    SettingsManager::BodyDespawnTime = 0;
    platform::LogCapture log;
    GameObject* body = platform::Content::Instantiate(scene.world, path);
    ASSERT_NE(body, nullptr) << path;
    EXPECT_EQ(log.Count(platform::LogLevel::Warning, ""), 0) << path;
    EXPECT_EQ(log.Count(platform::LogLevel::Error, ""), 0) << path;
    HumanRagdoll& r = *body->GetComponent<HumanRagdoll>();
    ASSERT_TRUE(body->GetComponent<Damagable>() && body->GetComponent<Damagable>()->OnlyDirectDamage) << path;
    EXPECT_EQ(r.HeadParts.size(), 3u) << path;
    EXPECT_FALSE(r.LeftHandBone->ActiveSelf()) << path;
    EXPECT_FALSE(r.RightHandBone->ActiveSelf()) << path;
    EXPECT_FALSE(r.BloodStream->ActiveSelf()) << path;
    EXPECT_EQ(r.HeadCollider->Tag(), "Head") << path;
    // Of these templates only the operator's has head wear; for the others an empty reference is
    // correct and must not warn.
    EXPECT_EQ(static_cast<bool>(r.HeadWear), std::string(path) == "Ai/SiegeOperatorRagdoll") << path;
  }
}

}  // namespace
