/*
 * Runs the local player's held weapon. Each frame Update finds the row for the item in hand, moves
 * the muzzle effects, fires if allowed, completes a reload and casts the look ray that drives the
 * HUD's buttons. The animator acts as the state machine: its Take and Reload states decide when a
 * shot or reload may happen. Ammunition is kept on the inventory item, while `elapsed` is the
 * cooldown that Shoot sets and Update runs down.
 */
#include "combat/weapon_controller.h"

#include "combat/inventory_world_item.h"
#include "combat/player_inventory.h"
#include "core/hand_sway.h"
#include "core/network_player.h"
#include "core/networking.h"
#include "core/player_camera_control.h"
#include "core/player_controller.h"
#include "core/ui_buttons.h"
#include "modes/gamemode_manager.h"
#include "platform/input/input.h"
#include "platform/object/game_object.h"
#include "platform/object/layers.h"
#include "platform/object/random.h"
#include "platform/object/world.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/time/clock.h"
#include "world/building.h"

namespace {

using platform::Vector3;

void SetShown(platform::GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

void SetShown(const platform::Ref<platform::GameObject>& object, bool shown) { SetShown(object.Get(), shown); }

void ShowButton(const UiButtons::Object& button, bool shown) {
  if (button) button->SetActive(shown);
}

}  // namespace

WeaponController::WeaponController() {
  RegisterServerRpc(kSpawnProjectileCall, &WeaponController::SpawnProjectileReceived);
  RegisterServerRpc(kShotSoundServerCall, &WeaponController::ShotSoundServerReceived);
  RegisterClientRpc(kShotSoundClientCall, &WeaponController::ShotSoundClientReceived);
}

InventoryItem* WeaponController::Held() const {
  PlayerInventory* inventory = PlayerInventory::instance.Get().Get();
  return inventory ? inventory->WeaponInHands.get() : nullptr;
}

WeaponData* WeaponController::GetSelectedweaponData() const {
  InventoryItem* held = Held();
  if (!held || !held->WeaponData) return nullptr;
  // The row is matched by name and not by address. The result is null with empty hands or when no
  // row has that name, and callers have to check for it.
  for (const WeaponData& row : weapons) {
    if (row.name == held->WeaponData->name) return const_cast<WeaponData*>(&row);
  }
  return nullptr;
}

WeaponData* WeaponController::GetWeaponData(const std::string& s) {
  for (WeaponData& row : weapons) {
    if (row.name == s) return &row;
  }
  return nullptr;
}

// Compares addresses, so the pointer must point into `weapons` itself; a copy of a row, or null,
// gives -1.
std::int32_t WeaponController::IndexOf(const WeaponData* row) const {
  for (std::size_t i = 0; i < weapons.size(); ++i) {
    if (&weapons[i] == row) return static_cast<std::int32_t>(i);
  }
  return -1;
}

platform::RaycastHit WeaponController::GetCameraHit(float distance) const {
  platform::RaycastHit result;
  platform::Camera* camera = platform::Camera::Main();
  if (!camera) return result;
  const Vector3 origin = camera->transform().Position();
  const Vector3 forward = camera->transform().Forward();
  const platform::LayerMask mask = ~platform::Layers::GetMask({"LocalPlayer"});
  auto& physics = GetWorld().GetSystem<platform::PhysicsWorld>();
  if (auto hit = physics.Raycast(origin, forward, distance, mask, platform::QueryTriggers::Ignore)) return *hit;
  // A miss still yields a usable aim point at the far end of the ray, with no collider set.
  // Without a camera the result stays at its defaults.
  result.point = origin + forward * distance;
  result.distance = distance;
  return result;
}

bool WeaponController::InTakeState() const {
  if (!HandAnim) return false;
  const platform::AnimatorStateInfo state = HandAnim->GetCurrentAnimatorStateInfo();
  // The weapon counts as ready once 90% of its Take animation has played.
  return state.IsTag("Take") && state.normalizedTime >= 0.9f;
}

bool WeaponController::CanShoot() const {
  const InventoryItem* held = Held();
  return held && held->Ammo > 0 && Shooting && InTakeState();
}

bool WeaponController::FireGateOpen(const WeaponData& sel, const InventoryItem& held) const {
  if (!Shooting || PlayerController::IsRunning() || !HandAnim) return false;
  const platform::AnimatorStateInfo state = HandAnim->GetCurrentAnimatorStateInfo();
  const WeaponData& row = *held.WeaponData;
  // A shotgun, with at least one pellet, may also fire out of its reload, which loads shell by
  // shell. Other weapons have to wait for Take.
  const bool ready = (state.IsTag("Take") && state.normalizedTime >= 0.9f) ||
                     (state.IsTag("Reload") && row.shotgunPellets >= 1);
  if (!ready) return false;
  if (!sel.melee && held.Ammo <= 0 && !row.CustomAmmunitionSpend) return false;
  // While the weapon's own hit animation plays the gate stays shut, which paces weapons without an
  // interval of their own. For a row named BuildingHammer that state is BuildingHammerHit.
  return !state.IsName(sel.name + "Hit");
}

void WeaponController::OnShootButtonDown() {
  Shooting = true;
  shotSemi = true;
}

void WeaponController::Update() {
  if (platform::Input::GetKeyUp(platform::KeyCode::R)) Reload();
  // Comes before the early return, so the cooldown keeps running with empty hands.
  if (elapsed >= 0) elapsed -= platform::Time::DeltaTime();
  WeaponData* sel = GetSelectedweaponData();
  InventoryItem* held = Held();
  if (!sel || !held || !held->WeaponData) return;
  platform::Camera* camera = platform::Camera::Main();
  if (sel->Muzzle && camera) {
    const Vector3 forward = camera->transform().Forward();
    const Vector3 muzzle = sel->Muzzle->Position();
    if (MuzzleFlash) MuzzleFlash->transform().SetPositionAndRotation(muzzle, platform::LookRotation(forward));
    if (Tracer) Tracer->transform().SetPositionAndRotation(muzzle + forward, platform::LookRotation(forward));
  }
  // Clearing the flag first makes one press place at most one piece, even when building is not
  // possible at the moment. The piece is paid for now but built at the end of the frame.
  if (shotSemi && sel->name == "BuildingHammer") {
    shotSemi = false;
    Building* building = Building::instance.Get().Get();
    if (building && building->canbuild && held->Ammo >= 1) {
      StartCoroutine(BuildAtFrameEnd());
      PlayerInventory* inventory = PlayerInventory::instance.Get().Get();
      if (!inventory->InfiniteSupply) {
        held->Ammo -= 1;
        inventory->UpdateAmmoText();
      }
    }
  }
  if (FireGateOpen(*sel, *held)) Shoot(*sel);
  CompleteReload();
  LookAround();
}

platform::Routine WeaponController::BuildAtFrameEnd() {
  co_await platform::EndOfFrame();
  // Looked up again because the instance may have gone between the request and the end of the
  // frame.
  if (Building* building = Building::instance.Get().Get()) building->Build(Vector3(0), Vector3(0));
}

// Can run on many frames while the trigger is held. The checks on `elapsed` keep the network call,
// the flash and the timed shot to one per interval, and it is reset near the end because the
// blocks before it still need the old value.
void WeaponController::Shoot(const WeaponData& sel) {
  shotSemi = false;
  if (!sel.ProceduralRecoil) {
    HandAnim->Play(sel.name + "Hit");
  } else if (elapsed <= 0) {
    HandAnim->SetTrigger("ResetReload");
    if (HandSway* sway = HandSway::instance.Get().Get()) sway->ApplyRecoil(*sel.ProceduralRecoil);
  }
  if (elapsed <= 0 && !Networking::RunningSingleplayer.Get()) {
    // The network player may not have existed yet in Awake, so it is fetched on the first shot
    // that needs it. A host tells all clients directly; a client has to ask the server.
    if (!nply) nply = PlayerController::GetLocalNetPlayer();
    if (nply && Networking::isHost()) {
      nply->OnShoot_ClientRpc(platform::RpcTargets::All());
    } else if (nply) {
      nply->OnShoot_ServerRpc();
    }
  }
  if (elapsed <= 0 && sel.Muzzle && sel.name != "Flamethrower") {
    if (MuzzleFlash) MuzzleFlash->Play();
    if (sel.shotgunPellets == 0) {
      if (Tracer) Tracer->Play();
      if (Ejection) Ejection->Play();
    }
  }
  // Melee without meleeInstant plays its swing but deals no hit here. An interval of 0 skips the
  // cooldown, leaving the pace to the animator.
  if ((!sel.melee || sel.meleeInstant) && (sel.CustomShootInterval == 0 || elapsed <= 0)) {
    OnHit();
    elapsed = sel.CustomShootInterval;
    const float yaw = platform::Random::Current().Range(-sel.Recoil.y, sel.Recoil.y);
    PlayerCameraControl::ApplyRecoil(Vector3(sel.Recoil.x, yaw, sel.AngularRecoil));
  }
}

void WeaponController::CompleteReload() {
  if (!HandAnim) return;
  const platform::AnimatorStateInfo state = HandAnim->GetCurrentAnimatorStateInfo();
  if (!state.IsTag("Reload") || state.normalizedTime < 0.8f) return;
  HandAnim->ResetTrigger("Reload");
  // The animation stays past 80% for several frames; this latch lets the first of them add the
  // ammunition and stops the rest.
  if (reloaded) return;
  reloaded = true;
  OnReloaded();
}

void WeaponController::LookAround() {
  LookingAt = nullptr;
  if (platform::Camera* camera = platform::Camera::Main()) {
    const platform::LayerMask mask = ~platform::Layers::GetMask({"LocalPlayer"});
    auto& physics = GetWorld().GetSystem<platform::PhysicsWorld>();
    if (auto hit = physics.Raycast(camera->transform().Position(), camera->transform().Forward(), kLookReach, mask,
                                   platform::QueryTriggers::Ignore)) {
      LookingAt = hit->collider;
    }
  }
  UiButtons* hud = UiButtons::instance.Get().Get();
  if (!hud) return;
  platform::GameObject* seen = LookingAt ? &LookingAt->gameObject() : nullptr;
  // On a supply crate Siege offers the shop, Building offers nothing and the other modes offer a
  // resupply. Looking away hides both buttons.
  if (seen && seen->CompareTag("SupplyCrate")) {
    const GamemodeManager::Gamemode mode = GamemodeManager::CurrentGamemode.Get();
    if (mode == GamemodeManager::Gamemode::Siege) {
      ShowButton(hud->ShopButton, true);
    } else if (mode != GamemodeManager::Gamemode::Building) {
      ShowButton(hud->ResupplyButton, true);
    }
  } else {
    ShowButton(hud->ShopButton, false);
    ShowButton(hud->ResupplyButton, false);
  }
  ShowButton(hud->PickupButton, seen && seen->CompareTag("Item"));
  if (seen && seen->CompareTag("Vehicle")) {
    hud->EnableInteractButton("Enter vehicle");
    if (hud->Interacted) {
      if (Vehicle* vehicle = seen->GetComponent<Vehicle>()) vehicle->EnterVehicle_ServerRpc();
    }
  } else {
    hud->DisableInteractButton();
  }
}

void WeaponController::Reload() {
  InventoryItem* held = Held();
  if (!held || !held->WeaponData || held->ReserveAmmo == 0) return;
  if (!InTakeState()) return;
  if (held->Ammo == held->WeaponData->MaxAmmo) return;
  onReload.Invoke();
  // Arms CompleteReload, which adds the ammunition later; nothing is loaded at this point.
  reloaded = false;
  HandAnim->ResetTrigger("ResetReload");
  HandAnim->SetTrigger("Reload");
  PlayReloadSound();
}

void WeaponController::OnReloaded() {
  InventoryItem* held = Held();
  PlayerInventory* inventory = PlayerInventory::instance.Get().Get();
  if (!held || !held->WeaponData || !inventory) return;
  const WeaponData& record = *held->WeaponData;
  const bool infinite = inventory->InfiniteSupply;
  if (record.shotgunPellets == 0) {
    // Really what would be left in reserve after filling up. With 5 loaded, 20 in reserve and room
    // for 30 it is -5, so all 20 go in and 25 are loaded. With 10 and 50 it is 30, which stays in
    // reserve while the magazine is full.
    const std::int32_t missing = held->Ammo + held->ReserveAmmo - record.MaxAmmo;
    if (missing < 0) {
      held->Ammo += held->ReserveAmmo;
      if (!infinite) held->ReserveAmmo = 0;
    } else {
      if (!infinite) held->ReserveAmmo = missing;
      held->Ammo = record.MaxAmmo;
    }
    inventory->UpdateAmmoText();
    return;
  }
  // Shotguns take one shell per pass. Until the magazine is full or the reserve is empty,
  // `reloaded` goes back to false and the animation is replayed, so CompleteReload comes here
  // again for the next shell.
  held->Ammo += 1;
  if (!infinite) held->ReserveAmmo -= 1;
  inventory->UpdateAmmoText();
  const bool full = held->Ammo == record.MaxAmmo || held->ReserveAmmo == 0;
  reloaded = full;
  HandAnim->SetBool("FullyReloaded", full);
  if (!full) HandAnim->Play("ShotGunReload", 0.1f);
}

void WeaponController::ThrowButtonPressed() {
  InventoryItem* held = Held();
  PlayerInventory* inventory = PlayerInventory::instance.Get().Get();
  if (!held || !held->WeaponData || held->Ammo <= 0 || !InTakeState()) return;
  HandAnim->Play(held->WeaponData->name + "Throw");
  // Spent at the press, while the projectile appears 0.3 s later.
  held->Ammo -= 1;
  inventory->UpdateAmmoText();
  StartCoroutine(ThrowLater(GetSelectedweaponData()));
}

platform::Routine WeaponController::ThrowLater(WeaponData* row) {
  // The server is sent an index, as an address means nothing on another machine. The camera is
  // read after the wait, so the throw goes where the player looks at release.
  const std::int32_t index = IndexOf(row);
  co_await platform::WaitSeconds{0.3};
  platform::Camera* camera = platform::Camera::Main();
  if (!row || row->Projectile.Empty() || !camera) co_return;
  const Vector3 position = camera->transform().Position();
  const Vector3 forward = camera->transform().Forward();
  if (Networking::isHost() || Networking::RunningSingleplayer.Get()) {
    const platform::NetworkManager* manager = GetNetworkManager();
    SpawnProjectile(row->Projectile, position, forward, manager ? manager->LocalClientId() : 0);
  } else {
    SpawnProjectile_ServerRpc(index, position, forward);
  }
}

void WeaponController::PickupButtonPressed() {
  if (!LookingAt) return;
  if (InventoryWorldItem* item = LookingAt->gameObject().GetComponent<InventoryWorldItem>()) item->PickUp();
}

void WeaponController::UpdateViewmodel(const std::string& weapon) {
  // Drops a press made with the previous weapon so that it does not carry over to this one.
  shotSemi = false;
  if (HandAnim) {
    HandAnim->ResetTrigger("Hit");
    HandAnim->ResetTrigger("Reload");
  }
  for (const WeaponData& row : weapons) {
    const bool shown = row.name == weapon;
    for (const auto& extra : row.AdditionalObjects) SetShown(extra, shown);
    SetShown(row.ViewModel, shown);
    // Comparing the id keeps the selection animation from restarting when the same weapon is shown
    // again.
    if (shown && HandAnim && HandAnim->GetInteger("WeaponId") != row.Weaponid) {
      HandAnim->Play("WeaponSelection");
      HandAnim->SetInteger("WeaponId", row.Weaponid);
    }
  }
}

void WeaponController::PlayRigSound(const std::string& clip) {
  if (!audioSource || clip.empty()) return;
  // A random pitch within 10% either way keeps repeated sounds from being identical.
  audioSource->pitch = platform::Random::Current().Range(0.9f, 1.1f);
  audioSource->PlayOneShot(clip, 1);
}

void WeaponController::PlayReloadSound() {
  if (const WeaponData* sel = GetSelectedweaponData()) PlayRigSound(sel->ReloadSound);
}

void WeaponController::PlayTimedReloadSound() {
  if (const WeaponData* sel = GetSelectedweaponData()) PlayRigSound(sel->TimedReloadSound);
}

void WeaponController::PlayShellSound() {
  if (const WeaponData* sel = GetSelectedweaponData()) PlayRigSound(sel->ShellDropSound);
}

void WeaponController::Awake() {
  instance = this;
  if (!Networking::RunningSingleplayer.Get()) nply = PlayerController::GetLocalNetPlayer();
}

void WeaponController::Start() {
  PlayerInventory* inventory = PlayerInventory::instance.Get().Get();
  // Shows the view model of a weapon that was already in hand before this controller started.
  if (inventory && inventory->WeaponInHands) UpdateViewmodel(inventory->GetWeaponInHands());
}
