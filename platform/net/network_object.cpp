/*
 * Holds one object's network state on this peer: its id, owner, manager and the behaviours under
 * it. The public spawn, despawn and ownership calls check that this peer hosts, then hand the work
 * to the manager. The private methods change the state itself, and the manager reaches them as a
 * friend. SpawnLocally has to run first, because manager_ and behaviours_ are empty until then.
 * Id, owner and manager outlive a despawn, so spawned_ decides whether they still count.
 */
#include "platform/net/network_object.h"

#include "platform/base/log.h"
#include "platform/net/network_behaviour.h"
#include "platform/net/network_manager.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"

namespace platform {

NetworkManager* NetworkObject::GetNetworkManager() const { return manager_.Get(); }

bool NetworkObject::IsOwner() const {
  const NetworkManager* manager = manager_.Get();
  // owner_ is kServerClientId before a spawn and keeps its last value after a despawn, so a
  // matching id means nothing without spawned_.
  return spawned_ && manager && manager->LocalClientId() == owner_;
}

void NetworkObject::Spawn(bool destroyWithScene) { SpawnChecked(kServerClientId, false, destroyWithScene); }
void NetworkObject::SpawnWithOwnership(ClientId owner, bool destroyWithScene) {
  SpawnChecked(owner, false, destroyWithScene);
}
void NetworkObject::SpawnAsPlayerObject(ClientId owner, bool destroyWithScene) {
  SpawnChecked(owner, true, destroyWithScene);
}

void NetworkObject::SpawnChecked(ClientId owner, bool playerObject, bool destroyWithScene) {
  // Asks for the active manager because manager_ is not set until SpawnLocally; the later calls
  // use manager_, the one that did the spawn.
  NetworkManager* manager = NetworkManager::Singleton();
  if (!manager || !manager->IsServer()) {
    Log::Error("Cannot spawn " + gameObject().Name() + ": this peer is not hosting", gameObject().Name());
    return;
  }
  if (spawned_) {
    Log::Warning(gameObject().Name() + " is already spawned", gameObject().Name());
    return;
  }
  manager->SpawnOnHost(*this, owner, playerObject, false, destroyWithScene);
}

void NetworkObject::Despawn(bool destroy) {
  NetworkManager* manager = manager_.Get();
  if (!spawned_ || !manager || !manager->IsServer()) {
    Log::Error("Cannot despawn " + gameObject().Name() + ": it is not spawned by this host", gameObject().Name());
    return;
  }
  manager->DespawnOnHost(*this, destroy);
}

void NetworkObject::ChangeOwnership(ClientId newOwner) {
  NetworkManager* manager = manager_.Get();
  if (!spawned_ || !manager || !manager->IsServer()) {
    Log::Error("Cannot change the owner of " + gameObject().Name() + ": it is not spawned by this host",
               gameObject().Name());
    return;
  }
  manager->ChangeOwnerOnHost(*this, newOwner);
}

// A non-empty SessionKey wins outright. Otherwise the key is the scene name and the index path
// from the root down: place 2 under root place 0 in a scene named Arena gives "scene:Arena/0/2".
std::string NetworkObject::PlacementKey() const {
  if (!SessionKey.empty()) return "session:" + SessionKey;
  std::vector<std::size_t> indices;
  for (const Transform* t = &transform(); t; t = t->Parent()) {
    // The place the scene file gave it holds even after a peer removed an earlier sibling.
    if (const int place = t->gameObject().ScenePlace(); place >= 0) {
      indices.push_back(static_cast<std::size_t>(place));
    } else if (const Transform* parent = t->Parent()) {
      const auto& siblings = parent->Children();
      indices.push_back(static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), t) - siblings.begin()));
    } else {
      const auto roots = GetWorld().RootObjects(t->gameObject().Scene());
      indices.push_back(
          static_cast<std::size_t>(std::find(roots.begin(), roots.end(), &t->gameObject()) - roots.begin()));
    }
  }
  // Appended piece by piece: GCC 12 at -O3 misreads chained concatenation as an overlapping copy.
  std::string key = "scene:";
  key.append(GetWorld().ActiveScene().name);
  // The walk above went from the object up to its root, so the indices are read backwards to put
  // the root first.
  for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
    key.push_back('/');
    key.append(std::to_string(*it));
  }
  return key;
}

void NetworkObject::SpawnLocally(NetworkManager& manager, NetworkId id, ClientId owner, bool playerObject,
                                 bool placed, bool destroyWithScene) {
  manager_ = Ref<NetworkManager>(manager);
  networkId_ = id;
  owner_ = owner;
  playerObject_ = playerObject;
  placed_ = placed;
  destroyWithScene_ = destroyWithScene;
  spawned_ = true;
  // Only a root is kept across scene loads here; a child is left to whatever happens to its
  // parent.
  if (!destroyWithScene && !transform().Parent()) GetWorld().DontDestroyOnLoad(gameObject());
  CollectBehaviours();
}

void NetworkObject::CollectBehaviours() {
  behaviours_ = gameObject().GetComponentsInChildren<NetworkBehaviour>(true);
  for (std::size_t i = 0; i < behaviours_.size(); ++i) {
    // The index is the position in the collected list, so peers agree on it only while their
    // copies hold the same behaviours in the same order.
    behaviours_[i]->object_ = this;
    behaviours_[i]->index_ = static_cast<std::uint16_t>(i);
  }
}

void NetworkObject::DespawnLocally() {
  if (!spawned_) return;
  // Held as Refs because a callback may destroy a behaviour, which would leave a raw pointer
  // dangling; a destroyed one then tests false and is skipped.
  std::vector<Ref<NetworkBehaviour>> behaviours(behaviours_.begin(), behaviours_.end());
  for (const auto& b : behaviours) {
    if (b) b->OnNetworkDespawn();
  }
  // A second pass, so that object_ is still set on every surviving behaviour while the despawn
  // callbacks run.
  for (const auto& b : behaviours) {
    if (b) b->object_ = nullptr;
  }
  spawned_ = false;
  playerObject_ = false;
  behaviours_.clear();
}

// Only the latest hand-over is remembered. With one at 10.0 s, the previous owner still matches at
// 10.6 s but no longer at 11.0 s.
bool NetworkObject::JustHandedOverFrom(ClientId client) const {
  return client == previousOwner_ && client != owner_ &&
         GetWorld().GetClock().realtime - handedOverAt_ < kHandoverGraceSeconds;
}

void NetworkObject::SetOwner(ClientId newOwner) {
  // owner_ changes before the callbacks, so IsOwner already gives the new answer inside
  // OnLostOwnership. Setting the same owner again raises nothing and leaves the grace period
  // alone.
  const ClientId previous = std::exchange(owner_, newOwner);
  if (previous == newOwner) return;
  previousOwner_ = previous;
  handedOverAt_ = GetWorld().GetClock().realtime;
  const NetworkManager* manager = manager_.Get();
  const ClientId local = manager ? manager->LocalClientId() : kServerClientId;
  std::vector<Ref<NetworkBehaviour>> behaviours(behaviours_.begin(), behaviours_.end());
  for (const auto& b : behaviours) {
    if (b && previous == local) b->OnLostOwnership();
    if (b && newOwner == local) b->OnGainedOwnership();
  }
  OnOwnershipChanged.Invoke(previous, newOwner);
}

void NetworkObject::OnDestroy() {
  if (!spawned_) return;
  // The manager may be destroyed before the object; the behaviours are then told directly.
  if (NetworkManager* manager = manager_.Get()) {
    manager->Forget(*this);
  } else {
    DespawnLocally();
  }
}

}  // namespace platform
