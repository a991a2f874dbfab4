// Marks an object as networked: the host spawns it on every peer with a network id and an owner.
// Its network behaviours are those on it and its children, in hierarchy order.
//
// Objects placed in a scene are paired across peers by their place in the scene; an object each
// peer makes for itself from a well-known template (the session object) carries a SessionKey and
// is paired by it. Anything else is built on clients from its Template: when that is left empty,
// the template the object was built from (its own, or the one its entry in another template named).
#pragma once

#include <string>
#include <vector>

#include "platform/base/event.h"
#include "platform/net/net_message.h"
#include "platform/object/behaviour.h"
#include "platform/object/ref.h"

namespace platform {

class NetworkBehaviour;
class NetworkManager;

class NetworkObject : public Behaviour {
 public:
  // Registered fields.
  std::string Template;     // resource path clients build their copy from
  std::string SessionKey;   // non-empty: every peer makes its own copy, paired by this key
  bool DontDestroyWithOwner = false;

  NetworkId NetworkObjectId() const { return networkId_; }
  ClientId OwnerClientId() const { return owner_; }
  bool IsSpawned() const { return spawned_; }
  bool IsOwner() const;
  bool IsOwnedByServer() const { return owner_ == kServerClientId; }
  bool IsPlayerObject() const { return playerObject_; }
  bool IsSceneObject() const { return placed_; }
  bool DestroyWithScene() const { return destroyWithScene_; }
  NetworkManager* GetNetworkManager() const;

  // Host only; each logs and does nothing elsewhere.
  void Spawn(bool destroyWithScene = false);
  void SpawnWithOwnership(ClientId owner, bool destroyWithScene = false);
  void SpawnAsPlayerObject(ClientId owner, bool destroyWithScene = false);
  void Despawn(bool destroy = true);
  void ChangeOwnership(ClientId newOwner);
  void RemoveOwnership() { ChangeOwnership(kServerClientId); }

  // previous owner, new owner
  Event<ClientId, ClientId> OnOwnershipChanged;

  // Whether `client` owned it until a hand-over less than kHandoverGraceSeconds ago: what that
  // client sent before it heard of the hand-over may still be arriving.
  static constexpr double kHandoverGraceSeconds = 1.0;
  bool JustHandedOverFrom(ClientId client) const;

  // The key that pairs a placed or session object with its copies on other peers.
  std::string PlacementKey() const;
  const std::vector<NetworkBehaviour*>& Behaviours() const { return behaviours_; }

  void OnDestroy() override;

 private:
  friend class NetworkManager;

  void SpawnChecked(ClientId owner, bool playerObject, bool destroyWithScene);
  // Marks it spawned on this peer and tells its behaviours.
  void SpawnLocally(NetworkManager& manager, NetworkId id, ClientId owner, bool playerObject, bool placed,
                    bool destroyWithScene);
  void CollectBehaviours();
  void DespawnLocally();
  void SetOwner(ClientId newOwner);

  Ref<NetworkManager> manager_;
  NetworkId networkId_ = 0;
  ClientId owner_ = kServerClientId;
  ClientId previousOwner_ = kServerClientId;
  double handedOverAt_ = -1e9;  // realtime
  bool spawned_ = false;
  bool playerObject_ = false;
  bool placed_ = false;
  bool destroyWithScene_ = true;
  std::vector<NetworkBehaviour*> behaviours_;
};

}  // namespace platform
