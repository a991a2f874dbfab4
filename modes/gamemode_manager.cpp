/*
 * Answers what the current mode allows and runs the Siege flow between host and clients. The
 * static queries read CurrentGamemode and, where a switch matters, the scene's controller through
 * instance. Ready reports travel by server call to the host, which marks the sender's record and
 * checks the whole list before the siege begins; titles and the loss screen travel back by client
 * call and are localized on arrival. Awake publishes instance and hooks the disconnect event, and
 * OnDestroy undoes both.
 */
#include "modes/gamemode_manager.h"

#include <algorithm>
#include <initializer_list>

#include "combat/weapon_controller.h"
#include "core/language_manager.h"
#include "core/network_player.h"
#include "core/networking.h"
#include "core/player_controller.h"
#include "core/ui_buttons.h"
#include "frontend/map_selection_screen.h"
#include "modes/siege_manager.h"
#include "modes/siege_supply.h"
#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/input/input.h"
#include "platform/object/content.h"
#include "platform/object/game_object.h"
#include "platform/object/layers.h"
#include "platform/object/random.h"
#include "platform/object/world.h"
#include "platform/online/analytics.h"
#include "platform/physics/physics_world.h"
#include "world/level_settings.h"
#include "world/map_creator.h"

namespace {

using Gamemode = GamemodeManager::Gamemode;

bool InSiege() { return GamemodeManager::CurrentGamemode.Get() == Gamemode::Siege; }

// A switch of the scene's controller, or its default (on) when the scene has none.
bool SwitchOn(bool GamemodeManager::*flag) {
  const GamemodeManager* manager = GamemodeManager::instance.Get().Get();
  return !manager || manager->*flag;
}

bool Named(const WeaponData& row, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), row.name) != names.end();
}

// Positions GetSpawnPoint may draw from. A custom map's saved points win outright; a custom map
// without them uses the plain Spawnpoint tag even in Siege, since siegeSpawns needs a built-in
// map.
std::vector<platform::Vector3> SpawnCandidates() {
  const bool custom = MapSelectionScreen::PlayingOnCustomMap.Get();
  const std::shared_ptr<MapSaveFile>& save = MapCreator::CurrentSaveFile.Get();
  std::vector<platform::Vector3> points;
  if (custom && save && !save->spawnPoints.empty()) {
    for (const Vector3D& point : save->spawnPoints) points.push_back(point.GetVector3());
    return points;
  }
  const bool siegeSpawns = !custom && InSiege();
  // While no crate is registered this is null and every SiegeSpawnpoint counts; afterwards only
  // direct children of the crate do.
  const SiegeSupply* crate = siegeSpawns ? SiegeSupply::MainSupplies.Get().Get() : nullptr;
  for (platform::GameObject* point :
       platform::World::Current()->FindGameObjectsWithTag(siegeSpawns ? "SiegeSpawnpoint" : "Spawnpoint")) {
    if (crate && point->transform().Parent() != &crate->transform()) continue;
    points.push_back(point->transform().Position());
  }
  return points;
}

}  // namespace

GamemodeManager::GamemodeManager() {
  RegisterServerRpc(kPlayerReadyCall, &GamemodeManager::PlayerReadyReceived);
  RegisterClientRpc(kUpdateSiegeTitleCall, &GamemodeManager::UpdateSiegeTitleReceived);
  RegisterClientRpc(kSetLossScreenCall, &GamemodeManager::SetLossScreenReceived);
}

std::optional<Gamemode> GamemodeManager::ParseGamemode(std::string_view name) {
  const std::string wanted = platform::text::ToLower(name);
  for (std::size_t i = 0; i < kGamemodeNames.size(); ++i) {
    // The index doubles as the enum value, so kGamemodeNames must stay in enum order: "siege"
    // matches index 1, which is Siege.
    if (platform::text::ToLower(kGamemodeNames[i]) == wanted) return static_cast<Gamemode>(i);
  }
  return std::nullopt;
}

bool GamemodeManager::pvpAllowed() {
  const Gamemode mode = CurrentGamemode.Get();
  return (mode == Gamemode::Demolition || mode == Gamemode::Deathmatch) && SwitchOn(&GamemodeManager::PvpEnabled);
}

bool GamemodeManager::RespawnEnabled() {
  const Gamemode mode = CurrentGamemode.Get();
  return mode == Gamemode::Demolition || mode == Gamemode::Building;
}

bool GamemodeManager::HealthRegenEnabled() {
  const Gamemode mode = CurrentGamemode.Get();
  return mode == Gamemode::Demolition || mode == Gamemode::Deathmatch;
}

bool GamemodeManager::AiEnabled() {
  // Siege returns before the level and the switch are looked at, so neither can turn its AI off.
  if (InSiege()) return true;
  const LevelSettings* level = LevelSettings::Instance.Get().Get();
  return (!level || level->AiEnabled) && SwitchOn(&GamemodeManager::ForceAiEnabled);
}

