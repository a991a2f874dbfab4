/*
 * Carries one player's actions from his device through the host to the other peers. A server call
 * from the owner ends in a Received method on the host, which stores the value in a network
 * variable or a field, or sends a client call whose handler plays the effect. Damage seen by the
 * host travels back to the owner, and a death is spread, scored and announced once the owner
 * reports it. Awake and OnNetworkSpawn collect the components and subscribe to damage, weapon
 * changes and the animation step; OnDestroy releases those subscriptions.
 */
#include "core/network_player.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "ads/ad.h"
#include "combat/damagable.h"
#include "combat/destroy_timer.h"
#include "combat/player_inventory.h"
#include "core/chat.h"
#include "core/language_manager.h"
#include "core/networking.h"
#include "core/player_controller.h"
#include "core/settings_manager.h"
#include "core/ui_buttons.h"
#include "modes/bone_data.h"
#include "modes/gamemode_manager.h"
#include "modes/siege_manager.h"
#include "platform/anim/animation_system.h"
#include "platform/base/log.h"
#include "platform/net/network_manager.h"
#include "platform/net/network_object.h"
#include "platform/net/network_transform.h"
#include "platform/object/content.h"
#include "platform/object/layers.h"
#include "platform/object/random.h"
#include "platform/object/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/time/clock.h"

using platform::Vector3;

namespace {

// One NaN or infinite component is enough to refuse the whole vector.
bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The callers share one log key, so repeated bad values of different kinds are limited together.
void RefuseNonFinite(const char* call) {
  platform::Log::Limited(platform::LogLevel::Warning, "avatar-non-finite",
                         std::string(call) + " refused: the value is not a finite number");
}

// The lambda takes unsigned char because tolower is undefined for negative values: byte 0xD0 in a
// signed char would be passed as -48.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

platform::RpcTargets OnlyOwnerOf(const NetworkPlayer& avatar) {
  return platform::RpcTargets::Only({avatar.OwnerClientId()});
}

}  // namespace

// Ties each call id to its handler, so both ends must register the same id with the same argument
// types. The calls a client sends to the host carry RpcRequire::Owner, which keeps one player from
// reporting for another's avatar. A new call needs its line here as well as its sender.
NetworkPlayer::NetworkPlayer() {
  using platform::RpcRequire;
  RegisterServerRpc(kWriteVelocityCall, &NetworkPlayer::WriteVelocityReceived, RpcRequire::Owner);
  RegisterServerRpc(kWriteSpineRotationCall, &NetworkPlayer::WriteSpineRotationReceived, RpcRequire::Owner);
  RegisterServerRpc(kSetHoldingWeaponCall, &NetworkPlayer::SetHoldingWeaponReceived, RpcRequire::Owner);
  RegisterServerRpc(kMakeVisibleForAiCall, &NetworkPlayer::MakeVisibleForAiReceived, RpcRequire::Owner);
  RegisterServerRpc(kOnShootServerCall, &NetworkPlayer::OnShootServerReceived, RpcRequire::Owner);
  RegisterClientRpc(kOnShootClientCall, &NetworkPlayer::OnShootClientReceived);
  RegisterServerRpc(kFlamesServerCall, &NetworkPlayer::FlamesServerReceived, RpcRequire::Owner);
  RegisterClientRpc(kFlamesClientCall, &NetworkPlayer::FlamesClientReceived);
  RegisterServerRpc(kFlaslightCall, &NetworkPlayer::FlaslightReceived, RpcRequire::Owner);
  RegisterClientRpc(kFlaslightClientCall, &NetworkPlayer::FlaslightClientReceived);
  RegisterServerRpc(kPlayFootStepCall, &NetworkPlayer::PlayFootStepReceived, RpcRequire::Owner);
  RegisterClientRpc(kPlayFootStepClientCall, &NetworkPlayer::PlayFootStepClientReceived);
  RegisterClientRpc(kEnteredVehicleCall, &NetworkPlayer::EnteredVehicleReceived);
  RegisterClientRpc(kLeftVehicleCall, &NetworkPlayer::LeftVehicleReceived);
  RegisterClientRpc(kDamagedOnServerCall, &NetworkPlayer::DamagedOnServerReceived);
  RegisterClientRpc(kDamageEffectsCall, &NetworkPlayer::DamageEffectsReceived);
  RegisterServerRpc(kPlayerDiedServerCall, &NetworkPlayer::PlayerDiedServerReceived, RpcRequire::Owner);
  RegisterClientRpc(kPlayerDiedClientCall, &NetworkPlayer::PlayerDiedClientReceived);
  RegisterServerRpc(kPlayerRespawnedServerCall, &NetworkPlayer::PlayerRespawnedServerReceived, RpcRequire::Owner);
  RegisterClientRpc(kPlayerRespawnedClientCall, &NetworkPlayer::PlayerRespawnedClientReceived);
  RegisterClientRpc(kKillCall, &NetworkPlayer::KillReceived);
  RegisterClientRpc(kKillRewardCall, &NetworkPlayer::KillRewardReceived);
  RegisterClientRpc(kForceTeleportCall, &NetworkPlayer::ForceTeleportReceived);
  RegisterClientRpc(kRessurectCall, &NetworkPlayer::RessurectReceived);
}

