// The check on the public-address echo's answer before it becomes part of the geolocation request.
#pragma once

#include <string_view>

// True for a plain IPv4 address in dotted decimal or a plain IPv6 address, with nothing around it.
bool IsPlainIpAddress(std::string_view text);
