// Appends values to a byte buffer in the wire's little-endian layout. Writing never fails; the
// size caps are checked where a finished message is handed to the envelope.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/base/math.h"

namespace platform {

class ByteWriter {
 public:
  ByteWriter() = default;
  explicit ByteWriter(std::vector<std::uint8_t>& target) : bytes_(&target) {}

  void WriteBool(bool value) { WriteU8(value ? 1 : 0); }
  void WriteU8(std::uint8_t value) { bytes_->push_back(value); }
  void WriteU16(std::uint16_t value);
  void WriteU32(std::uint32_t value);
  void WriteU64(std::uint64_t value);
  void WriteI32(std::int32_t value) { WriteU32(static_cast<std::uint32_t>(value)); }
  void WriteI64(std::int64_t value) { WriteU64(static_cast<std::uint64_t>(value)); }
  void WriteF32(float value);
  void WriteVector3(Vector3 value);
  void WriteQuaternion(Quaternion value);  // x, y, z, w
  void WriteBytes(std::span<const std::uint8_t> bytes);
  // A 16-bit byte count and the bytes; longer texts are cut to what the count can say.
  void WriteShortText(std::string_view text);

  const std::vector<std::uint8_t>& Bytes() const { return *bytes_; }
  std::size_t Size() const { return bytes_->size(); }
  // Writes a 16-bit placeholder and returns where, for a length known only later.
  std::size_t ReserveU16();
  void PatchU16(std::size_t at, std::uint16_t value);

 private:
  std::vector<std::uint8_t> own_;
  std::vector<std::uint8_t>* bytes_ = &own_;
};

}  // namespace platform
