/*
 * Draws bytes and letters from std::random_device and shapes them into tokens, codes and GUIDs.
 */
#include "services/lobby/random_ids.h"

#include <random>

namespace services::lobby {
namespace {

// Each thread has its own device, so callers need no lock, and it is opened once per thread rather
// than for each draw.
std::random_device& Source() {
  thread_local std::random_device device;
  return device;
}

}  // namespace

Bytes RandomBytes(std::size_t count) {
  Bytes out(count);
  for (auto& b : out) b = static_cast<std::uint8_t>(Source()() & 0xff);
  return out;
}

std::string RandomToken() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : RandomBytes(32)) {
    // The high half comes first, so 0xa7 becomes "a7" and 32 bytes give 64 digits.
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

std::string RandomCode(std::size_t length) {
  static constexpr char kLetters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  // sizeof includes the closing zero: 32 letters give 33, so the last index is 31.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof(kLetters) - 2);
  std::string out;
  for (std::size_t i = 0; i < length; ++i) out += kLetters[pick(Source())];
  return out;
}

std::string GuidText(const Bytes& sixteenBytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < sixteenBytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[sixteenBytes[i] >> 4];
    out += kHex[sixteenBytes[i] & 15];
  }
  return out;
}

Bytes RandomGuidBytes() {
  Bytes bytes = RandomBytes(16);
  // The high half becomes 4, the version: 0xa7 turns into 0x47.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);
  // The top two bits become 10, the variant: 0xff turns into 0xbf.
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
  return bytes;
}

}  // namespace services::lobby
