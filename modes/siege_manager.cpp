/*
 * Drives a siege round as a small state machine stepped by Update on the host: Begin arms the
 * first countdown, StartWave launches a coroutine that feeds the operator list, and WaveEnded arms
 * the next countdown when Update finds that list empty. Nothing moves until Begin has set
 * GameStarted. Money leaves the host as client RPCs, and the receivers change the purse kept on
 * their own peer. The chosen crate arrives through a network variable and is handed on to the
 * crates of the scene. Spawn places come from map blocks read once in Begin, or from scene spheres
 * gathered again for each wave.
 */
#include "modes/siege_manager.h"

#include <cmath>

#include "core/network_player.h"
#include "core/networking.h"
#include "core/player_controller.h"
#include "core/ui_buttons.h"
#include "frontend/map_selection_screen.h"
#include "modes/ai_weapons.h"
#include "modes/gamemode_manager.h"
#include "modes/lobby_settings.h"
#include "modes/siege_supply.h"
#include "platform/base/log.h"
#include "platform/nav/nav_agent.h"
#include "platform/net/network_object.h"
#include "platform/object/content.h"
#include "platform/object/random.h"
#include "platform/object/world.h"
#include "platform/time/clock.h"
#include "world/build_menu.h"
#include "world/map_creator.h"

namespace {

constexpr const char* kOperatorTemplate = "Ai/SiegeOperator";
constexpr const char* kCustomSpawnBlock = "Siege op. spawnpoint";

// Replaces "{0}" and "{1}" in a title pattern.
std::string Format(std::string pattern, const std::vector<std::string>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Appended piece by piece: GCC 12 at -O3 misreads chained concatenation as an overlapping copy.
    std::string slot = "{";
    slot.append(std::to_string(i)).push_back('}');
    // Replaces the first occurrence of the slot and skips a slot the pattern lacks. Later slots
    // are searched in the text already filled in.
    if (const std::size_t at = pattern.find(slot); at != std::string::npos) pattern.replace(at, slot.size(), values[i]);
  }
  return pattern;
}

}  // namespace

// The receivers are bound to the same ids that SendCurrency is called with; a mismatch would leave
// a sent amount without its handler.
SiegeManager::SiegeManager() {
  RegisterClientRpc(kSetCurrencyCall, &SiegeManager::SetCurrencyReceived);
  RegisterClientRpc(kAddCurrencyCall, &SiegeManager::AddCurrencyReceived);
}

std::string SiegeManager::CountdownTitle(std::int32_t wave, float secondsLeft) {
  // nearbyint rounds halves to even under the default rounding mode.
  const std::string seconds = std::to_string(static_cast<int>(std::nearbyint(secondsLeft)));
  // The last countdown step can pass a value just under zero: -0.02 rounds to -0, and the int cast
  // turns it into a plain "0". By the same rounding 14.5 shows 14 and 15.5 shows 16.
  if (wave == 0) return Format("Get ready! Game starting in {0}s", {seconds});
  return Format("Get ready! wave {0} starting in {1}s", {std::to_string(wave + 1), seconds});
}

std::int32_t SiegeManager::DifficultyMultiplier(std::int32_t difficulty) {
  if (difficulty >= 0 && difficulty <= 3) return difficulty + 1;
  if (difficulty == -1) platform::Log::Error("setting not working");
  return 1;
}

platform::Vector3 SiegeManager::PointInSpawnSphere(platform::Vector3 centre, float radius, float scaleX,
                                                   platform::Vector2 unit) {
  // The circle's y becomes world z, so the points lie on a flat disc. With radius 2, scaleX 3 and
  // unit (0.5, -0.5) the offset is (3, 0, -3).
  return centre + platform::Vector3(unit.x * radius * scaleX, 0, unit.y * radius * scaleX);
}

// ---- The round (host)

void SiegeManager::Begin() {
  // A second run would zero the money and the wave, and would append the custom spawn points
  // again, since ReadCustomSpawnpoints does not clear its list.
  if (GameStarted) return;
  if (MapSelectionScreen::PlayingOnCustomMap.Get()) ReadCustomSpawnpoints();
  SetCurrecny_ClientRpc(0);
  wave = 0;
  // Always 15 s, in development builds too, so the game plays as it is tested.
  StartingTimer = kFirstCountdown;
  GameStarted = true;
}

