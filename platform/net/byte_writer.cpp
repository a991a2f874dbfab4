/*
 * Splits values into bytes, lowest first, and appends them to the vector bytes_ points at. For a
 * length known only after its content, call ReserveU16, write the content, then pass the returned
 * offset to PatchU16.
 */
#include "platform/net/byte_writer.h"

#include <bit>

namespace platform {

void ByteWriter::WriteU16(std::uint16_t value) {
  WriteU8(static_cast<std::uint8_t>(value));
  WriteU8(static_cast<std::uint8_t>(value >> 8));
}

void ByteWriter::WriteU32(std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) WriteU8(static_cast<std::uint8_t>(value >> shift));
}

void ByteWriter::WriteU64(std::uint64_t value) {
  for (int shift = 0; shift < 64; shift += 8) WriteU8(static_cast<std::uint8_t>(value >> shift));
}

void ByteWriter::WriteF32(float value) { WriteU32(std::bit_cast<std::uint32_t>(value)); }

void ByteWriter::WriteVector3(Vector3 value) {
  WriteF32(value.x);
  WriteF32(value.y);
  WriteF32(value.z);
}

void ByteWriter::WriteQuaternion(Quaternion value) {
  WriteF32(value.x);
  WriteF32(value.y);
  WriteF32(value.z);
  WriteF32(value.w);
}

void ByteWriter::WriteBytes(std::span<const std::uint8_t> bytes) {
  bytes_->insert(bytes_->end(), bytes.begin(), bytes.end());
}

// The limit of 65535 counts bytes, not characters.
void ByteWriter::WriteShortText(std::string_view text) {
  const std::size_t count = std::min<std::size_t>(text.size(), 0xFFFF);
  WriteU16(static_cast<std::uint16_t>(count));
  const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
  WriteBytes({data, count});
}

// Returns an offset, not a pointer, because later writes may reallocate the vector.
std::size_t ByteWriter::ReserveU16() {
  const std::size_t at = Size();
  WriteU16(0);
  return at;
}

// Expects an offset from ReserveU16; the two bytes must already exist, as indexing does not grow
// the vector.
void ByteWriter::PatchU16(std::size_t at, std::uint16_t value) {
  (*bytes_)[at] = static_cast<std::uint8_t>(value);
  (*bytes_)[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace platform
