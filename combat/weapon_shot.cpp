// One shot of the weapon in hands (WeaponController::OnHit), its damage and hit marker, projectiles
// spawned on the host, and the rig's three remote calls.
#include <cmath>
#include <optional>
#include <vector>

#include "combat/damagable.h"
#include "combat/player_inventory.h"
#include "combat/projectile_collisions.h"
#include "combat/remote_point_reach.h"
#include "combat/rocket.h"
#include "combat/throwable.h"
#include "combat/weapon_controller.h"
#include "core/network_player.h"
#include "core/networking.h"
#include "core/player_camera_control.h"
#include "core/player_controller.h"
#include "core/ui_buttons.h"
#include "modes/gamemode_manager.h"
#include "platform/base/log.h"
#include "platform/net/network_manager.h"
#include "platform/net/network_object.h"
#include "platform/object/content.h"
#include "platform/object/game_object.h"
#include "platform/object/layers.h"
#include "platform/object/random.h"
#include "platform/object/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/ui/image.h"
#include "world/destruction_manager.h"

namespace {

using platform::Vector3;

// A shot goes through sound, ammunition and the onShot event before OnHit picks how it ends:
// nothing more for weapons with their own damage logic, a spawned projectile, a spread of pellet
// rays or a single ray. Both ray paths start at the main camera, hurt what they hit through
// DoDamageToDamagable, then ask the DestructionManager for structure damage. Sounds and projectile
// requests name the weapon by its index in weapons, so that list must have the same order on every
// peer. The index is range-checked where a row is looked up.
platform::LayerMask ShotMask() { return ~platform::Layers::GetMask({"LocalPlayer", "Ignore Raycast"}); }

// A hit without a collider gives an empty tag, which later counts as a body hit because it is not
// "Head".
std::string TagOf(const platform::RaycastHit& hit) { return hit.collider ? hit.collider->gameObject().Tag() : ""; }

// A random point inside a sphere of `radius` around the origin.
Vector3 InsideSphere(float radius) {
  // Draws points from the enclosing cube and rejects those outside the unit sphere, which keeps
  // the density even. About 52% of draws are accepted, so the loop takes about two rounds on
  // average.
  platform::Random& random = platform::Random::Current();
  for (;;) {
    const Vector3 p(random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1) return p * radius;
  }
}

// A single ray passes nullopt for the points; pellets and melee blows pass a list. Without a
// DestructionManager the request is dropped, while direct damage has already been dealt.
void AskStructureDamage(const platform::RaycastHit& first, const WeaponData& wep,
                        std::optional<std::vector<platform::RaycastHit>> points) {
  if (DestructionManager* destruction = DestructionManager::instance.Get().Get()) {
    destruction->DoDamage(first, wep.DestructionVoxelSize, wep.DestructionRadius, std::move(points), false, false);
  }
}

}  // namespace

