// Lags the first-person hands behind the look and adds the procedural weapon recoil to them.
#pragma once

#include <optional>

#include "combat/weapon_recoil.h"
#include "platform/base/math.h"
#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"

class HandSway : public platform::Behaviour {
 public:
  static inline platform::PeerLocal<platform::Ref<HandSway>> instance;

  // Fraction of the way the hands turn toward their target each frame.
  float lerp = 0.2f;
  // Largest sway angle on each axis, degrees.
  float limit = 4;
  platform::Vector3 CurrentRotation{0};
  platform::Vector3 TargetRotation{0};
  float currentZ = 0;
  float TargetZ = 0;
  // The recoil of the last shot; none before the first.
  std::optional<WeaponRecoil> Recoil;

  void ApplyRecoil(const WeaponRecoil& recoil);

  void Awake() override;
  void Update() override;

 private:
  void EaseRecoil();
  void Sway();
};