// ---- Calls the owner and the host send

void NetworkPlayer::WriteVelocity_ServerRpc(Vector3 velocity) { SendServerRpc(kWriteVelocityCall, velocity); }
void NetworkPlayer::WriteSpineRotation_ServerRpc(float pitch) { SendServerRpc(kWriteSpineRotationCall, pitch); }
void NetworkPlayer::SetHoldingWeapon_ServerRpc(const std::string& weapon) {
  // Wrapped in an optional to match the parameter type of SetHoldingWeaponReceived, which turns an
  // absent name into an empty one.
  SendServerRpc(kSetHoldingWeaponCall, std::optional<std::string>(weapon));
}
void NetworkPlayer::MakeVisibleForAi_ServerRpc(float seconds) { SendServerRpc(kMakeVisibleForAiCall, seconds); }
void NetworkPlayer::OnShoot_ServerRpc() { SendServerRpc(kOnShootServerCall); }
void NetworkPlayer::FlamethrowerFlames_ServerRpc() { SendServerRpc(kFlamesServerCall); }
void NetworkPlayer::Flaslight_ServerRpc(bool state) { SendServerRpc(kFlaslightCall, state); }
void NetworkPlayer::PlayFootStep_ServerRpc() { SendServerRpc(kPlayFootStepCall); }
void NetworkPlayer::PlayerDied_ServerRpc(bool silent) { SendServerRpc(kPlayerDiedServerCall, silent); }
void NetworkPlayer::PlayerRespawned_ServerRpc() { SendServerRpc(kPlayerRespawnedServerCall); }

void NetworkPlayer::OnShoot_ClientRpc(const platform::RpcTargets& targets) { SendClientRpc(kOnShootClientCall, targets); }
void NetworkPlayer::PlayerEnteredVehicle_ClientRpc() { SendClientRpc(kEnteredVehicleCall, platform::RpcTargets::All()); }
void NetworkPlayer::PlayerLeftVehicle_ClientRpc() { SendClientRpc(kLeftVehicleCall, platform::RpcTargets::All()); }
// Kill and KillReward go to every peer, and the handler on each peer uses OwnAvatarWithPlayer to
// act only where the avatar is its own.
void NetworkPlayer::Kill_ClientRpc() { SendClientRpc(kKillCall, platform::RpcTargets::All()); }
void NetworkPlayer::KillReward_ClientRpc() { SendClientRpc(kKillRewardCall, platform::RpcTargets::All()); }
// Only the owner is told, because his Update copies the local player's place onto the avatar every
// frame. Moving the avatar anywhere else would not move the player.
void NetworkPlayer::ForcePlayerTeleport_ClientRpc(Vector3 position) {
  SendClientRpc(kForceTeleportCall, OnlyOwnerOf(*this), position);
}
void NetworkPlayer::RessurectPlayer_ClientRpc(Vector3 position) {
  SendClientRpc(kRessurectCall, OnlyOwnerOf(*this), position);
}

// ---- The host's side of the owner's reports

void NetworkPlayer::WriteVelocityReceived(Vector3 velocity) {
  // A NaN let through would reach Update on the peers, where accel builds on its own last value
  // and would stay NaN from then on.
  if (!Finite(velocity)) return RefuseNonFinite("WriteVelocity");
  Velocity.SetValue(velocity);
}