// Returns with no side effect when weapon data, held item or main camera is absent. PelletShot and
// RayShot dereference the main camera without a test of their own and rely on this one.
void WeaponController::OnHit() {
  WeaponData* wep = GetSelectedweaponData();
  InventoryItem* held = Held();
  platform::Camera* camera = platform::Camera::Main();
  if (!wep || !held || !camera) return;
  if (HandAnim) HandAnim->ResetTrigger("Hit");
  // The random pitch is set before it is read into the network call below, so the other peers get
  // the same pitch as the shooter.
  if (audioSource) audioSource->pitch = platform::Random::Current().Range(0.9f, 1.1f);
  if (NetworkPlayer* avatar = PlayerController::GetLocalNetPlayer()) avatar->MakeVisibleForAi_ServerRpc(2);
  const std::int32_t n = IndexOf(wep);
  const Vector3 p = audioSource ? audioSource->transform().Position() : camera->transform().Position();
  const float pitch = audioSource ? audioSource->pitch : 1;
  const bool networked = !Networking::RunningSingleplayer.Get() && IsSpawned();
  // The host only broadcasts and plays nothing directly here. A client plays the sound at once and
  // asks the server to pass it on; the server leaves the sender out, so the shooter does not hear
  // it twice.
  if (networked && Networking::isHost()) {
    PlayWeaponShotSoundNetworked_ClientRpc(n, p, pitch, platform::RpcTargets::All());
  } else {
    if (networked) PlayWeaponShotSoundNetworked_ServerRpc(n, p, pitch);
    if (audioSource && !wep->HitSound.empty()) audioSource->PlayOneShot(wep->HitSound, 1);
  }
  if (!wep->melee && !wep->CustomAmmunitionSpend) {
    held->Ammo -= 1;
    if (PlayerInventory* inventory = PlayerInventory::instance.Get().Get()) inventory->UpdateAmmoText();
  }
  // Raised after the ammunition is spent, so subscribers see the new count, and before the return
  // below, so weapons with their own damage logic still notify.
  onShot.Invoke();
  if (wep->customDamageLogic) return;
  if (!wep->Projectile.Empty() && !wep->Throwable) {
    const Vector3 position = camera->transform().Position() + camera->transform().Up() * 0.25f;
    const Vector3 direction = -camera->transform().Forward();
    // The host, a singleplayer game and an unspawned rig create the projectile directly with
    // player id 0. A client sends a request without an id, and the server takes the id from the
    // call's sender.
    if (Networking::isHost() || Networking::RunningSingleplayer.Get() || !IsSpawned()) {
      SpawnProjectile(wep->Projectile, position, direction, 0);
    } else {
      SpawnProjectile_ServerRpc(n, position, direction);
    }
    return;
  }
  if (wep->shotgunPellets != 0) {
    PelletShot(*wep);
  } else {
    RayShot(*wep);
  }
}

// Each pellet deals its direct damage separately, so 8 pellets of 12 damage that all strike one
// target deal 96. Their hits are collected into one structure damage request.
void WeaponController::PelletShot(const WeaponData& wep) {
  if (audioSource && !wep.ShellDropSound.empty()) audioSource->PlayOneShot(wep.ShellDropSound, 1);
  const platform::Transform& view = platform::Camera::Main()->transform();
  auto& physics = GetWorld().GetSystem<platform::PhysicsWorld>();
  platform::Random& random = platform::Random::Current();
  std::vector<platform::RaycastHit> hits;
  for (std::int32_t i = 0; i < wep.shotgunPellets; ++i) {
    const float x = static_cast<float>(random.Range(-7, 7));
    const float y = static_cast<float>(random.Range(-7, 7));
    const float z = static_cast<float>(random.Range(-7, 7));
    // The rotation is applied to the world-space forward vector, so the three angles turn about
    // the world's axes, not the camera's.
    const Vector3 direction = platform::Euler(x, y, z) * view.Forward();
    auto hit = physics.Raycast(view.Position(), direction, kPelletReach, ShotMask(), platform::QueryTriggers::Ignore);
    if (!hit) continue;
    if (wep.PlayerDamage != 0) DoDamageToDamagable(*hit, wep);
    hits.push_back(*hit);
  }
  if (hits.empty()) return;
  // Copied, because the vector is moved away in the next call and the first hit must not depend on
  // storage that has been handed over.
  const platform::RaycastHit first = hits.front();
  AskStructureDamage(first, wep, std::move(hits));
}

