#include "core/network_player.h"

#include <algorithm>

#include "core/networking.h"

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
