// The local player's weapon rig. Only the weapon table's names, the look ray, the flat sound source,
// the trigger state and the calls the local player, its hands and the HUD make exist so far.
#pragma once

#include <string>
#include <vector>

#include "combat/weapon_data.h"
#include "platform/audio/audio_source.h"
#include "platform/net/network_behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/physics/raycast_hit.h"

class WeaponController : public platform::NetworkBehaviour {
 public:
  static inline platform::PeerLocal<platform::Ref<WeaponController>> instance;

  std::vector<WeaponData> weapons;
  // The fire button is held.
  bool Shooting = false;
  // A press of the fire button not yet used by a single shot.
  bool shotSemi = false;
  platform::Ref<platform::AudioSource> flatAudioSource;

  // The row of the weapon in hands, or none.
  const WeaponData* GetSelectedweaponData() const;
  // A ray of `distance` from the main camera along its view, past the local player's own layer and
  // through triggers; a miss has no collider and ends at the ray's far point.
  platform::RaycastHit GetCameraHit(float distance) const;
  void OnShootButtonUp() { Shooting = false; }
  void UpdateViewmodel(const std::string& weapon);
  void OnHit();
  void PlayTimedReloadSound();
  void PlayShellSound();
  // The HUD's reload, throw and pick-up buttons; they act once the weapon table does.
  void Reload() {}
  void ThrowButtonPressed() {}
  void PickupButtonPressed() {}

  void Awake() override;
};
