/*
 * Chooses the crate to defend and keeps its health the same on every peer. Crates take an id from
 * their position as they wake; the host's set-up picks one, and the id travels in SiegeManager's
 * NetworkSupply, by which UpdateSupply keeps or removes a client's copies. Damage enters on the
 * host through the Damagable's event, and SuppliesDamaged applies it and sends it on to the
 * clients, where it runs through the same method. MainSupplies and Supplies are shared by a peer's
 * crates.
 */
#include "modes/siege_supply.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "combat/damagable.h"
#include "core/networking.h"
#include "core/player_controller.h"
#include "modes/gamemode_manager.h"
#include "modes/siege_manager.h"
#include "platform/object/game_object.h"
#include "platform/object/random.h"
#include "platform/object/world.h"

namespace {

using Gamemode = GamemodeManager::Gamemode;

// Rounded half to even and saturated to the signed 32-bit range; not finite gives 0.
std::uint32_t RoundedBits(float value) {
  if (!std::isfinite(value)) return 0;
  const double rounded = std::nearbyint(static_cast<double>(value));
  // Clamped before the cast, since converting a value outside the integer's range is undefined. A
  // double holds both limits exactly; a float would round the upper one up to 2^31.
  const double clamped = std::clamp(rounded, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                    static_cast<double>(std::numeric_limits<std::int32_t>::max()));
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(clamped));
}

}  // namespace

SiegeSupply::SiegeSupply() { RegisterClientRpc(kUpdateHealthCall, &SiegeSupply::UpdateHealthReceived); }

std::int32_t SiegeSupply::IdAt(platform::Vector3 position) {
  const std::uint32_t x = RoundedBits(position.x);
  const std::uint32_t z = RoundedBits(position.z);
  // At x = 0.5 and z = 1.5 the rounded values are 0 and 2, which gives 0 xor 8 xor 0 = 8. At x =
  // -2.5 and z = 0 it is -2 xor -4 = 2.
  return static_cast<std::int32_t>(x ^ (4u * z) ^ (2u * x));
}

SiegeSupply::ClientChoice SiegeSupply::ChoiceFor(std::int32_t crateId, std::int32_t chosenId) {
  // Tested first, so that a crate whose own id is 0 is kept rather than defended.
  if (chosenId == 0) return ClientChoice::Keep;
  return crateId == chosenId ? ClientChoice::Defend : ClientChoice::Remove;
}

// ---- Set-up

void SiegeSupply::Awake() {
  if (GamemodeManager::CurrentGamemode.Get() == Gamemode::Building) return;
  id = IdAt(transform().Position());
  // Supplies is filled by the first crate to get here, which keeps the later ones from choosing
  // again.
  if (Networking::isHost() && !Supplies.Get()) SetUpSupplies();
}

void SiegeSupply::SetUpSupplies() {
  std::vector<platform::Ref<SiegeSupply>> crates;
  for (SiegeSupply* crate : GetWorld().FindObjectsOfType<SiegeSupply>()) crates.emplace_back(crate);
  Supplies = crates;
  // Before the other crates go, so that searching operators also visit their places.
  SiegeManager::SetSupplyPoints(crates);
  if (GamemodeManager::CurrentGamemode.Get() != Gamemode::Siege) {
    GetWorld().Destroy(gameObject());
    return;
  }
  // The result indexes the list, so the upper bound has to be exclusive.
  const int chosen = platform::Random::Current().Range(0, static_cast<int>(crates.size()));
  for (int i = 0; i < static_cast<int>(crates.size()); ++i) {
    SiegeSupply& crate = *crates[static_cast<std::size_t>(i)];
    if (i != chosen) {
      GetWorld().Destroy(crate.gameObject());
      continue;
    }
    crate.Health = MaxHealth;
    crate.Defend();
  }
}