void NetworkPlayer::WriteSpineRotationReceived(float pitch) {
  if (!std::isfinite(pitch)) return RefuseNonFinite("WriteSpineRotation");
  SpineRotation.SetValue(pitch);
}

void NetworkPlayer::SetHoldingWeaponReceived(std::optional<std::string> weapon) {
  // Changing the variable is enough to update the models: WeaponChanged is subscribed to it, so no
  // separate client call is sent.
  holdingWeapon.SetValue(NetworkString(weapon.value_or("")));
}

void NetworkPlayer::MakeVisibleForAiReceived(float seconds) {
  if (!std::isfinite(seconds)) return RefuseNonFinite("MakeVisibleForAi");
  // The new time replaces what is left instead of adding to it: with 5 s left, a report of 2
  // leaves 2. Zero or less ends the clear visibility.
  VisibleForAiTimer = seconds;
}

void NetworkPlayer::OnShootServerReceived(platform::ServerRpcParams params) {
  if (platform::NetworkManager* manager = GetNetworkManager()) {
    // The shooter is left out of the targets, unlike with flames, flashlight and footsteps, which
    // go to everyone and leave any filtering to the handler.
    OnShoot_ClientRpc(platform::RpcTargets::Only(Networking::ConnectedClientsExcept(*manager, params.SenderClientId)));
  }
}

void NetworkPlayer::FlamesServerReceived() { SendClientRpc(kFlamesClientCall, platform::RpcTargets::All()); }

void NetworkPlayer::FlaslightReceived(bool state) { SendClientRpc(kFlaslightClientCall, platform::RpcTargets::All(), state); }

void NetworkPlayer::PlayFootStepReceived() { SendClientRpc(kPlayFootStepClientCall, platform::RpcTargets::All()); }

// ---- Effects on every peer

void NetworkPlayer::OnShootClientReceived() {
  // The trigger comes before the weapon check, so a weapon with MuzzleFlash off, or no weapon at
  // all, still plays the shooting animation.
  if (Anim) Anim->SetTrigger("Shoot");
  const NetPlayerWeapon* weapon = SelectedWeapon();
  if (!weapon || !weapon->MuzzleFlash) return;
  if (MuzzleFlash) MuzzleFlash->Play();
  if (!IsOwner() && Tracer) Tracer->Play();
}

void NetworkPlayer::FlamesClientReceived() {
  if (Flames) Flames->Play();
}

void NetworkPlayer::FlaslightClientReceived(bool state) {
  if (IsOwner() || !flashlight) return;
  flashlight->SetActive(state);
  // Other peers see the flashlight object switched on, but its Light component is kept disabled,
  // so it lights nothing on their side.
  if (platform::Light* light = flashlight->GetComponent<platform::Light>()) light->SetEnabled(false);
}

void NetworkPlayer::PlayFootStepClientReceived() {
  // The clip lists belong to this peer's own player controller, so a peer without a local player
  // plays no footsteps for anyone.
  PlayerController* local = PlayerController::instance.Get().Get();
  if (!local || !auSource) return;
  const std::vector<std::string>& clips = StandingOnGrass() ? local->GrassSteps : local->FloorSteps;
  if (clips.empty()) return;
  auto& random = platform::Random::Current();
  auSource->pitch = random.Range(0.6f, 1.2f);
  const std::int32_t count = static_cast<std::int32_t>(clips.size());
  std::int32_t index = random.Range(0, count);
  // Avoids playing the same index twice in a row. With 4 clips, drawing 3 after 3 gives
  // CycleInt(4, 4) = 0. With a single clip, CycleInt(1, 1) is 0 again, so that clip simply
  // repeats.
  if (index == previousFootStep) index = CycleInt(index + 1, count);
  auSource->PlayOneShot(clips[static_cast<std::size_t>(index)], 0.5f);
  previousFootStep = index;
}

bool NetworkPlayer::StandingOnGrass() const {
  auto& physics = GetWorld().GetSystem<platform::PhysicsWorld>();
  // Both player layers are masked out, otherwise the ray, which starts at the avatar, could stop
  // at a player's collider instead of the ground.
  const platform::LayerMask mask = ~platform::Layers::GetMask({"LocalPlayer", "NetPlayer"});
  const auto hit = physics.Raycast(transform().Position(), -transform().Up(), 10, mask);
  return hit && hit->collider && GroundIsGrass(*hit->collider);
}

