/*
 * Listens to the weapon rig's shots and, while the C4 is held, asks for a blast of each C4 charge
 * this peer owns. The rig must exist when the model awakes, or nothing is subscribed.
 */
#include "combat/c4_weapon.h"

#include "combat/explosive.h"
#include "combat/throwable.h"
#include "combat/weapon_controller.h"
#include "platform/net/network_object.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"

void C4weapon::Awake() {
  WeaponController* rig = WeaponController::instance.Get().Get();
  if (!rig) return;
  // The handler can outlive this model, so it captures a Ref and stops when that comes back empty.
  const platform::Ref<C4weapon> self(this);
  rig->onShot.Subscribe([self] {
    C4weapon* weapon = self.Get();
    WeaponController* controller = WeaponController::instance.Get().Get();
    if (!weapon || !controller) return;
    const WeaponData* held = controller->GetSelectedweaponData();
    if (held && held->name == "C4") DetonateOwnCharges(weapon->GetWorld());
  });
}

void C4weapon::DetonateOwnCharges(platform::World& world) {
  for (Throwable* thrown : world.FindObjectsOfType<Throwable>()) {
    if (thrown->type != Throwable::ThrowableType::C4) continue;
    const platform::NetworkObject* identity = thrown->GetNetworkObject();
    if (!identity || !identity->IsOwner()) continue;
    if (Explosive* charge = thrown->GetComponent<Explosive>()) charge->ExplodeOnServer_ServerRpc();
  }
}
