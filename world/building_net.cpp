// Building's remote calls: a client's requests, the host's broadcasts and the replay of every built
// block to a peer that joins.
#include "core/network_player.h"
#include "core/networking.h"
#include "modes/ai_wall.h"
#include "modes/gamemode_manager.h"
#include "platform/base/log.h"
#include "platform/net/network_manager.h"
#include "platform/object/game_object.h"
#include "world/build_menu.h"
#include "world/building.h"
#include "world/building_wire.h"

using platform::Vector3;

namespace {

// Both indices must lead to a row in this peer's own menu. With no menu the answer is false, so a
// call that arrives without one is refused and not looked up.
bool RowsKnown(std::int32_t buildItm, std::int32_t buildMat) {
  const BuildMenu* menu = BuildMenu::instance.Get().Get();
  return menu && menu->blocks.At(buildItm) && menu->materials.At(buildMat);
}

}  // namespace

// Ties each call id to its handler. The _ServerRpc and _ClientRpc methods below only send; the
// work is done in the matching Received method. The two halves meet only through the id, so the
// arguments sent must keep the order and types of the handler's parameters.
Building::Building() {
  RegisterServerRpc(kRequestStructuresCall, &Building::RequestStructuresReceived);
  RegisterServerRpc(kBuildOnServerCall, &Building::BuildOnServerReceived);
  RegisterServerRpc(kBuildOnServerBuildingModeCall, &Building::BuildOnServerBuildingModeReceived);
  RegisterClientRpc(kBuildOnClientCall, &Building::BuildOnClientReceived);
  RegisterServerRpc(kDestroyOnServerCall, &Building::DestroyOnServerReceived);
  RegisterClientRpc(kDestroyOnClientCall, &Building::DestroyOnClientReceived);
  RegisterServerRpc(kPaintOnServerCall, &Building::PaintOnServerReceived);
}

// The host's list is the one replayed to joiners, so the host has nothing to ask for. A client
// asks as soon as this object is spawned and can carry calls.
void Building::OnNetworkSpawn() {
  if (!Networking::isHost()) requestStructures_ServerRpc();
}

void Building::requestStructures_ServerRpc() { SendServerRpc(kRequestStructuresCall); }
void Building::BuildOnServer_ServerRpc(Vector3 pos, Vector3 rot) { SendServerRpc(kBuildOnServerCall, pos, rot); }
void Building::BuildOnServerBuildingMode_ServerRpc(std::int32_t buildItm, std::int32_t buildMat, Vector3 pos,
                                                   Vector3 rot, Vector3 scl) {
  SendServerRpc(kBuildOnServerBuildingModeCall, buildItm, buildMat, pos, rot, scl);
}
// The targets let one call serve both a broadcast and the replay to a single joiner. The builder
// is the client id whose undo list gets the block, or -1 for nobody.
void Building::BuildOnClient_ClientRpc(const platform::RpcTargets& targets, std::int32_t buildItm,
                                       std::int32_t buildMat, Vector3 pos, Vector3 rot, Vector3 scl,
                                       std::int32_t builder) {
  SendClientRpc(kBuildOnClientCall, targets, buildItm, buildMat, pos, rot, scl, builder);
}
void Building::DestroyOnServer_ServerRpc(std::int32_t id, Vector3 pos) {
  SendServerRpc(kDestroyOnServerCall, id, pos);
}
void Building::DestroyOnClient_ClientRpc(std::int32_t id, Vector3 pos) {
  SendClientRpc(kDestroyOnClientCall, platform::RpcTargets::All(), id, pos);
}
void Building::PaintOnServer_ServerRpc(std::int32_t id, Vector3 pos, std::int32_t matId) {
  SendServerRpc(kPaintOnServerCall, id, pos, matId);
}

