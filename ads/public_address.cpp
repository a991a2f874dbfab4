/*
 * Accepts text that the system's own parser reads as an IPv4 or IPv6 address, after refusing empty
 * or overlong input.
 */
#include "ads/public_address.h"

#include <arpa/inet.h>

#include <string>

bool IsPlainIpAddress(std::string_view text) {
  if (text.empty() || text.size() > INET6_ADDRSTRLEN) return false;
  const std::string address(text);
  unsigned char bytes[sizeof(in6_addr)];
  return inet_pton(AF_INET, address.c_str(), bytes) == 1 || inet_pton(AF_INET6, address.c_str(), bytes) == 1;
}
