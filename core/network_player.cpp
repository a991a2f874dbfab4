#include "core/network_player.h"

#include <algorithm>

#include "core/networking.h"
#include "platform/net/network_manager.h"

NetworkPlayer::NetworkPlayer() {
  using platform::RpcRequire;
  RegisterServerRpc(kWriteVelocityCall, &NetworkPlayer::WriteVelocityReceived, RpcRequire::Owner);
  RegisterServerRpc(kWriteSpineRotationCall, &NetworkPlayer::WriteSpineRotationReceived, RpcRequire::Owner);
  RegisterServerRpc(kPlayFootStepCall, &NetworkPlayer::PlayFootStepReceived, RpcRequire::Owner);
  RegisterServerRpc(kFlaslightCall, &NetworkPlayer::FlaslightReceived, RpcRequire::Owner);
  RegisterServerRpc(kSetHoldingWeaponCall, &NetworkPlayer::SetHoldingWeaponReceived, RpcRequire::Owner);
  RegisterServerRpc(kMakeVisibleForAiCall, &NetworkPlayer::MakeVisibleForAiReceived, RpcRequire::Owner);
  RegisterServerRpc(kOnShootServerCall, &NetworkPlayer::OnShootServerReceived, RpcRequire::Owner);
  RegisterClientRpc(kOnShootClientCall, &NetworkPlayer::OnShootClientReceived);
}

void NetworkPlayer::WriteVelocity_ServerRpc(platform::Vector3 velocity) { SendServerRpc(kWriteVelocityCall, velocity); }

void NetworkPlayer::WriteSpineRotation_ServerRpc(float pitch) { SendServerRpc(kWriteSpineRotationCall, pitch); }

void NetworkPlayer::PlayFootStep_ServerRpc() { SendServerRpc(kPlayFootStepCall); }

void NetworkPlayer::Flaslight_ServerRpc(bool state) { SendServerRpc(kFlaslightCall, state); }

void NetworkPlayer::SetHoldingWeapon_ServerRpc(const std::string& weapon) {
  SendServerRpc(kSetHoldingWeaponCall, std::optional<std::string>(weapon));
}

void NetworkPlayer::MakeVisibleForAi_ServerRpc(float seconds) { SendServerRpc(kMakeVisibleForAiCall, seconds); }

void NetworkPlayer::OnShoot_ServerRpc() { SendServerRpc(kOnShootServerCall); }

void NetworkPlayer::OnShoot_ClientRpc(const platform::RpcTargets& targets) { SendClientRpc(kOnShootClientCall, targets); }

void NetworkPlayer::SetHoldingWeaponReceived(std::optional<std::string> weapon) {
  holdingWeapon.SetValue(NetworkString(weapon.value_or("")));
}

void NetworkPlayer::OnShootServerReceived(platform::ServerRpcParams params) {
  if (platform::NetworkManager* manager = GetNetworkManager()) {
    OnShoot_ClientRpc(platform::RpcTargets::Only(Networking::ConnectedClientsExcept(*manager, params.SenderClientId)));
  }
}

void NetworkPlayer::WeaponChanged(const NetworkString&, const NetworkString&) {}

PlayerData NetworkPlayer::GetData() const {
  Networking* session = Networking::instance.Get().Get();
  return session ? session->GetPlayer(OwnerClientId()) : PlayerData();
}

void NetworkPlayer::PlayerDisconnected(std::uint64_t id) {
  for (const auto& player : players.Get()) {
    if (player && player->GetData().Id == id) player->Alive = false;
  }
}

void NetworkPlayer::Awake() { players->emplace_back(this); }

void NetworkPlayer::OnDestroy() {
  auto& all = players.Get();
  std::erase_if(all, [this](const platform::Ref<NetworkPlayer>& p) { return !p || p.Get() == this; });
}
