/*
 * Registers each replicated value with its behaviour and answers who may read and write it; a
 * local change is marked for sending only on the peer whose writes count.
 */
#include "platform/net/network_variable_base.h"

#include "platform/net/network_behaviour.h"

namespace platform {

NetworkVariableBase::NetworkVariableBase(NetworkBehaviour* owner, NetworkVariableReadPermission read,
                                         NetworkVariableWritePermission write)
    : behaviour_(owner), read_(read), write_(write) {
  if (behaviour_) behaviour_->AddVariable(*this);
}

void NetworkVariableBase::ResetDirty() {
  dirty_ = false;
  ClearChanges();
}

bool NetworkVariableBase::LocalPeerWrites() const {
  // Before the spawn no peer counts as the writer, so a change made then does not set the dirty
  // flag.
  if (!behaviour_ || !behaviour_->IsSpawned()) return false;
  return write_ == NetworkVariableWritePermission::Server ? behaviour_->IsServer() : behaviour_->IsOwner();
}

bool NetworkVariableBase::CanClientRead(ClientId client) const {
  return read_ == NetworkVariableReadPermission::Everyone || !behaviour_ || behaviour_->OwnerClientId() == client;
}

bool NetworkVariableBase::CanClientWrite(ClientId client) const {
  return write_ == NetworkVariableWritePermission::Owner && behaviour_ && behaviour_->OwnerClientId() == client;
}

void NetworkVariableBase::Changed() {
  if (LocalPeerWrites()) {
    dirty_ = true;
  } else {
    // This copy's changes are not sent, so a record of them must not pile up.
    ClearChanges();
  }
}

}  // namespace platform
