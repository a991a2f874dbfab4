/*
 * Passes each animation event to a WeaponController looked up among the parents at the moment of
 * the event; hands with no rig above them drop it.
 */
#include "core/hands_viewmodel.h"

#include "combat/weapon_controller.h"
#include "platform/object/game_object.h"

void HandsViewmodel::OnHit() {
  if (WeaponController* rig = GetComponentInParent<WeaponController>()) rig->OnHit();
}

void HandsViewmodel::PlayTimedReloadSound() {
  if (WeaponController* rig = GetComponentInParent<WeaponController>()) rig->PlayTimedReloadSound();
}

void HandsViewmodel::PlayShellSound() {
  if (WeaponController* rig = GetComponentInParent<WeaponController>()) rig->PlayShellSound();
}
