/*
 * Splits an address at the first slash after its scheme, and percent-encodes single path segments
 * so that their bytes cannot act as separators.
 */
#include "platform/online/web_address.h"

namespace platform {

std::optional<WebAddress> WebAddress::Parse(std::string_view address) {
  const std::size_t scheme = address.find("://");
  if (scheme == std::string_view::npos) return std::nullopt;
  const std::string_view name = address.substr(0, scheme);
  if (name != "http" && name != "https") return std::nullopt;
  const std::size_t slash = address.find('/', scheme + 3);
  WebAddress split{std::string(address.substr(0, slash)),
                   slash == std::string_view::npos ? "/" : std::string(address.substr(slash))};
  if (split.origin.size() == scheme + 3) return std::nullopt;
  return split;
}

std::string WebAddress::EncodeSegment(std::string_view segment) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : segment) {
    // Unsigned, so the shift below gives 0 to 15 for bytes above 127 too: 0xC3 becomes "%C3".
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      out.push_back(c);
    } else {
      out += {'%', kHex[byte >> 4], kHex[byte & 15]};
    }
  }
  return out;
}

}  // namespace platform
