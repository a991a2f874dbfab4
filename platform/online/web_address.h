// A web address split the way the HTTP client takes it: "http://host:port" and the path after it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct WebAddress {
  std::string origin;  // scheme, host and port, e.g. "http://127.0.0.1:7780"
  std::string path;    // "/" when the address has none

  // None for an address without "http://" or "https://" and a host.
  static std::optional<WebAddress> Parse(std::string_view address);
  // One path segment with every byte but letters, digits and "-._~" percent-encoded.
  static std::string EncodeSegment(std::string_view segment);
};

}  // namespace platform
