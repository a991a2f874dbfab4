/*
 * Edits a player's record by changing a copy and handing it to the session, so the object a method
 * is called on keeps its old values.
 */
#include "core/player_data.h"

#include "core/networking.h"
#include "platform/base/log.h"
#include "platform/net/net_codec.h"

namespace {
// Without a session the change is dropped.
void WriteBack(PlayerData copy) {
  if (Networking* session = Networking::instance.Get().Get()) session->UpdatePlayerData(copy);
}
}  // namespace

void PlayerData::AddKill() const {
  PlayerData copy = *this;
  ++copy.kills;
  WriteBack(copy);
}

void PlayerData::AddDeath() const {
  PlayerData copy = *this;
  ++copy.deaths;
  WriteBack(copy);
}

void PlayerData::SetReady() const {
  platform::Log::Info(GetName() + " ready");
  PlayerData copy = *this;
  copy.Ready = true;
  WriteBack(copy);
}

void PlayerData::NetWrite(platform::ByteWriter& w) const {
  platform::NetCodec<platform::FixedText128>::Encode(w, Name);
  w.WriteU64(Id);
  w.WriteBool(Ready);
  w.WriteI32(kills);
  w.WriteI32(deaths);
}

// Reads in NetWrite's order and stops at the first failure, leaving earlier fields already
// overwritten.
bool PlayerData::NetRead(platform::ByteReader& r) {
  return platform::NetCodec<platform::FixedText128>::Decode(r, Name) && r.ReadU64(Id) && r.ReadBool(Ready) &&
         r.ReadI32(kills) && r.ReadI32(deaths);
}
