// Unguessable ids, tokens, keys and short codes for the service's records.
#pragma once

#include <cstddef>
#include <string>

#include "services/lobby/bytes.h"

namespace services::lobby {

Bytes RandomBytes(std::size_t count);
std::string RandomToken();
// Upper-case letters and digits without the look-alikes 0, O, 1 and I, for codes people type.
std::string RandomCode(std::size_t length);
// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" of 16 bytes, each byte two hex digits in order.
std::string GuidText(const Bytes& sixteenBytes);
// 16 random bytes marked as a version 4 GUID.
Bytes RandomGuidBytes();

}  // namespace services::lobby
