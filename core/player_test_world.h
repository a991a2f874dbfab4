// A headless world with the local player's rig from its template standing on a floor, for the tests
// of the local player, its camera and its hands. The stick is a bare `Joystick` whose input the
// tests set; the world steps frames of 1/50 s, one physics step each.
#pragma once

#include <memory>

#include "ads/sdk/scripted_ad_networks.h"
#include "apps/rubble/game_types.h"
#include "combat/player_inventory.h"
#include "combat/weapon_controller.h"
#include "core/fixed_touch_field.h"
#include "core/hand_sway.h"
#include "core/joystick.h"
#include "core/networking.h"
#include "core/player_camera_control.h"
#include "core/player_controller.h"
#include "core/settings_manager.h"
#include "core/ui_buttons.h"
#include "platform/base/log.h"
#include "platform/input/scripted_input.h"
#include "platform/object/content.h"
#include "platform/object/type_registry.h"
#include "platform/object/world.h"
#include "platform/physics/box_collider.h"

class PlayerTestWorld {
 public:
  static constexpr float kFrame = 0.02f;

  explicit PlayerTestWorld(bool withFloor = true, bool withHud = true, bool withStick = true)
      : world_(std::make_unique<platform::World>("player")), scope_(*world_) {
    RegisterAllTypesOnce();
    platform::Log::SetEcho(false);
    Networking::RunningSingleplayer = true;
    ScriptedAdNetworks::Install();
    world_->BeginScene("PlayerTest", 1);
    if (withFloor) Block("Floor", {0, -0.5f, 0}, {60, 1, 60});
    if (withHud) world_->CreateGameObject("Hud").AddComponent<UiButtons>();
    if (withStick) stick = &world_->CreateGameObject("Stick").AddComponent<Joystick>();
  }
  ~PlayerTestWorld() { platform::Log::SetEcho(true); }

  platform::World& World() { return *world_; }
  platform::ScriptedInput& Script() { return script_; }

  // The rig from its template, its feet at `feet`; it wakes at once and starts with the next frame.
  PlayerController& AddPlayer(platform::Vector3 feet = {0, 0, 0}) {
    platform::GameObject* rig = platform::Content::Instantiate(*world_, "Player/LocalPlayer");
    rig->transform().SetPosition(feet + platform::Vector3(0, 1, 0));
    player = rig->GetComponent<PlayerController>();
    return *player;
  }
  // A static box of `size` centred at `centre`.
  platform::GameObject& Block(const char* name, platform::Vector3 centre, platform::Vector3 size) {
    platform::GameObject& block = world_->CreateGameObject(name);
    block.transform().SetPosition(centre);
    block.AddComponent<platform::BoxCollider>().size = size;
    return block;
  }
  void Frames(int count) { world_->StepFrames(count, kFrame); }

  platform::Vector3 Velocity() const { return player->rb->Velocity(); }
  platform::Camera& Camera() const { return *player->Camera; }
  PlayerCameraControl& Look() const { return *PlayerCameraControl::instance.Get(); }
  HandSway& Hands() const { return *HandSway::instance.Get(); }
  void HoldWeapon(const std::string& name) const {
    WeaponData* row = WeaponController::instance.Get()->GetWeaponData(name);
    PlayerInventory::instance.Get()->WeaponInHands = std::make_shared<InventoryItem>(row, 30, 90);
  }

  Joystick* stick = nullptr;
  PlayerController* player = nullptr;

 private:
  std::unique_ptr<platform::World> world_;
  platform::World::Scope scope_;
  platform::ScriptedInput script_{world_->GetSystem<platform::InputSystem>()};
};
