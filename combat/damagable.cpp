/*
 * Turns a hit into an attacker record, an event and a sound, and carries hits from other peers to
 * the host. A remote hit goes from NetDamage through the server call to NetDamageReceived, which
 * checks it, and ends in the same Damage a local hit uses. What a hit costs is up to the
 * subscribers of onDamaged. The sound travels back the other way, from the host to all peers.
 */
#include "combat/damagable.h"

#include <cmath>

#include "core/network_player.h"
#include "core/networking.h"
#include "modes/ai_base.h"
#include "platform/base/log.h"
#include "platform/net/network_object.h"
#include "platform/object/game_object.h"
#include "platform/object/random.h"
#include "world/destruction_manager.h"

Damagable::Damagable() {
  // The ids used here must be the ones the send methods below pass, or a call would not reach its
  // handler.
  RegisterServerRpc(kNetDamageCall, &Damagable::NetDamageReceived);
  RegisterClientRpc(kPlayDamageSoundCall, &Damagable::PlayDamageSoundReceived);
}

void Damagable::Damage(DamageData data) {
  // Stored before the event is raised, so a subscriber can already read who dealt this hit. A hit
  // without an attacker clears the previous one.
  DamagedBy = data.damagedBy;
  if (onDamaged.Count() > 0) onDamaged.Invoke(data);
  if (IsHost() && !damageSound.empty()) {
    // Only the host draws the index and then sends it, so the peers play the same choice. The
    // upper bound is exclusive: three sounds give 0, 1 or 2.
    const int index = platform::Random::Current().Range(0, static_cast<int>(damageSound.size()));
    PlayDamageSound_ClientRpc(index, data.hit.point);
  }
}

void Damagable::NetDamage(float radius, float force, std::optional<std::string> colliderTag, std::int32_t dType) {
  platform::NetworkObject* identity = GetNetworkObject();
  if (!identity || !identity->IsSpawned()) return;
  NetDamage_ServerRpc(radius, force, std::move(colliderTag), dType);
}

void Damagable::NetDamage_ServerRpc(float radius, float force, std::optional<std::string> colliderTag,
                                    std::int32_t dType) {
  SendServerRpc(kNetDamageCall, radius, force, colliderTag, dType);
}

void Damagable::PlayDamageSound_ClientRpc(std::int32_t v, platform::Vector3 pos) {
  SendClientRpc(kPlayDamageSoundCall, platform::RpcTargets::All(), v, pos);
}

void Damagable::NetDamageReceived(float radius, float force, std::optional<std::string> colliderTag,
                                  std::int32_t dType, platform::ServerRpcParams params) {
  // Any client may ask (hits on AI, props and crates are legitimate), but not for more than a hit can do.
  // No source asks for a negative force, which would heal the target.
  if (!std::isfinite(force) || force < 0 || force > kLargestHitDamage || !std::isfinite(radius)) {
    // A force of exactly 1000 passes. NaN would slip through both comparisons, which is why
    // finiteness is tested as well.
    platform::Log::Limited(platform::LogLevel::Warning, "damage-refused",
                           "Refused a damage request from client " + std::to_string(params.SenderClientId) +
                               ": the force or radius is out of bounds");
    return;
  }
  platform::Ref<NetworkPlayer> attacker;
  if (IsSpawned()) {
    // The sender's own player is credited, never anyone the request could name.
    attacker = Networking::GetNetworkPlayer(params.SenderClientId);
    DamagedBy = attacker;
  } else {
    platform::Log::Error("object is not spawned", Name());
  }
  platform::RaycastHit hit;
  // The request carries no hit point, so the target's own position stands in and is also where the
  // sound plays.
  hit.point = transform().Position();
  Damage(DamageData(hit, radius, force, nullptr, attacker, std::move(colliderTag),
                    static_cast<DamageData::DamageType>(dType)));
}

void Damagable::PlayDamageSoundReceived(std::int32_t v, platform::Vector3 pos) {
  // The index comes over the network and is checked against this peer's own list before it is
  // used.
  if (v < 0 || v >= static_cast<std::int32_t>(damageSound.size())) {
    platform::Log::Limited(platform::LogLevel::Warning, "damage-sound-index",
                           "Ignored a damage sound index outside the list", 1.0);
    return;
  }
  if (DestructionManager* manager = DestructionManager::instance.Get().Get()) {
    manager->PlayClipPooled(damageSound[static_cast<std::size_t>(v)], pos, 1, 0.8f, 1.2f, 2, 10);
  }
}

bool Damagable::IsPlayer() const { return GetComponent<NetworkPlayer>() != nullptr; }

bool Damagable::IsAi() const { return GetComponent<AiBase>() != nullptr; }
