#include "core/network_player.h"

#include <algorithm>

#include "core/networking.h"

NetworkPlayer::NetworkPlayer() {
  using platform::RpcRequire;
  RegisterServerRpc(kWriteVelocityCall, &NetworkPlayer::WriteVelocityReceived, RpcRequire::Owner);
  RegisterServerRpc(kWriteSpineRotationCall, &NetworkPlayer::WriteSpineRotationReceived, RpcRequire::Owner);
  RegisterServerRpc(kPlayFootStepCall, &NetworkPlayer::PlayFootStepReceived, RpcRequire::Owner);
  RegisterServerRpc(kFlaslightCall, &NetworkPlayer::FlaslightReceived, RpcRequire::Owner);
}

void NetworkPlayer::WriteVelocity_ServerRpc(platform::Vector3 velocity) { SendServerRpc(kWriteVelocityCall, velocity); }

void NetworkPlayer::WriteSpineRotation_ServerRpc(float pitch) { SendServerRpc(kWriteSpineRotationCall, pitch); }

void NetworkPlayer::PlayFootStep_ServerRpc() { SendServerRpc(kPlayFootStepCall); }

void NetworkPlayer::Flaslight_ServerRpc(bool state) { SendServerRpc(kFlaslightCall, state); }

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