void SiegeManager::ReadCustomSpawnpoints() {
  const std::shared_ptr<MapSaveFile>& save = MapCreator::CurrentSaveFile.Get();
  const BuildMenu* menu = BuildMenu::instance.Get().Get();
  // Without a save the list stays empty, and HasSpawnPlace then refuses the wave on a custom map.
  if (!save) return;
  if (!menu) {
    platform::Log::Error("No block catalogue: the custom map's operator spawn points are not read");
    return;
  }
  for (const MapBlockSave& block : save->blockSaves) {
    const BuildItem* row = menu->blocks.At(block.id);
    // Blocks are recognised by their catalogue name, so the constant has to match the row's name
    // exactly. An id without a row is skipped.
    if (row && row->Name == kCustomSpawnBlock) CustmOperatorSpawnpoints.push_back(block.position.GetVector3());
  }
}

void SiegeManager::Update() {
  if (!GameStarted || !Networking::isHost()) return;
  // The step that takes the timer to zero or below still sends a title; the wave starts on the
  // following Update.
  if (StartingTimer > 0) {
    StartingTimer -= platform::Time::DeltaTime();
    GamemodeManager::SiegeSetTitle(CountdownTitle(wave, StartingTimer));
  } else if (!WaveStarted) {
    StartWave();
  } else {
    // References to destroyed operators test false. Pruning here both ends the wave and makes room
    // for a spawner waiting at kMaxOperators.
    std::erase_if(Operators, [](const platform::Ref<platform::GameObject>& op) { return !op; });
    if (Operators.empty()) WaveEnded();
  }
}

void SiegeManager::StartWave() {
  // Set ahead of the early return, so a wave that sends nobody still counts as running and a later
  // Update can end it and move on.
  WaveStarted = true;
  GamemodeManager::SiegeSetTitle("");
  // Forgets the last wave's sighting, so SuppliesFound is false until an operator finds the crate
  // again.
  SupplyPoint = nullptr;
  const SiegeWave* entry = WaveData.ForWave(wave);
  if (!entry) {
    platform::Log::Error("The Siege wave table is empty: wave " + std::to_string(wave + 1) + " sends no operators");
    return;
  }
  // Gathered afresh: without the clear, spheres would pile up from wave to wave.
  OperatorSpawns.clear();
  for (platform::GameObject* area : GetWorld().FindGameObjectsWithTag("OperatorSpawnpoint")) {
    // An area with several spheres adds them all, so the later draw is between spheres, not areas.
    for (platform::SphereCollider* sphere : area->GetComponents<platform::SphereCollider>()) {
      OperatorSpawns.emplace_back(sphere);
    }
  }
  StartCoroutine(SpawnOperators(*entry));
}

// The entry is taken by value because the coroutine outlives the call in StartWave and needs its
// own copy across the waits.
platform::Routine SiegeManager::SpawnOperators(SiegeWave entry) {
  // The difficulty is read once per wave. Three operators at difficulty 2 become 3 * 3 = 9.
  const std::int32_t count = entry.OperatorsCount * DifficultyMultiplier(LobbySettings::GetSetting("difficulty"));
  if (count <= 0) co_return;
  // Tested before the loop because GetOperatorSpawnPoint picks from its list without checking for
  // an empty one.
  if (!HasSpawnPlace()) {
    platform::Log::Error("The scene has no operator spawn place: wave " + std::to_string(wave + 1) +
                         " sends no operators");
    co_return;
  }
  if (entry.Weapons.empty()) {
    platform::Log::Warning("Wave " + std::to_string(wave + 1) + " names no weapon: its operators get none");
  }
  auto& random = platform::Random::Current();
  for (std::int32_t i = 0; i < count; ++i) {
    SpawnOperator(entry);
    // The wait follows the spawn, so the list may reach 20; the next operator comes after Update
    // has pruned it to 19 or fewer.
    co_await platform::Until([this] { return Operators.size() < kMaxOperators; });
    const float settle = random.Range(0.5f, 1.2f);
    // The pace slows as the field fills: with 10 operators listed the pause is 2 s plus the random
    // 0.5 to 1.2 s.
    co_await platform::WaitSeconds(settle + static_cast<float>(Operators.size()) / 5);
  }
}