platform::Vector3 GamemodeManager::GetSpawnPoint() {
  const std::vector<platform::Vector3> points = SpawnCandidates();
  if (points.empty()) return platform::Vector3(0);
  // Range leaves out its upper bound, so three points give an index from 0 to 2; an empty list has
  // to return earlier.
  return points[static_cast<std::size_t>(platform::Random::Current().Range(0, static_cast<int>(points.size())))];
}

std::vector<std::shared_ptr<InventoryItem>> GamemodeManager::GetLoadout() {
  std::vector<std::shared_ptr<InventoryItem>> items;
  WeaponController* rig = WeaponController::instance.Get().Get();
  if (!rig) return items;
  const Gamemode mode = CurrentGamemode.Get();
  // Taken by reference: the doubling has to reach the rig's own row, and the item is given that
  // row's address.
  for (WeaponData& row : rig->weapons) {
    std::int32_t magazine = row.MaxAmmo;
    if (mode == Gamemode::Demolition) {
      // Checked before the doubling, so a disabled hammer keeps its MaxAmmo. The other modes do
      // not look at this flag.
      if (row.WeaponDisabled) continue;
      // Writes the table and the magazine together: a MaxAmmo of 50 becomes 100 in both.
      if (row.name == "BuildingHammer") magazine = row.MaxAmmo *= 2;
    } else if (mode == Gamemode::Siege) {
      if (!Named(row, {"SledgeHammer", "BuildingHammer", "M1911"})) continue;
    } else {
      if (!Named(row, {mode == Gamemode::Building ? "BuildingHammer" : "SledgeHammer"})) continue;
      // Only the item's magazine grows here: a MaxAmmo of 50 gives 250 and the table stays at 50.
      magazine = row.MaxAmmo * 5;
    }
    items.push_back(std::make_shared<InventoryItem>(&row, magazine, row.StartReserveAmmo));
  }
  return items;
}

// The host marks its own record directly, whereas a client asks by server call and its id is taken
// from the call's sender in PlayerReadyReceived.
void GamemodeManager::PlayerReady() {
  if (!InSiege()) return;
  if (!Networking::isHost()) {
    PlayerReadyServerRpc();
    return;
  }
  MarkReady(GetNetworkManager() ? GetNetworkManager()->LocalClientId() : Networking::serverId());
  CheckForGameReady();
}

void GamemodeManager::PlayerReadyServerRpc() { SendServerRpc(kPlayerReadyCall); }

void GamemodeManager::PlayerReadyReceived(platform::ServerRpcParams params) {
  if (!Networking::isHost()) return;
  // A report from a sender without a record would otherwise mark the host's own record.
  if (!MarkReady(params.SenderClientId)) return;
  CheckForGameReady();
}

bool GamemodeManager::MarkReady(std::uint64_t id) {
  Networking* session = Networking::instance.Get().Get();
  if (!session) return false;
  for (const PlayerData& record : session->GetPlayers()) {
    if (record.Id != id) continue;
    record.SetReady();
    return true;
  }
  return false;
}

// One unready record is enough to show the waiting title and stop. An empty list, or no session,
// passes the loop and begins the siege, which is how a lone player starts. The host test is left
// to the callers in this file.
void GamemodeManager::CheckForGameReady() {
  if (!InSiege()) return;
  if (Networking* session = Networking::instance.Get().Get()) {
    for (const PlayerData& record : session->GetPlayers()) {
      if (!record.Ready) {
        SiegeSetTitle("Waiting for players");
        return;
      }
    }
  }
  if (SiegeManager* siege = SiegeManager::instance.Get().Get()) siege->Begin();
}

void GamemodeManager::SiegeSetTitle(const std::string& title) {
  platform::World* world = platform::World::Current();
  if (!InSiege() || !world || world->ActiveScene().buildIndex == 0) return;
  UiButtons* hud = UiButtons::instance.Get().Get();
  platform::Text* line = hud ? hud->SiegeText.Get() : nullptr;
  const std::string localized = LanguageManager::GetLocalizedString(title);
  // Compared before upper-casing, so a title with lower-case letters is applied and sent again each
  // time; clients that reported late are brought up to date by that.
  if (line && line->text == localized) return;
  if (line) line->text = platform::text::ToUpper(localized);
  GamemodeManager* manager = instance.Get().Get();
  // The title goes out untranslated, so each client localizes it for itself. Clients run this
  // method too but fail the host test, which keeps a title from being echoed.
  if (manager && Networking::isHost()) manager->UpdateSiegeTitle_ClientRpc(title);
}

void GamemodeManager::UpdateSiegeTitle_ClientRpc(const std::string& txt) {
  SendClientRpc(kUpdateSiegeTitleCall, platform::RpcTargets::All(), std::optional<std::string>(txt));
}

void GamemodeManager::UpdateSiegeTitleReceived(std::optional<std::string> txt) {
  // The call is addressed to all peers, and the host has already set its own line in
  // SiegeSetTitle.
  if (Networking::isHost()) return;
  SiegeSetTitle(txt.value_or(""));
}