void WeaponController::RayShot(const WeaponData& wep) {
  const platform::Transform& view = platform::Camera::Main()->transform();
  auto& physics = GetWorld().GetSystem<platform::PhysicsWorld>();
  const float reach = wep.melee ? kMeleeReach : kShotReach;
  auto hit = physics.Raycast(view.Position(), view.Forward(), reach, ShotMask(), platform::QueryTriggers::Ignore);
  if (!hit) return;
  if (wep.PlayerDamage != 0) DoDamageToDamagable(*hit, wep);
  // A melee blow with several hit points replaces the contact point by random points within
  // DestructionRadius of it. These entries carry just a position; their other fields keep their
  // defaults.
  if (wep.melee && wep.HitPointsCount > 1) {
    std::vector<platform::RaycastHit> points(static_cast<std::size_t>(wep.HitPointsCount));
    for (platform::RaycastHit& point : points) point.point = hit->point + InsideSphere(wep.DestructionRadius);
    // Reached when the blow lands, since a miss has already returned, so a swing through the air
    // gets no kick from here.
    PlayerCameraControl::ApplyRecoil(Vector3(wep.Recoil.x, wep.Recoil.y, wep.AngularRecoil));
    const platform::RaycastHit first = points.front();
    AskStructureDamage(first, wep, std::move(points));
    return;
  }
  AskStructureDamage(*hit, wep, std::nullopt);
}

void WeaponController::DoDamageToDamagable(const platform::RaycastHit& rhit, const WeaponData& wep) {
  if (!rhit.collider) return;
  Damagable* target = rhit.collider->gameObject().GetComponent<Damagable>();
  // Covers a collider on a child object, such as a head, whose Damagable sits higher in the
  // hierarchy.
  if (!target) target = rhit.collider->GetComponentInParent<Damagable>();
  if (!target) return;
  // Leaves before the marker and its sound, so a refused hit on a player gives the shooter no
  // feedback. The caller still asks for structure damage.
  if (target->IsPlayer() && !GamemodeManager::pvpAllowed()) return;
  const std::string tag = TagOf(rhit);
  if (target->IsPlayer() || target->IsAi()) PlayHitMarkerSound(tag);
  // A client sends just plain values, as the hit record and collider belong to its own world. The
  // host or an unspawned rig applies the damage directly with the full record.
  if (IsSpawned() && !IsHost()) {
    target->NetDamage(0, wep.PlayerDamage, tag, static_cast<std::int32_t>(DamageData::DamageType::Default));
    return;
  }
  target->Damage(DamageData(rhit, 0, wep.PlayerDamage, rhit.collider, PlayerController::GetLocalNetPlayer(), tag,
                            DamageData::DamageType::Default));
}

void WeaponController::PlayHitMarkerSound(const std::string& tag) {
  const bool head = tag == "Head";
  if (flatAudioSource) {
    const std::string& clip = head ? HeadHitMarkerSound : HitMarkerSound;
    if (!clip.empty()) flatAudioSource->PlayOneShot(clip, head ? 4.0f : 10.0f);
  }
  // The sound has already played by now, so it does not depend on a HUD being present.
  UiButtons* hud = UiButtons::instance.Get().Get();
  if (!hud || !hud->HitMarker) return;
  hud->HitMarker->SetActive(true);
  if (auto* image = hud->HitMarker->GetComponent<platform::Image>()) {
    // Set on every hit because the marker object is reused; otherwise the red of a head hit would
    // stay for the next body hit.
    image->color = head ? platform::Color{1, 0, 0, 1} : platform::Color{1, 1, 1, 1};
  }
}

// The player id serves as network owner, as owner of a Throwable or Rocket, and as the key to the
// avatar whose body the projectile ignores. An empty template or failed instantiation spawns
// nothing.
void WeaponController::SpawnProjectile(const platform::TemplateRef& projectile, Vector3 point, Vector3 forward,
                                       std::uint64_t ignorePlayer) {
  if (projectile.Empty()) return;
  platform::GameObject* copy = platform::Content::Instantiate(GetWorld(), projectile.path);
  if (!copy) return;
  platform::NetworkManager* manager = platform::NetworkManager::Singleton();
  if (auto* object = copy->GetComponent<platform::NetworkObject>()) {
    if (object->Template.empty()) object->Template = projectile.path;
    // Needs a running host; in singleplayer without one the copy stays a local object.
    if (!object->IsSpawned() && manager && manager->IsHost()) object->SpawnWithOwnership(ignorePlayer);
  }
  if (auto* thrown = copy->GetComponent<Throwable>()) thrown->owner = ignorePlayer;
  if (auto* rocket = copy->GetComponent<Rocket>()) rocket->owner = ignorePlayer;
  const NetworkPlayer* avatar = Networking::GetNetworkPlayer(ignorePlayer);
  IgnoreBody(*copy, avatar ? &avatar->gameObject() : nullptr);
  copy->transform().SetPositionAndRotation(point, platform::LookRotation(forward));
}