void SiegeSupply::Defend() {
  MainSupplies = this;
  ShowHealth();
  Damagable* damagable = GetComponent<Damagable>();
  // A second subscription would count each hit twice.
  if (!damagable || damageSource_) return;
  damageSource_ = damagable;
  damageSubscription_ = damagable->onDamaged.Subscribe([this](DamageData data) { SuppliesDamaged(std::move(data)); });
}

// ---- Telling the clients

void SiegeSupply::OnNetworkSpawn() {
  SiegeManager* siege = SiegeManager::instance.Get().Get();
  if (!siege || GamemodeManager::CurrentGamemode.Get() != Gamemode::Siege) return;
  if (Networking::isHost()) {
    // A crate that spawns before the choice is made writes nothing; later ones write the same id
    // again.
    if (const SiegeSupply* main = MainSupplies.Get().Get()) siege->NetworkSupply.SetValue(main->id);
  } else if (siege->NetworkSupply.Value() != 0) {
    UpdateSupply();
  }
}

void SiegeSupply::UpdateSupply() {
  const SiegeManager* siege = SiegeManager::instance.Get().Get();
  // A crate already on its way out must not react to another call.
  if (Networking::isHost() || !siege || IsBeingDestroyed()) return;
  const std::int32_t chosen = siege->NetworkSupply.Value();
  switch (ChoiceFor(id, chosen)) {
    case ClientChoice::Keep:
      return;
    case ClientChoice::Remove:
      GetWorld().Destroy(gameObject());
      return;
    case ClientChoice::Defend:
      break;
  }
  // A second crate of the same id, or a second word of the same choice, moves nobody again.
  const SiegeSupply* main = MainSupplies.Get().Get();
  if (main && main->id == chosen) return;
  Health = MaxHealth;
  MainSupplies = this;
  ShowHealth();
  if (PlayerController* player = PlayerController::instance.Get().Get()) player->MoveTo(GamemodeManager::GetSpawnPoint());
}

// ---- Damage

void SiegeSupply::SuppliesDamaged(DamageData data) {
  Health -= data.force;
  ShowHealth();
  const GamemodeManager* modes = GamemodeManager::instance.Get().Get();
  if (Health <= 0 && modes && !modes->GameEnded) GamemodeManager::SiegeLost("Supplies were destroyed!");
  // Only the host passes damage on, so a client that applies a received hit does not send it back.
  if (Networking::isHost()) UpdateHealth_ClientRpc(data.force);
}

void SiegeSupply::RestoreHealth() {
  // Taken before Health is overwritten: at 450 of 600 the clients are sent -150, and at -10 they
  // are sent -610.
  const float missing = MaxHealth - Health;
  Health = MaxHealth;
  ShowHealth();
  // Sent as negative damage, so the clients' copies come back to full with no call of their own.
  if (Networking::isHost() && missing != 0) UpdateHealth_ClientRpc(-missing);
}

void SiegeSupply::UpdateHealth_ClientRpc(float dmg) {
  if (IsSpawned()) SendClientRpc(kUpdateHealthCall, platform::RpcTargets::All(), dmg);
}

void SiegeSupply::UpdateHealthReceived(float dmg) {
  // The call goes to all peers, and the host has already applied this damage.
  if (Networking::isHost()) return;
  SuppliesDamaged(DamageData(platform::RaycastHit(), 0, dmg, {}, {}, std::string(), DamageData::DamageType::Default));
}

void SiegeSupply::ShowHealth() {
  // Health may fall below zero, so the bar's share is held within 0 and 1.
  if (platform::Image* bar = HealthBar.Get()) bar->fillAmount = std::clamp(Health / MaxHealth, 0.0f, 1.0f);
}

void SiegeSupply::OnDestroy() {
  // The list belongs to the peer, not to the scene, and would otherwise stop the next scene's
  // crates from choosing.
  Supplies = std::nullopt;
  // The handler captures this crate, so it must not outlive it in the event.
  if (Damagable* damagable = damageSource_.Get()) damagable->onDamaged.Unsubscribe(damageSubscription_);
}