bool NetworkPlayer::GroundIsGrass(const platform::Collider& collider) {
  const platform::GameObject& ground = collider.gameObject();
  if (ground.CompareTag("QuadTreeParent")) {
    const platform::MeshRenderer* renderer = ground.GetComponent<platform::MeshRenderer>();
    const platform::MaterialPtr material = renderer ? renderer->SharedMaterial() : nullptr;
    // The material name is compared in lower case, so "DarkGrass" counts as grass. A structure
    // without a renderer or material does not.
    return material && Lower(material->name).find("grass") != std::string::npos;
  }
  return ground.CompareTag("Grass");
}

// Switches off the first child and the collider but leaves the avatar object active, so it keeps
// updating and receiving calls. Death and vehicles use the same switch and nothing counts the
// calls, so the latest hide or show wins.
void NetworkPlayer::HidePlayerModel() {
  if (transform().ChildCount() > 0) transform().GetChild(0)->gameObject().SetActive(false);
  if (collider_) collider_->SetEnabled(false);
}

void NetworkPlayer::ShowPlayerModel() {
  if (transform().ChildCount() > 0) transform().GetChild(0)->gameObject().SetActive(true);
  if (collider_) collider_->SetEnabled(true);
}

// Gives null for -1 or an index past the end, so callers must check. The pointer goes into weapons
// and holds only until that vector changes.
const NetPlayerWeapon* NetworkPlayer::SelectedWeapon() const {
  if (selectedWeapon < 0 || selectedWeapon >= static_cast<int>(weapons.size())) return nullptr;
  return &weapons[static_cast<std::size_t>(selectedWeapon)];
}

void NetworkPlayer::WeaponChanged(const NetworkString&, const NetworkString& current) {
  // Reset first, so a name that matches no entry, such as the empty one, leaves the hold pose at
  // 0.
  if (Anim) Anim->SetInteger("HoldingType", 0);
  const std::string name = current.ToString();
  // The loop runs on after a match because the models of all the other entries still have to be
  // hidden. If two entries share a name, the later one becomes selectedWeapon.
  for (std::size_t i = 0; i < weapons.size(); ++i) {
    NetPlayerWeapon& weapon = weapons[i];
    const bool held = weapon.WeaponName == name;
    if (held) {
      selectedWeapon = static_cast<int>(i);
      if (Anim) Anim->SetInteger("HoldingType", weapon.HoldTypeAnimId);
    }
    if (weapon.WeaponInHands) weapon.WeaponInHands->SetActive(held && !IsOwner());
  }
}

// ---- Damage, death and respawn

void NetworkPlayer::Damaged(DamageData data) {
  if (God || !Alive) return;
  // The host's own avatar is left out, since the receiving handler treats a call that arrives on
  // the host as an error.
  if (IsServer() && !IsOwner()) DamagedOnServer_ClientRpc(data.force, data.ColliderTag);
  // Fire damage still sends its force to the owner but triggers neither the sound nor the blood.
  if (data.damageType != DamageData::DamageType::Fire && IsServer()) {
    SendClientRpc(kDamageEffectsCall, platform::RpcTargets::All());
  }
}

void NetworkPlayer::DamagedOnServer_ClientRpc(float force, const std::optional<std::string>& colliderTag) {
  SendClientRpc(kDamagedOnServerCall, OnlyOwnerOf(*this), force, colliderTag);
}

void NetworkPlayer::DamagedOnServerReceived(float force, std::optional<std::string> colliderTag) {
  if (IsServer()) {
    platform::Log::Error("Called on host!");
    return;
  }
  PlayerController* local = PlayerController::instance.Get().Get();
  if (!local) return;
  // Only the force and the collider tag cross the network; the hit and both pointers are left
  // empty. Who struck the player is read on the host, from DamagedBy.
  local->Damage(DamageData(platform::RaycastHit(), 0, force, nullptr, nullptr, std::move(colliderTag),
                           DamageData::DamageType::Default));
}

void NetworkPlayer::DamageEffectsReceived() {
  if (auSource) {
    // Footsteps play through the same source and leave their own pitch on it, so the pitch is set
    // again before every sound.
    auSource->pitch = platform::Random::Current().Range(0.6f, 1.6f);
    auSource->PlayOneShot(DamageSound, 1);
  }
  if (Blood) Blood->Play();
}