void SiegeManager::SpawnOperator(const SiegeWave& entry) {
  const platform::Vector3 point = GetOperatorSpawnPoint();
  platform::GameObject* op = platform::Content::Instantiate(kOperatorTemplate, point, platform::Identity());
  if (!op) return;
  // Listed before the optional components are looked up, so an operator without weapons still has
  // to fall before the wave ends.
  Operators.emplace_back(op);
  if (platform::NavAgent* agent = op->GetComponent<platform::NavAgent>()) agent->Warp(point);
  if (platform::NetworkObject* net = op->GetComponent<platform::NetworkObject>()) net->Spawn();
  AiWeapons* weapons = op->GetComponent<AiWeapons>();
  if (!weapons || entry.Weapons.empty()) return;
  const int pick = platform::Random::Current().Range(0, static_cast<int>(entry.Weapons.size()));
  // The weapon travels as an RPC on the operator, so it is sent after Spawn has made the object
  // known to the network.
  weapons->SwitchWeapon_ClientRpc(entry.Weapons[static_cast<std::size_t>(pick)]);
}

// Chooses between map blocks and spheres by the same flag as GetOperatorSpawnPoint; the two must
// stay in step, or a passed check would say nothing about the list drawn from.
bool SiegeManager::HasSpawnPlace() const {
  if (MapSelectionScreen::PlayingOnCustomMap.Get()) return !CustmOperatorSpawnpoints.empty();
  for (const auto& sphere : OperatorSpawns) {
    if (sphere) return true;
  }
  return false;
}

platform::Vector3 SiegeManager::GetOperatorSpawnPoint() const {
  auto& random = platform::Random::Current();
  if (MapSelectionScreen::PlayingOnCustomMap.Get()) {
    return CustmOperatorSpawnpoints[static_cast<std::size_t>(
        random.Range(0, static_cast<int>(CustmOperatorSpawnpoints.size())))];
  }
  // Destroyed spheres are left out first, so the draw is even among the live ones.
  std::vector<const platform::SphereCollider*> spheres;
  for (const auto& sphere : OperatorSpawns) {
    if (sphere) spheres.push_back(sphere.Get());
  }
  const platform::SphereCollider& sphere =
      *spheres[static_cast<std::size_t>(random.Range(0, static_cast<int>(spheres.size())))];
  const platform::Transform& area = sphere.transform();
  // The sphere's centre is local to its object and is turned into a world point before the offset
  // is added.
  return PointInSpawnSphere(area.TransformPoint(sphere.center.Get()), sphere.radius.Get(), area.LocalScale().x,
                            random.InsideUnitCircle());
}

void SiegeManager::WaveEnded() {
  SupplyPoint = nullptr;
  WaveStarted = false;
  StartingTimer = WaveStartTimer;
  // Raised before the pay is worked out, so the first completed wave pays 10 * 1 and the second 10
  // * 2, 30 in total.
  ++wave;
  if (SiegeSupply* crate = SiegeSupply::MainSupplies.Get().Get()) crate->RestoreHealth();
  // A copy: paying or reviving must not be disturbed by an avatar that goes meanwhile.
  const std::vector<platform::Ref<NetworkPlayer>> avatars = NetworkPlayer::players.Get();
  for (const auto& avatar : avatars) {
    if (!avatar) continue;
    const std::uint64_t id = avatar->OwnerClientId();
    // Addressed to the avatar's owner alone; an empty list here would pay everybody once per
    // avatar.
    AddCurrecny_ClientRpc(kWavePay * wave, {id});
    if (NetworkPlayer* player = Networking::GetNetworkPlayer(id)) {
      // Sent without looking at Alive, so living players receive the call too.
      player->RessurectPlayer_ClientRpc(GamemodeManager::GetSpawnPoint());
    }
  }
}

// The first living player ends the search. An empty player list falls through to the loss as well.
void SiegeManager::CheckAlivePlayers() {
  for (const auto& player : NetworkPlayer::players.Get()) {
    if (player && player->Alive) {
      platform::Log::Info(player->GetData().GetName() + " is alive");
      return;
    }
  }
  GamemodeManager::SiegeLost("All players died!");
}

