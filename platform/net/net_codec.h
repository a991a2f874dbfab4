// How each argument and replicated value type travels on the wire. Value records give themselves
// a layout with two members:
//   void NetWrite(ByteWriter& w) const;   bool NetRead(ByteReader& r);
// A read that fails leaves the reader failed; callers then drop the whole message.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/net/byte_reader.h"
#include "platform/net/byte_writer.h"
#include "platform/net/fixed_text.h"

namespace platform {

// Lists inside one value (arguments, list states) never hold more than this many entries.
inline constexpr std::size_t kMaxWireListEntries = 4096;

template <class T>
concept NetRecord = requires(const T& c, T& m, ByteWriter& w, ByteReader& r) {
  c.NetWrite(w);
  { m.NetRead(r) } -> std::same_as<bool>;
};

template <class T>
struct NetCodec;

#define RUBBLE_NET_SCALAR_(Type, Write, Read)                                  \
  template <>                                                                 \
  struct NetCodec<Type> {                                                     \
    static void Encode(ByteWriter& w, const Type& v) { w.Write(v); }          \
    static bool Decode(ByteReader& r, Type& v) { return r.Read(v); }          \
  };
RUBBLE_NET_SCALAR_(bool, WriteBool, ReadBool)
RUBBLE_NET_SCALAR_(std::uint8_t, WriteU8, ReadU8)
RUBBLE_NET_SCALAR_(std::uint16_t, WriteU16, ReadU16)
RUBBLE_NET_SCALAR_(std::uint32_t, WriteU32, ReadU32)
RUBBLE_NET_SCALAR_(std::uint64_t, WriteU64, ReadU64)
RUBBLE_NET_SCALAR_(std::int32_t, WriteI32, ReadI32)
RUBBLE_NET_SCALAR_(std::int64_t, WriteI64, ReadI64)
RUBBLE_NET_SCALAR_(float, WriteF32, ReadF32)
RUBBLE_NET_SCALAR_(Vector3, WriteVector3, ReadVector3)
RUBBLE_NET_SCALAR_(Quaternion, WriteQuaternion, ReadQuaternion)
#undef RUBBLE_NET_SCALAR_

template <std::size_t N>
struct NetCodec<FixedText<N>> {
  static void Encode(ByteWriter& w, const FixedText<N>& v) { w.WriteBytes(v.Raw()); }
  static bool Decode(ByteReader& r, FixedText<N>& v) {
    std::span<const std::uint8_t> raw;
    if (!r.ReadBytes(N, raw)) return false;
    std::copy(raw.begin(), raw.end(), v.Raw().begin());
    return true;
  }
};

// A text: a presence flag, then (when present) a 16-bit byte count and the UTF-8 bytes.
template <>
struct NetCodec<std::optional<std::string>> {
  static void Encode(ByteWriter& w, const std::optional<std::string>& v) {
    w.WriteBool(v.has_value());
    if (v) w.WriteShortText(text::CutUtf8(*v, 0xFFFF));
  }
  static bool Decode(ByteReader& r, std::optional<std::string>& v) {
    bool present = false;
    if (!r.ReadBool(present)) return false;
    if (!present) {
      v.reset();
      return true;
    }
    std::string text;
    if (!r.ReadShortText(text)) return false;
    v = std::move(text);
    return true;
  }
};

// A plain text always travels as present; an absent one reads as empty.
template <>
struct NetCodec<std::string> {
  static void Encode(ByteWriter& w, const std::string& v) { NetCodec<std::optional<std::string>>::Encode(w, v); }
  static bool Decode(ByteReader& r, std::string& v) {
    std::optional<std::string> text;
    if (!NetCodec<std::optional<std::string>>::Decode(r, text)) return false;
    v = text.value_or(std::string());
    return true;
  }
};

template <class T>
struct NetCodec<std::vector<T>> {
  static void Encode(ByteWriter& w, const std::vector<T>& v) {
    const std::size_t count = std::min(v.size(), kMaxWireListEntries);
    w.WriteU16(static_cast<std::uint16_t>(count));
    for (std::size_t i = 0; i < count; ++i) NetCodec<T>::Encode(w, v[i]);
  }
  static bool Decode(ByteReader& r, std::vector<T>& v) {
    std::uint16_t count = 0;
    if (!r.ReadU16(count)) return false;
    if (count > kMaxWireListEntries) return false;
    std::vector<T> items;
    items.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i) {
      T item{};
      if (!NetCodec<T>::Decode(r, item)) return false;
      items.push_back(std::move(item));
    }
    v = std::move(items);
    return true;
  }
};

template <NetRecord T>
struct NetCodec<T> {
  static void Encode(ByteWriter& w, const T& v) { v.NetWrite(w); }
  static bool Decode(ByteReader& r, T& v) {
    T value{};
    if (!value.NetRead(r) || !r.Ok()) return false;
    v = std::move(value);
    return true;
  }
};

// Argument types as the wire sees them: text literals travel as texts.
template <class T>
struct WireTypeOf {
  using type = std::remove_cvref_t<T>;
};
template <class T>
  requires std::is_convertible_v<T, const char*>
struct WireTypeOf<T> {
  using type = std::string;
};
template <class T>
using WireType = typename WireTypeOf<T>::type;

}  // namespace platform
