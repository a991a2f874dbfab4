/*
 * Drives a single soldier on the host: Start selects its first weapon by name, and each Update
 * sends it toward the local player's living avatar, turns it and lets it fire.
 */
#include "modes/ai_test_driver.h"

#include "core/network_player.h"
#include "core/networking.h"
#include "modes/ai_base.h"
#include "modes/ai_target.h"
#include "modes/ai_weapons.h"
#include "platform/object/game_object.h"

void AiTestDriver::Start() {
  AiWeapons* weapons = Soldier ? Soldier->GetComponent<AiWeapons>() : nullptr;
  if (!Networking::isHost() || !weapons || weapons->Weapons.empty()) return;
  weapons->SwitchWeapon_ClientRpc(weapons->Weapons.front().WeaponName);
}

void AiTestDriver::Update() {
  AiBase* ai = Soldier.Get();
  AiWeapons* weapons = ai ? ai->GetComponent<AiWeapons>() : nullptr;
  NetworkPlayer* avatar = NetworkPlayer::ClientPlayer.Get().Get();
  AiTarget* target = avatar ? avatar->GetComponent<AiTarget>() : nullptr;
  if (!Networking::isHost() || !ai || !weapons || !target || !avatar->Alive) return;
  const float distance = platform::Distance(ai->transform().Position(), target->transform().Position());
  ai->SetDefaultSpeed();
  // With a range of 12 m and a fraction of 0.6 the soldier walks until 7.2 m away; from there its
  // own position becomes the destination.
  ai->SetDestination(distance > weapons->AttackRange() * ApproachFraction ? target->transform().Position()
                                                                           : ai->transform().Position());
  ai->LookAt(target->GetPoint());
  // Between 7.2 and 12 m it fires while still walking.
  if (distance <= weapons->AttackRange() && ai->GetNearestVisibleTarget(true) == target) {
    weapons->TryShootWeapon(*target, 1, false);
  }
}
