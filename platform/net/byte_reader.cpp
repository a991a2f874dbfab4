/*
 * Decodes wire values by moving one position through the span. Numbers go through ReadLittleEndian
 * and raw runs through ReadBytes, and both refuse once ok_ is false, so a caller can chain reads
 * and check once at the end. Vectors and quaternions are read into a local and copied out only
 * when complete, though the parts read before a failure stay consumed.
 */
#include "platform/net/byte_reader.h"

#include <bit>

namespace platform {

bool ByteReader::Fail() {
  ok_ = false;
  return false;
}

template <class T>
bool ByteReader::ReadLittleEndian(T& out) {
  if (!ok_ || bytes_.size() - position_ < sizeof(T)) return Fail();
  T value = 0;
  // The byte at offset i supplies bits 8 * i and up, so bytes 34 12 (hex) give 0x1234 on any host.
  for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(static_cast<T>(bytes_[position_ + i]) << (8 * i));
  position_ += sizeof(T);
  out = value;
  return true;
}

bool ByteReader::ReadU8(std::uint8_t& out) { return ReadLittleEndian(out); }
bool ByteReader::ReadU16(std::uint16_t& out) { return ReadLittleEndian(out); }
bool ByteReader::ReadU32(std::uint32_t& out) { return ReadLittleEndian(out); }
bool ByteReader::ReadU64(std::uint64_t& out) { return ReadLittleEndian(out); }

bool ByteReader::ReadBool(bool& out) {
  std::uint8_t byte = 0;
  if (!ReadU8(byte)) return false;
  if (byte > 1) return Fail();
  out = byte == 1;
  return true;
}

bool ByteReader::ReadI32(std::int32_t& out) {
  std::uint32_t raw = 0;
  if (!ReadU32(raw)) return false;
  out = static_cast<std::int32_t>(raw);
  return true;
}

bool ByteReader::ReadI64(std::int64_t& out) {
  std::uint64_t raw = 0;
  if (!ReadU64(raw)) return false;
  out = static_cast<std::int64_t>(raw);
  return true;
}

bool ByteReader::ReadF32(float& out) {
  std::uint32_t raw = 0;
  if (!ReadU32(raw)) return false;
  out = std::bit_cast<float>(raw);
  return true;
}

bool ByteReader::ReadVector3(Vector3& out) {
  Vector3 v;
  if (!ReadF32(v.x) || !ReadF32(v.y) || !ReadF32(v.z)) return false;
  out = v;
  return true;
}

bool ByteReader::ReadQuaternion(Quaternion& out) {
  Quaternion q;
  if (!ReadF32(q.x) || !ReadF32(q.y) || !ReadF32(q.z) || !ReadF32(q.w)) return false;
  out = q;
  return true;
}

// The result is a view into the reader's own span, valid only as long as that memory. Comparing
// with what is left avoids a sum that a huge count could overflow.
bool ByteReader::ReadBytes(std::size_t count, std::span<const std::uint8_t>& out) {
  if (!ok_ || bytes_.size() - position_ < count) return Fail();
  out = bytes_.subspan(position_, count);
  position_ += count;
  return true;
}

bool ByteReader::ReadShortText(std::string& out) {
  std::uint16_t count = 0;
  std::span<const std::uint8_t> bytes;
  if (!ReadU16(count) || !ReadBytes(count, bytes)) return false;
  out.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return true;
}

// Empty after a failure as well as at the end; Ok tells the two apart.
std::span<const std::uint8_t> ByteReader::Rest() {
  if (!ok_) return {};
  auto rest = bytes_.subspan(position_);
  position_ = bytes_.size();
  return rest;
}

}  // namespace platform
