#pragma once

// Name lookup for one IPv4 host, bounded in time.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace net {

// Four address bytes in network order.
using Ipv4Address = std::array<uint8_t, 4>;

// The host's first IPv4 address. A dotted address is taken as it is, but only when its reverse
// lookup finds a host entry; anything else is looked up by name. Gives up (nullopt) when the
// lookup fails or has not answered by `deadline`; an abandoned lookup finishes on its own thread.
std::optional<Ipv4Address> LookUpHost(const std::string& host, std::chrono::steady_clock::time_point deadline);

}  // namespace net
