// What the framework needs of a replicated value or list: full state for spawns and late joiners,
// the changes since the last send, and who may read and write it.
#pragma once

#include "platform/net/byte_reader.h"
#include "platform/net/byte_writer.h"
#include "platform/net/net_message.h"

namespace platform {

class NetworkBehaviour;

enum class NetworkVariableReadPermission { Everyone, Owner };
enum class NetworkVariableWritePermission { Server, Owner };

class NetworkVariableBase {
 public:
  NetworkVariableBase(NetworkBehaviour* owner, NetworkVariableReadPermission read,
                      NetworkVariableWritePermission write);
  virtual ~NetworkVariableBase() = default;
  NetworkVariableBase(const NetworkVariableBase&) = delete;
  NetworkVariableBase& operator=(const NetworkVariableBase&) = delete;

  virtual void WriteFull(ByteWriter& w) const = 0;
  // Each read must use up exactly the bytes it is given.
  // Replaces the state without change events (a spawn); false leaves it as it was.
  virtual bool ReadFull(ByteReader& r) = 0;
  virtual void WriteDelta(ByteWriter& w) const = 0;
  // The whole state in the form ReadDelta takes: what a peer that could not read the value
  // before (a new owner of an owner-read value) is sent.
  virtual void WriteWholeAsDelta(ByteWriter& w) const { WriteFull(w); }
  // Applies changes from the peer that may write, with change events; false leaves it as it was.
  virtual bool ReadDelta(ByteReader& r) = 0;

  bool IsDirty() const { return dirty_; }
  void ResetDirty();
  NetworkVariableReadPermission ReadPermission() const { return read_; }
  NetworkVariableWritePermission WritePermission() const { return write_; }
  // Whether this peer's changes are sent: by the host for server-written values, by the owner's
  // peer for owner-written ones. Others change only their own copy.
  bool LocalPeerWrites() const;
  bool CanClientRead(ClientId client) const;
  bool CanClientWrite(ClientId client) const;

 protected:
  // Called after a local change.
  void Changed();
  virtual void ClearChanges() = 0;

 private:
  NetworkBehaviour* behaviour_;
  NetworkVariableReadPermission read_;
  NetworkVariableWritePermission write_;
  bool dirty_ = false;
};

}  // namespace platform