void Building::RequestStructuresReceived(platform::ServerRpcParams params) {
  // Blocks broken by damage may still have an entry in the list. They must go first, or the joiner
  // would build blocks that no longer stand.
  DropLostBlocks();
  // Only the joiner is addressed, because the other peers already hold these blocks and would
  // build them a second time.
  const platform::RpcTargets joiner = platform::RpcTargets::Only({params.SenderClientId});
  for (const auto& [block, save] : mapBlocks) {
    // The saved values are sent with builder -1, so replayed blocks enter no undo list.
    BuildOnClient_ClientRpc(joiner, save.id, save.materialId, save.position.GetVector3(), save.rotation.GetVector3(),
                            save.scale.GetVector3(), -1);
  }
  platform::Log::Info("teleporting");
  if (NetworkPlayer* player = Networking::GetNetworkPlayer(params.SenderClientId)) {
    // Sent after the block calls. If the sender has no player object, the teleport is skipped and
    // the blocks still go out.
    player->ForcePlayerTeleport_ClientRpc(GamemodeManager::GetSpawnPoint());
  }
}

// A client's values are used as sent: its ghost's zero rotation is a real one.
void Building::BuildOnServerReceived(Vector3 pos, Vector3 rot, platform::ServerRpcParams params) {
  // A barricade names no catalogue row, so that condition is passed as true and only the vectors
  // are left to check.
  if (!AcceptBuildingCall("BuildOnServer", params.SenderClientId, true, {pos, rot})) return;
  BuildBarricade(pos, rot);
}

void Building::BuildOnServerBuildingModeReceived(std::int32_t buildItm, std::int32_t buildMat, Vector3 pos,
                                                 Vector3 rot, Vector3 scl, platform::ServerRpcParams params) {
  if (!AcceptBuildingCall("BuildOnServerBuildingMode", params.SenderClientId, RowsKnown(buildItm, buildMat),
                          {pos, rot, scl})) {
    return;
  }
  // The sender's id goes along as the builder, which lets that client recognise the block as its
  // own in BuildOnClientReceived.
  BuildRows(buildItm, buildMat, pos, rot, scl, static_cast<std::int32_t>(params.SenderClientId));
  AiWall::UpdateWallsAtPoints();
}

void Building::BuildOnClientReceived(std::int32_t buildItm, std::int32_t buildMat, Vector3 pos, Vector3 rot,
                                     Vector3 scl, std::int32_t builder) {
  // A broadcast to all peers comes back to the host too, which already has the block and would
  // otherwise build it twice.
  if (Networking::isHost()) return;
  if (!AcceptBuildingCall("BuildOnClient", platform::kServerClientId, RowsKnown(buildItm, buildMat),
                          {pos, rot, scl})) {
    return;
  }
  platform::GameObject* block = BuildRows(buildItm, buildMat, pos, rot, scl, -1);
  const platform::NetworkManager* manager = GetNetworkManager();
  // The test for a negative builder comes before the cast, so -1 is never compared as a client id.
  // Only the peer whose own id matches can undo the block.
  if (block && manager && builder >= 0 && static_cast<platform::ClientId>(builder) == manager->LocalClientId()) {
    UndoList.emplace_back(block);
  }
}

void Building::DestroyOnServerReceived(std::int32_t id, Vector3 pos) {
  platform::GameObject* block = FindBlock(id, pos);
  // A request for a block that is already gone, such as a repeated one, ends here without a
  // broadcast.
  if (!block) return;
  RemoveBlock(*block);
  // Clients get the same id and position and look up their own copy with them, since no object
  // reference crosses the network.
  DestroyOnClient_ClientRpc(id, pos);
}

void Building::DestroyOnClientReceived(std::int32_t id, Vector3 pos) {
  if (Networking::isHost()) return;
  if (platform::GameObject* block = FindBlock(id, pos)) RemoveBlock(*block);
}

void Building::PaintOnServerReceived(std::int32_t id, Vector3 pos, std::int32_t matId,
                                     platform::ServerRpcParams params) {
  BuildMenu* menu = BuildMenu::instance.Get().Get();
  // A missing menu makes the condition false, so the call is refused before the menu is used
  // further down.
  if (!AcceptBuildingCall("PaintOnServer", params.SenderClientId, menu && menu->materials.At(matId), {pos})) return;
  platform::GameObject* block = FindBlock(id, pos);
  const BuildItem* row = block ? menu->blocks.At(id) : nullptr;
  // A missing block gives a null row and nothing is painted. Rows marked DontApplyMaterial keep
  // the look of their template.
  if (row && !row->DontApplyMaterial) menu->PaintBlock(*block, matId);
}