void WeaponController::SpawnProjectile_ServerRpc(std::int32_t weaponId, Vector3 point, Vector3 forward) {
  SendServerRpc(kSpawnProjectileCall, weaponId, point, forward);
}

void WeaponController::SpawnProjectileReceived(std::int32_t weaponId, Vector3 point, Vector3 forward,
                                               platform::ServerRpcParams params) {
  if (weaponId < 0 || static_cast<std::size_t>(weaponId) >= weapons.size()) return;
  // Must come before the distance test: a NaN distance compares false with the limit and would
  // pass it.
  if (!FinitePoint(point) || !FinitePoint(forward)) {
    platform::Log::Warning("A projectile request with a non-finite point or direction is refused", Name());
    return;
  }
  NetworkPlayer* avatar = Networking::GetNetworkPlayer(params.SenderClientId);
  // Measured from this peer's own copy of the sender's avatar. A sender without an avatar is
  // refused too.
  if (!avatar || glm::distance(avatar->transform().Position(), point) > kRemotePointReach) {
    platform::Log::Warning("A projectile request away from its sender is refused", Name());
    return;
  }
  SpawnProjectile(weapons[static_cast<std::size_t>(weaponId)].Projectile, point, forward, params.SenderClientId);
}

void WeaponController::PlayWeaponShotSoundNetworked_ServerRpc(std::int32_t weaponDataId, Vector3 position,
                                                              float pitch) {
  SendServerRpc(kShotSoundServerCall, weaponDataId, position, pitch);
}

// Forwards the weapon index unchecked, because each receiving peer checks it against its own
// table.
void WeaponController::ShotSoundServerReceived(std::int32_t weaponDataId, Vector3 position, float pitch,
                                               platform::ServerRpcParams params) {
  if (!FinitePoint(position) || !std::isfinite(pitch)) {
    platform::Log::Warning("A shot sound with a non-finite position or pitch is refused", Name());
    return;
  }
  platform::NetworkManager* manager = GetNetworkManager();
  if (!manager) return;
  // The sender has already played the shot locally in OnHit.
  const auto others = Networking::ConnectedClientsExcept(*manager, params.SenderClientId);
  PlayWeaponShotSoundNetworked_ClientRpc(weaponDataId, position, pitch, platform::RpcTargets::Only(others));
}

void WeaponController::PlayWeaponShotSoundNetworked_ClientRpc(std::int32_t weaponDataId, Vector3 position,
                                                              float pitch, const platform::RpcTargets& targets) {
  SendClientRpc(kShotSoundClientCall, targets, weaponDataId, position, pitch);
}

void WeaponController::ShotSoundClientReceived(std::int32_t weaponDataId, Vector3 position, float pitch) {
  if (weaponDataId < 0 || static_cast<std::size_t>(weaponDataId) >= weapons.size()) return;
  if (!FinitePoint(position) || !std::isfinite(pitch)) return;
  PlayShootSound(weapons[static_cast<std::size_t>(weaponDataId)], pitch, position);
}

// Broadcast shots play at the shot's position through the DestructionManager instead of
// audioSource, and stay silent when there is no manager.
void WeaponController::PlayShootSound(const WeaponData& wd, float pitch, Vector3 position) {
  if (DestructionManager* destruction = DestructionManager::instance.Get().Get()) {
    destruction->PlayClipPooled(wd.HitSound, position, 1, pitch, pitch, 2, 10);
  }
}