void NetworkPlayer::PlayerDiedServerReceived(bool silent) {
  // Set on the host right away, so that CheckAlivePlayers at the end already finds this player
  // dead.
  Alive = false;
  SendClientRpc(kPlayerDiedClientCall, platform::RpcTargets::All(), silent);
  Damagable* damagable = GetComponent<Damagable>();
  NetworkPlayer* killer = damagable ? damagable->DamagedBy.Get() : nullptr;
  if (!silent) Chat::SendServerChatMessage(KillLine(killer));
  // A player who killed himself earns neither a kill nor a reward, though his death is still
  // counted below. A silent death skips the chat line, the kill, the death count and the body, but
  // not the Deathmatch reward or the Siege check.
  if (killer && killer != this) {
    if (!silent) killer->GetData().AddKill();
    if (GamemodeManager::CurrentGamemode.Get() == GamemodeManager::Gamemode::Deathmatch) killer->KillReward_ClientRpc();
  }
  if (!silent) GetData().AddDeath();
  if (GamemodeManager::CurrentGamemode.Get() == GamemodeManager::Gamemode::Siege) {
    if (SiegeManager* siege = SiegeManager::instance.Get().Get()) siege->CheckAlivePlayers();
  }
}

// With killer A and victim B the line reads "A killed B"; without a killer it is "B died", and
// when both are the same, "B killed himself". Each phrase is looked up on its own and joined to
// the names, which stay untranslated.
std::string NetworkPlayer::KillLine(const NetworkPlayer* killer) const {
  const std::string victim = GetData().GetName();
  if (!killer) return victim + " " + LanguageManager::GetLocalizedString("died");
  if (killer == this) return victim + " " + LanguageManager::GetLocalizedString("killed himself");
  return killer->GetData().GetName() + " " + LanguageManager::GetLocalizedString("killed") + " " + victim;
}

void NetworkPlayer::PlayerDiedClientReceived(bool silent) {
  Alive = false;
  if (!silent) CreateRagdoll();
  // The local player's own avatar keeps its model active, as HideFromOwner has already put it on
  // the layer he does not see.
  if (PlayerController::GetLocalNetPlayer() != this) HidePlayerModel();
}

void NetworkPlayer::PlayerRespawnedServerReceived() {
  // The next death of this life credits only who hits this life.
  if (Damagable* damagable = GetComponent<Damagable>()) damagable->DamagedBy = nullptr;
  // Unlike the death handler, this one does not set Alive itself; the flag comes back in
  // PlayerRespawnedClientReceived.
  SendClientRpc(kPlayerRespawnedClientCall, platform::RpcTargets::All());
}

void NetworkPlayer::PlayerRespawnedClientReceived() {
  Alive = true;
  WhenRespawned = static_cast<float>(platform::Time::GameTime());
  if (PlayerController::GetLocalNetPlayer() != this) ShowPlayerModel();
}

void NetworkPlayer::CreateRagdoll() {
  // A setting of -1 leaves neither body nor weapon. Above 0 the dropped weapon gets a timer of
  // that many seconds, and at 0 it is dropped without one.
  const float despawn = SettingsManager::BodyDespawnTime.Get();
  if (despawn == -1) return;
  platform::World& world = GetWorld();
  if (transform().ChildCount() > 0) {
    platform::Transform& body = *transform().GetChild(0);
    if (platform::GameObject* ragdoll = platform::Content::Instantiate(world, "Spawnables/Human")) {
      // Each peer builds its own ragdoll from the client call, so the network components are
      // removed and the body stays a purely local object.
      if (auto* identity = ragdoll->GetComponent<platform::NetworkObject>()) world.Destroy(*identity);
      if (auto* motion = ragdoll->GetComponent<platform::NetworkTransform>()) world.Destroy(*motion);
      ragdoll->transform().SetPositionAndRotation(body.Position(), body.Rotation());
      BoneData* bones = ragdoll->GetComponent<BoneData>();
      const BoneData* ours = GetComponent<BoneData>();
      // Both sides need BoneData; without it the ragdoll stands in the right place but keeps the
      // bones of its prefab.
      if (bones && ours) bones->CopyFrom(*ours);
    }
  }
  const NetPlayerWeapon* weapon = SelectedWeapon();
  if (!weapon || !weapon->WeaponInHands) return;
  platform::GameObject& model = *weapon->WeaponInHands;
  // A model with no collider on its own object is not dropped, since the rigidbody added below
  // would have nothing to land on.
  if (!model.GetComponent<platform::Collider>()) return;
  platform::Transform& place = model.transform();
  platform::GameObject& dropped = world.Instantiate(model, place.Position(), place.Rotation());
  // The model sits inside the body's hierarchy and the copy does not, so its world scale becomes
  // the local one: a model scaled 2 under a parent scaled 0.5 is dropped at 1.
  dropped.transform().SetLocalScale(place.LossyScale());
  // The copy takes over the state of the model in the hands, which is inactive on the owner's
  // device, so both it and its collider are switched on explicitly.
  dropped.SetActive(true);
  if (auto* collider = dropped.GetComponent<platform::Collider>()) collider->SetEnabled(true);
  dropped.AddComponent<platform::Rigidbody>();
  if (despawn > 0) dropped.AddComponent<DestroyTimer>().seconds = despawn;
}

