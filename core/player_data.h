// One connected player in the host's replicated player list; 145 bytes on the wire.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/net/byte_reader.h"
#include "platform/net/byte_writer.h"
#include "platform/net/fixed_text.h"

struct PlayerData {
  platform::FixedText128 Name;
  std::uint64_t Id = 0;
  bool Ready = false;
  std::int32_t kills = 0;
  std::int32_t deaths = 0;

  PlayerData() = default;
  PlayerData(std::string_view name, std::uint64_t id) : Name(name), Id(id) {}

  std::string GetName() const { return Name.ToString(); }
  // Records are the same player when their ids are equal; names and counters do not matter.
  bool Equals(const PlayerData& other) const { return other.Id == Id; }
  bool operator==(const PlayerData& other) const { return Equals(other); }

  // Each writes back, through the session, a copy with the change; this record stays as it is.
  void AddKill() const;
  void AddDeath() const;
  void SetReady() const;

  void NetWrite(platform::ByteWriter& w) const;
  bool NetRead(platform::ByteReader& r);
};
