#pragma once

#include <cstdint>

namespace net {

// The port the system's service table registers for `service` over `protocol` (e.g. "http",
// "tcp"), or `fallback` when it has none.
uint16_t ServicePort(const char* service, const char* protocol, uint16_t fallback);

}  // namespace net