void NetworkPlayer::PlayerDisconnected(std::uint64_t id) {
  for (const auto& player : players.Get()) {
    // The id is read from the session's record, so this has to run while that record still exists.
    // The avatar stays in the list until its OnDestroy.
    if (player && player->GetData().Id == id) player->Alive = false;
  }
}

// ---- The host's orders

bool NetworkPlayer::OwnAvatarWithPlayer() const {
  // Tests the player controller before comparing avatars, so callers may dereference
  // PlayerController::instance once this returns true.
  return PlayerController::instance.Get() && PlayerController::GetLocalNetPlayer() == this;
}

void NetworkPlayer::KillReceived() {
  if (!OwnAvatarWithPlayer()) return;
  PlayerController& local = *PlayerController::instance.Get();
  // A second death of a dead player would count twice and leave a second body.
  if (local.Alive) local.OnDeath(false);
}

void NetworkPlayer::KillRewardReceived() {
  if (!OwnAvatarWithPlayer()) return;
  if (PlayerInventory* inventory = PlayerInventory::instance.Get().Get()) inventory->KillReward();
}

void NetworkPlayer::ForceTeleportReceived(Vector3 position) {
  PlayerController* local = PlayerController::instance.Get().Get();
  if (!local || !Finite(position)) return;
  platform::Log::Info("teleporting");
  // Moves the player and not the avatar, which catches up in the next Update. No ownership check
  // is needed because the call is addressed to the owner alone.
  local->transform().SetPosition(position);
}

void NetworkPlayer::RessurectReceived(Vector3) {
  if (Ad* ad = Ad::instance.Get().Get()) ad->ShowAdAfterSeconds(1);
  UiButtons* hud = UiButtons::instance.Get().Get();
  if (hud && hud->SiegeRespawnMessage) hud->SiegeRespawnMessage->gameObject().SetActive(false);
  PlayerController* local = PlayerController::instance.Get().Get();
  // The ad and the hidden message apply to a living player too, but Respawn runs only while the
  // avatar is dead, so a repeated order does not restart a life in progress.
  if (local && !Alive) local->Respawn();
}

// Looked up anew on each call, so a record that changes in the session is picked up. Without a
// session the caller still gets a record and can go on without a null check.
PlayerData NetworkPlayer::GetData() const {
  Networking* session = Networking::instance.Get().Get();
  return session ? session->GetPlayer(OwnerClientId()) : PlayerData();
}

// ---- Lifecycle

void NetworkPlayer::Awake() {
  if (!Anim) Anim = GetComponent<platform::Animator>();
  auSource = GetComponent<platform::AudioSource>();
  collider_ = GetComponent<platform::Collider>();
  if (NicknamePlate && !nickText) nickText = NicknamePlate->gameObject().GetComponentInChildren<platform::Text>(true);
  // Left blank until SetNickname fills it, so no placeholder from the prefab shows above the
  // player.
  if (nickText) nickText->text.clear();
  if (Damagable* damagable = GetComponent<Damagable>()) {
    // The handler captures this, so OnDestroy has to unsubscribe it before the avatar is gone.
    damageSubscription_ = damagable->onDamaged.Subscribe([this](DamageData data) { Damaged(std::move(data)); });
  }
  players->emplace_back(this);
}

