/*
 * Shows a gun's aim, rocket count and reload on the HUD's crosshair, which is looked up on each
 * call so that a missing HUD just means nothing is drawn. The reload clock belongs to the caller,
 * and Trigger starts it and runs it down. While it runs, Trigger writes the same label as
 * ShowRockets, so ShowRockets has to come first in a frame.
 */
#include "combat/vehicle_sight.h"

#include <algorithm>
#include <string>

#include "core/ui_buttons.h"
#include "platform/object/layers.h"
#include "platform/object/world.h"
#include "platform/physics/physics_world.h"
#include "platform/time/clock.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace VehicleSight {
namespace {

platform::GameObject* Crosshair() {
  UiButtons* hud = UiButtons::instance.Get().Get();
  return hud ? hud->VehicleCrosshair.Get() : nullptr;
}

void SetText(const std::string& text) {
  if (platform::GameObject* crosshair = Crosshair()) {
    if (auto* label = crosshair->GetComponentInChildren<platform::Text>(true)) label->text = text;
  }
}

}  // namespace

void ShowRockets(int ammunition) {
  SetText(std::string(ammunition > 0 ? "1/" : "0/") + std::to_string(std::clamp(ammunition - 1, 0, 100)));
}

// `reloadElapsed` is the time left, counting down to 0. An empty gun returns before the clock is
// set, so it never starts a reload.
bool Trigger(float& reloadElapsed, float reloadDuration, int ammunition) {
  UiButtons* hud = UiButtons::instance.Get().Get();
  if (hud && hud->VehicleShootButtonDown && reloadElapsed <= 0) {
    if (ammunition < 1) return false;
    reloadElapsed = reloadDuration;
    return true;
  }
  if (reloadElapsed <= 0) return false;
  reloadElapsed -= platform::Time::DeltaTime();
  if (platform::GameObject* crosshair = Crosshair()) {
    if (auto* fill = crosshair->GetComponentInChildren<platform::Image>(true)) {
      // With 3 s in all and 1.5 s left the fill is 0.5. A duration of 0 counts as full, avoiding a
      // division by zero.
      fill->fillAmount = reloadDuration > 0 ? (reloadDuration - reloadElapsed) / reloadDuration : 1;
    }
  }
  SetText("0/" + std::to_string(ammunition));
  return false;
}

void Place(const platform::Transform& muzzle, float range, const platform::Camera* camera) {
  platform::GameObject* crosshair = Crosshair();
  if (!crosshair || !camera) return;
  auto& physics = platform::World::Current()->GetSystem<platform::PhysicsWorld>();
  const platform::Vector3 forward = muzzle.Forward();
  platform::Vector3 screen;
  if (auto hit = physics.Raycast(muzzle.Position(), forward, range, ~0u, platform::QueryTriggers::Ignore)) {
    screen = camera->WorldToScreenPoint(hit->point);
  } else {
    screen = camera->WorldToScreenPoint(muzzle.Position() + forward * range);
    screen.z = 0;
  }
  crosshair->transform().SetPosition(screen);
}

}  // namespace VehicleSight
