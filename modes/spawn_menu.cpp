/*
 * Fills the spawn grid, decides which placements are allowed, creates the objects and keeps the
 * lists that undo and clean-up work from. On the host or in single player SpawnItem goes straight
 * on to Place; on a client the item becomes its table index and travels to the host through the
 * session. Place records what it creates, in undoList in single player and otherwise in UndoLists
 * under the requesting client's id. The recorded references go null when an object is destroyed by
 * other means, so both removers allow for that.
 */
#include "modes/spawn_menu.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "combat/fire.h"
#include "combat/weapon_controller.h"
#include "core/networking.h"
#include "modes/gamemode_manager.h"
#include "modes/spawn_menu_item_button.h"
#include "platform/base/log.h"
#include "platform/nav/nav_agent.h"
#include "platform/net/network_object.h"
#include "platform/object/content.h"
#include "platform/object/world.h"

namespace {

using Type = SpawnMenuItem::SpawnItemType;

bool Finite(platform::Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

SpawnMenu::SpawnMenu() {
  // SendClientRpc and SendServerRpc below use the same two ids, which is what ties each call to
  // its handler here.
  RegisterClientRpc(kTogglePvpCall, &SpawnMenu::TogglePvpReceived);
  RegisterServerRpc(kUndoCall, &SpawnMenu::UndoReceived);
}

void SpawnMenu::Awake() {
  instance = this;
  CloseSpawnMenu();
}

// The grid reads the scene's vehicle rule, and the host test needs the session; both stand by now.
void SpawnMenu::Start() {
  LoadItems();
  if (Networking::RunningSingleplayer || Networking::isHost()) return;
  for (const platform::Ref<platform::GameObject>& control : HostButtons) platform::SetActive(control, false);
}

// ---- Opening and the grid

platform::GameObject* SpawnMenu::Panel() const { return platform::ChildObject(transform(), 0); }

bool SpawnMenu::SpawnMenuOpened() {
  const SpawnMenu* menu = instance.Get().Get();
  const platform::GameObject* panel = menu ? menu->Panel() : nullptr;
  return panel && panel->ActiveSelf();
}

void SpawnMenu::ToggleSpawnMenu() {
  platform::GameObject* panel = Panel();
  // A menu without a panel counts as closed, so this becomes Show(true), which still shows the
  // background.
  Show(!(panel && panel->ActiveSelf()));
}

void SpawnMenu::OpenSpawnMenu() { Show(true); }

void SpawnMenu::CloseSpawnMenu() { Show(false); }

void SpawnMenu::Show(bool shown) {
  if (platform::GameObject* panel = Panel()) panel->SetActive(shown);
  platform::SetActive(backGround, shown);
}

void SpawnMenu::LoadItems() {
  if (!GridViewParent) return;
  for (platform::Transform* child : GridViewParent->Children()) GetWorld().Destroy(child->gameObject());
  const GamemodeManager* rules = GamemodeManager::instance.Get().Get();
  // Without match rules vehicles are left out, the same answer Refused gives on the host.
  const bool vehicles = rules && rules->allowVehicleSpawn;
  for (const SpawnMenuItem& item : itemsData.Items) {
    if (item.ItemType == Type::Vehicle && !vehicles) continue;
    platform::GameObject* object = platform::Content::Instantiate(GetWorld(), kButtonTemplate, GridViewParent.Get());
    SpawnMenuItemButton* button = object ? object->GetComponent<SpawnMenuItemButton>() : nullptr;
    if (!button) return;
    button->SetItem(item);
  }
}

// ---- Placing

void SpawnMenu::SpawnItem(const SpawnMenuItem& item, std::optional<platform::Vector3> pos, std::uint64_t clnt) {
  const bool host = Networking::isHost();
  if (host && Refused(item, pos, clnt)) return;
  const platform::Vector3 at = pos ? *pos : PositionAhead();
  if (Networking::RunningSingleplayer || host) {
    Place(item, at, clnt);
    return;
  }
  Networking* session = Networking::instance.Get().Get();
  // Equality compares every field, and the first equal row gives the index: the sixth row goes out
  // as 5. An item that is not in the table is dropped without a request.
  const auto found = std::find(itemsData.Items.begin(), itemsData.Items.end(), item);
  if (!session || found == itemsData.Items.end()) return;
  session->SpawnClientItem_ServerRpc(at, static_cast<std::int32_t>(found - itemsData.Items.begin()));
}

// A client's own grid hides what the match forbids; the host checks its requests again, since any
// client may send one.
bool SpawnMenu::Refused(const SpawnMenuItem& item, const std::optional<platform::Vector3>& pos,
                        std::uint64_t clnt) const {
  const GamemodeManager* rules = GamemodeManager::instance.Get().Get();
  // Missing rules refuse characters and vehicles alike; weapons and props pass whatever the
  // switches say.
  if (item.ItemType == Type::Npc && !(rules && rules->AllowNpcSpawn)) return true;
  if (item.ItemType == Type::Vehicle && !(rules && rules->allowVehicleSpawn)) return true;
  // A tap on a grid button gives no position, so only a given one is tested. One NaN or infinite
  // coordinate is enough to refuse it.
  if (pos && !Finite(*pos)) {
    platform::Log::Limited(platform::LogLevel::Warning, "spawn-position",
                           "Refused a spawn request from client " + std::to_string(clnt) +
                               ": its position is not a finite point");
    return true;
  }
  return false;
}

platform::Vector3 SpawnMenu::PositionAhead() const {
  const WeaponController* rig = WeaponController::instance.Get().Get();
  if (!rig) return transform().Position();
  const platform::RaycastHit hit = rig->GetCameraHit(kReach);
  // The offset follows the surface normal: a floor hit at y 0 with its normal straight up gives y
  // 0.5.
  return hit.collider ? hit.point + hit.normal * kSurfaceOffset : hit.point;
}

void SpawnMenu::Place(const SpawnMenuItem& item, platform::Vector3 pos, std::uint64_t clnt) {
  platform::GameObject* object = platform::Content::Instantiate(item.Prefab.path, pos, platform::Identity());
  if (!object) return;
  // An object without a NetworkObject is still placed and recorded, only without the network
  // spawn.
  platform::NetworkObject* identity = object->GetComponent<platform::NetworkObject>();
  // Not tied to the scene: a restart cleans up first, and leaving ends the game with its objects.
  if (identity && Networking::isHost()) identity->Spawn(false);
  (Networking::RunningSingleplayer ? undoList : UndoLists[clnt]).emplace_back(object);
  object->transform().SetPosition(pos);
  if (platform::NavAgent* agent = object->GetComponent<platform::NavAgent>()) agent->Warp(pos);
}

// ---- Undo and clean-up

void SpawnMenu::Undo() {
  if (Networking::RunningSingleplayer) {
    RemoveNewest(undoList);
    return;
  }
  // The host takes this path too, so its undo is looked up by sender id like a client's.
  Undo_ServerRpc();
}

void SpawnMenu::Undo_ServerRpc() { SendServerRpc(kUndoCall); }

void SpawnMenu::UndoReceived(platform::ServerRpcParams params) {
  if (!Networking::isHost()) return;
  // The id comes from the call's own parameters, so a peer reaches only its own list. Unlike
  // operator[], find adds no empty list for a client that has placed nothing.
  const auto found = UndoLists.find(params.SenderClientId);
  if (found != UndoLists.end()) RemoveNewest(found->second);
}

// Objects removed by other means (an explosion, a fall out of the world) are skipped.
void SpawnMenu::RemoveNewest(std::vector<platform::Ref<platform::GameObject>>& list) {
  // Dropping dead references first makes the last entry a live one: from A, B, C with C already
  // gone, B is removed and A stays.
  std::erase_if(list, [](const platform::Ref<platform::GameObject>& object) { return !object; });
  if (list.empty()) return;
  platform::Destroy(*list.back());
  list.pop_back();
}

void SpawnMenu::RemoveAll(std::vector<platform::Ref<platform::GameObject>>& list) {
  for (const platform::Ref<platform::GameObject>& object : list) {
    if (object) platform::Destroy(*object);
  }
  list.clear();
}

void SpawnMenu::Cleanup() {
  if (Networking::RunningSingleplayer) {
    RemoveAll(undoList);
    Fire::DestroyAll();
    return;
  }
  // The lists are emptied, but their client keys stay in the map.
  for (auto& [client, list] : UndoLists) RemoveAll(list);
}

// ---- The host's switches

void SpawnMenu::ToggleAi(bool state) {
  if (GamemodeManager* rules = GamemodeManager::instance.Get().Get()) rules->ForceAiEnabled = state;
}

void SpawnMenu::ToggleFire(bool state) {
  if (GamemodeManager* rules = GamemodeManager::instance.Get().Get()) rules->FireEnabled = state;
}

void SpawnMenu::ToggleAiShoot(bool state) {
  if (GamemodeManager* rules = GamemodeManager::instance.Get().Get()) rules->AiCanShoot = state;
}

void SpawnMenu::ToggleNpcSpawn(bool state) {
  if (GamemodeManager* rules = GamemodeManager::instance.Get().Get()) rules->AllowNpcSpawn = state;
}

// The other switches write this peer's rules directly; this one changes nothing until the call
// arrives, on the host as well.
void SpawnMenu::TogglePvp(bool state) { TogglePvp_ClientRpc(state); }

void SpawnMenu::TogglePvp_ClientRpc(bool state) { SendClientRpc(kTogglePvpCall, platform::RpcTargets::All(), state); }

void SpawnMenu::TogglePvpReceived(bool state) {
  if (GamemodeManager* rules = GamemodeManager::instance.Get().Get()) rules->PvpEnabled = state;
}