void NetworkPlayer::OnNetworkSpawn() {
  StartCoroutine(SetNickname());
  weaponSubscription_ = holdingWeapon.OnValueChanged.Subscribe(
      [this](const NetworkString& previous, const NetworkString& current) { WeaponChanged(previous, current); });
  // A value the variable already holds raises no change event. Without this call, a peer that
  // joins late would see empty hands until the next weapon switch.
  WeaponChanged(NetworkString(), holdingWeapon.Value());
  // Runs after the animators because they write the spine's rotation each frame and would
  // overwrite a pitch set in Update.
  spineSubscription_ = GetWorld().GetSystem<platform::AnimationSystem>().AfterAnimators(*this, [this] { SpinePitch(); });
  if (IsOwner()) HideFromOwner();
}

platform::Routine NetworkPlayer::SetNickname() {
  co_await platform::WaitSeconds(2);
  // Session and label are checked after the wait, as either may have disappeared during the two
  // seconds.
  if (Networking* session = Networking::instance.Get().Get(); session && nickText) {
    nickText->text = session->GetPlayer(OwnerClientId()).GetName();
  }
}

void NetworkPlayer::HideFromOwner() {
  if (nickText) nickText->gameObject().SetActive(false);
  gameObject().SetLayer(kLocalPlayerLayer);
  // A layer belongs to a single object and does not pass to its children, so each one with a
  // collider or mesh is set separately. Passing true includes inactive objects, which would
  // otherwise appear on the wrong layer once switched on.
  for (auto* collider : GetComponentsInChildren<platform::Collider>(true)) collider->gameObject().SetLayer(kLocalPlayerLayer);
  for (auto* renderer : GetComponentsInChildren<platform::MeshRenderer>(true)) {
    renderer->gameObject().SetLayer(kLocalPlayerLayer);
  }
  // Covers models that are active at spawn; later switches keep them off through the IsOwner test
  // in WeaponChanged.
  for (NetPlayerWeapon& weapon : weapons) {
    if (weapon.WeaponInHands) weapon.WeaponInHands->SetActive(false);
  }
}

void NetworkPlayer::Update() {
  // Stops at the first value below zero: 0.01 less a frame of 0.02 gives -0.01 and stays there,
  // which ClearlyVisibleForAi reads as false.
  if (VisibleForAiTimer >= 0) VisibleForAiTimer -= platform::Time::DeltaTime();
  if (IsOwner()) {
    ClientPlayer = this;
    if (PlayerController* local = PlayerController::instance.Get().Get()) {
      // The avatar never moves by itself on the owner's device: it takes the local player's place
      // and rotation each frame.
      transform().SetPositionAndRotation(local->transform().Position(), local->transform().Rotation());
    }
  }
  accel += std::clamp((glm::length(Velocity.Value()) - accel) * accelLerp, 0.0f, 1.0f);
  if (Anim) Anim->SetFloat("Forward", accel * speedModifier);
  FaceCamera();
}

void NetworkPlayer::FaceCamera() {
  platform::Camera* camera = platform::Camera::Main();
  if (!camera || !NicknamePlate) return;
  const Vector3 eye = camera->transform().Position();
  // A world-space canvas is read from behind: its forward points away from the one reading it.
  NicknamePlate->SetForward(NicknamePlate->Position() - eye);
  // The last number is the opacity, which fades with distance in metres: full up to 3, 0.5 at 3.5,
  // and gone from 4 on.
  if (nickText) nickText->color = {1, 1, 1, 4 - glm::distance(eye, NicknamePlate->Position())};
}

void NetworkPlayer::SpinePitch() {
  // Sets all three angles, so any turn or tilt the animation gave the spine is replaced by the
  // pitch alone. The sum may pass 360: 350 with an offset of 20 gives 370, the same as 10.
  if (spine) spine->SetLocalEulerAngles({SpineRotation.Value() + RotationOffset, 0, 0});
}

void NetworkPlayer::OnDestroy() {
  if (Damagable* damagable = GetComponent<Damagable>()) damagable->onDamaged.Unsubscribe(damageSubscription_);
  holdingWeapon.OnValueChanged.Unsubscribe(weaponSubscription_);
  GetWorld().GetSystem<platform::AnimationSystem>().Remove(spineSubscription_);
  auto& all = players.Get();
  // Also clears handles that already read as none, so the list does not grow as avatars come and
  // go.
  std::erase_if(all, [this](const platform::Ref<NetworkPlayer>& p) { return !p || p.Get() == this; });
}