// ---- Money and medkits (every peer)

void SiegeManager::RemoveCurrency(std::int32_t value) {
  // A local change with no RPC. Nothing here stops the purse going below zero; CanAfford is the
  // test to make first.
  currency -= value;
  ShowCurrency();
}

void SiegeManager::AddMedkits(std::int32_t count) {
  MedKits += count;
  if (UiButtons* hud = UiButtons::instance.Get().Get()) hud->UpdateHealButton();
}

void SiegeManager::OnHeal() {
  if (MedKits == 0) return;
  --MedKits;
  if (UiButtons* hud = UiButtons::instance.Get().Get()) hud->UpdateHealButton();
  if (PlayerController* player = PlayerController::instance.Get().Get()) player->Heal(kMedkitHeal);
}

void SiegeManager::SetCurrecny_ClientRpc(std::int32_t value, const std::vector<std::uint64_t>& clients) {
  SendCurrency(kSetCurrencyCall, value, clients);
}

void SiegeManager::AddCurrecny_ClientRpc(std::int32_t value, const std::vector<std::uint64_t>& clients) {
  SendCurrency(kAddCurrencyCall, value, clients);
}

void SiegeManager::SendCurrency(std::uint32_t call, std::int32_t value, const std::vector<std::uint64_t>& clients) {
  // An empty list means everyone, so a caller that filters clients must not pass on a list that
  // came out empty.
  SendClientRpc(call, clients.empty() ? platform::RpcTargets::All() : platform::RpcTargets::Only(clients), value);
}

void SiegeManager::SetCurrencyReceived(std::int32_t value) {
  currency = value;
  ShowCurrency();
}

void SiegeManager::AddCurrencyReceived(std::int32_t value) {
  currency += value;
  ShowCurrency();
}

void SiegeManager::ShowCurrency() const {
  if (UiButtons* hud = UiButtons::instance.Get().Get()) hud->UpdateCurrencyText(std::to_string(currency));
}

// ---- The crate search

void SiegeManager::SetSupplyPoints(const std::vector<platform::Ref<SiegeSupply>>& supplies) {
  // Positions are copied, so a crate moved later is not followed until the list is rebuilt.
  std::vector<platform::Vector3>& points = PossibleSupplyPoints.Get();
  points.clear();
  for (const auto& crate : supplies) {
    if (crate) points.push_back(crate->transform().Position());
  }
  for (platform::GameObject* roam : platform::World::Current()->FindGameObjectsWithTag("AiRoamPoint")) {
    points.push_back(roam->transform().Position());
  }
}

platform::Vector3 SiegeManager::GetRandomSupplyPoint() const {
  const std::vector<platform::Vector3>& points = PossibleSupplyPoints.Get();
  if (points.empty()) return platform::Vector3(0);
  return points[static_cast<std::size_t>(platform::Random::Current().Range(0, static_cast<int>(points.size())))];
}

bool SiegeManager::SuppliesFound() {
  const SiegeManager* siege = instance.Get().Get();
  // False without a manager, and also once the found crate's transform is gone, because the
  // reference then tests false.
  return siege && siege->SupplyPoint;
}

// ---- The host's choice of crate

void SiegeManager::SupplyChosen() const {
  if (NetworkSupply.Value() == 0) return;
  for (SiegeSupply* crate : GetWorld().FindObjectsOfType<SiegeSupply>()) crate->UpdateSupply();
}

// ---- Lifecycle

void SiegeManager::Awake() { instance = this; }

void SiegeManager::Start() {
  supplySubscription_ = NetworkSupply.OnValueChanged.Subscribe([this](const std::int32_t& previous,
                                                                      const std::int32_t& current) {
    if (previous != current) SupplyChosen();
  });
  // The choice may have come with this object's spawn, before the hook.
  SupplyChosen();
}

void SiegeManager::OnNetworkSpawn() { SupplyChosen(); }

void SiegeManager::OnDestroy() {
  // The hook captures this, so it must not outlive the manager.
  NetworkSupply.OnValueChanged.Unsubscribe(supplySubscription_);
  // Cleared only if it still points here; another manager may have taken the slot in its own
  // Awake.
  if (instance.Get().Get() == this) instance = nullptr;
}
