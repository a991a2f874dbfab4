// Reads wire values from a byte span. Every read is bounds-checked: reading past the end, or a
// value that cannot be (a bool other than 0 or 1), fails the reader and every later read, and
// leaves the output untouched.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/base/math.h"

namespace platform {

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool ReadBool(bool& out);
  bool ReadU8(std::uint8_t& out);
  bool ReadU16(std::uint16_t& out);
  bool ReadU32(std::uint32_t& out);
  bool ReadU64(std::uint64_t& out);
  bool ReadI32(std::int32_t& out);
  bool ReadI64(std::int64_t& out);
  bool ReadF32(float& out);
  bool ReadVector3(Vector3& out);
  bool ReadQuaternion(Quaternion& out);
  // The next `count` bytes, consumed.
  bool ReadBytes(std::size_t count, std::span<const std::uint8_t>& out);
  bool ReadShortText(std::string& out);

  bool Ok() const { return ok_; }
  bool AtEnd() const { return ok_ && position_ == bytes_.size(); }
  std::size_t Remaining() const { return ok_ ? bytes_.size() - position_ : 0; }
  std::span<const std::uint8_t> Whole() const { return bytes_; }
  // What is left, consumed.
  std::span<const std::uint8_t> Rest();

 private:
  bool Fail();
  template <class T>
  bool ReadLittleEndian(T& out);

  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
  bool ok_ = true;
};

}  // namespace platform