void GamemodeManager::SiegeLost(const std::string& Reason) {
  GamemodeManager* manager = instance.Get().Get();
  if (!manager || manager->GameEnded) return;
  // Latched before the kills and the loss screen, so a repeated call stops at the check above and
  // they go out once.
  manager->GameEnded = true;
  if (!Networking::isHost()) return;
  for (const auto& avatar : NetworkPlayer::players.Get()) {
    if (avatar && avatar->Alive) avatar->Kill_ClientRpc();
  }
  const SiegeManager* siege = SiegeManager::instance.Get().Get();
  manager->SetLossScreen_ClientRpc(Reason, siege ? siege->GetWaveCount() : 1);
}

void GamemodeManager::SetLossScreen_ClientRpc(const std::string& reason, std::int32_t wave) {
  SendClientRpc(kSetLossScreenCall, platform::RpcTargets::All(), std::optional<std::string>(reason), wave);
}

void GamemodeManager::SetLossScreenReceived(std::optional<std::string> reason, std::int32_t wave) {
  UiButtons* hud = UiButtons::instance.Get().Get();
  if (!hud) return;
  platform::SetActive(hud->SiegeLossScreen, true);
  if (platform::Text* text = hud->SiegeLossReason.Get()) {
    text->text = LanguageManager::GetLocalizedString(reason.value_or(""));
  }
  if (platform::Text* text = hud->SiegeLossWave.Get()) {
    text->text = LanguageManager::GetLocalizedString("Wave") + ": " + std::to_string(wave);
  }
  if (platform::Text* text = hud->SiegeRespawnMessage.Get()) text->gameObject().SetActive(false);
}

void GamemodeManager::ClientDisconencted(std::uint64_t) {
  // The player being waited for may be the one that left, so the gate is checked again. Building
  // and Deathmatch pass here but stop at the Siege test in CheckForGameReady.
  if (!Networking::isHost() || CurrentGamemode.Get() == Gamemode::Demolition) return;
  CheckForGameReady();
}

platform::Routine GamemodeManager::npl() {
  for (;;) {
    co_await platform::WaitSeconds(30);
    // One value in 900, tried every 30 seconds, comes to 27,000 seconds or 7.5 hours of play on
    // average.
    if (platform::Random::Current().Range(0, 900) == 1) nullply();
  }
}

void GamemodeManager::nullply() {
  platform::Analytics::CustomEvent("Encounter");
  PlayerController* player = PlayerController::instance.Get().Get();
  if (!player) return;
  platform::Random& random = platform::Random::Current();
  const platform::Vector3 from = player->transform().Position();
  // Gives 10 to 29 whole units to either side, the upper bound 30 being left out, so neither axis
  // comes closer than 10.
  const auto offset = [&random] {
    const float sign = random.Range(0, 2) == 1 ? 1.0f : -1.0f;
    return sign * static_cast<float>(random.Range(10, 30));
  };
  const float dx = offset();
  const float dz = offset();
  platform::Vector3 position(from.x + dx, 1000, from.z + dz);
  // Inverted, the mask hits everything but these layers, so the apparition is not set down on a
  // player or an item.
  const platform::LayerMask mask = ~platform::Layers::GetMask(
      {"Player", "LocalPlayer", "Item", "GhostBlock", "NavmeshObstacle", "Ignore Raycast"});
  auto& physics = GetWorld().GetSystem<platform::PhysicsWorld>();
  // Cast straight down from height 1000; without a hit, position keeps that height.
  if (auto hit = physics.Raycast(position, platform::Vector3(0, -1, 0), 10000, mask, platform::QueryTriggers::Ignore)) {
    position = hit->point;
  }
  platform::Content::Instantiate("nullPly", position, platform::Identity());
}

void GamemodeManager::Awake() {
  instance = this;
  if (platform::NetworkManager* manager = platform::NetworkManager::Singleton()) {
    // Remembered so that OnDestroy unsubscribes from the very manager that holds this callback,
    // which captures this object.
    hooked_ = manager;
    disconnectSubscription_ = manager->OnClientDisconnect.Subscribe([this](platform::ClientId id) { ClientDisconencted(id); });
  }
  if (Networking::RunningSingleplayer.Get()) StartCoroutine(npl());
}

void GamemodeManager::Start() {
  const Map& map = MapSelectionScreen::selectedMap.Get();
  platform::Analytics::CustomEvent(map.Custom ? std::string("Playing on custom map") : "Playing on map " + map.MapName);
  platform::Analytics::CustomEvent("Playing on gamemode " + std::string(GamemodeName(CurrentGamemode.Get())));
}

void GamemodeManager::Update() {
  if (!platform::Input::GetKeyDown(platform::KeyCode::L)) return;
  platform::Log::Info(MapSelectionScreen::PlayingOnCustomMap.Get() ? "True" : "False");
}

void GamemodeManager::OnDestroy() {
  if (platform::NetworkManager* manager = hooked_.Get()) manager->OnClientDisconnect.Unsubscribe(disconnectSubscription_);
  hooked_ = nullptr;
  // A newer controller may already have taken instance, and clearing it then would hide the live
  // one.
  if (instance.Get().Get() == this) instance = nullptr;
}
