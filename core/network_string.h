// A short replicated name (the weapon in a player's hands): a fixed text of 32 bytes on the wire.
#pragma once

#include <string>
#include <string_view>

#include "platform/net/byte_reader.h"
#include "platform/net/byte_writer.h"
#include "platform/net/fixed_text.h"
#include "platform/net/net_codec.h"

struct NetworkString {
  platform::FixedText32 _info;

  NetworkString() = default;
  // Converts from a text, as the game expects.
  NetworkString(std::string_view text) : _info(text) {}
  NetworkString(const std::string& text) : _info(text) {}
  NetworkString(const char* text) : _info(text) {}
  operator std::string() const { return ToString(); }
  std::string ToString() const { return _info.ToString(); }
  bool operator==(const NetworkString& other) const { return _info == other._info; }

  void NetWrite(platform::ByteWriter& w) const { platform::NetCodec<platform::FixedText32>::Encode(w, _info); }
  bool NetRead(platform::ByteReader& r) { return platform::NetCodec<platform::FixedText32>::Decode(r, _info); }
};
