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

// The address of `host` when the classic dotted-address parser (inet_addr) accepts it: one to four
// parts separated by dots, each decimal, octal (leading 0) or hex (leading 0x), the last part
// filling the remaining bytes ("127.2", "0x7f000002", "0177.0.0.2"), and anything after a blank
// ignored. 255.255.255.255 is refused, since that parser returns it as its error value.
std::optional<Ipv4Address> ParseDottedAddress(const std::string& host);

// The host's first IPv4 address. A host ParseDottedAddress accepts is taken as that address, but
// only when its reverse lookup finds a host entry; anything else is looked up by name. Gives up (nullopt) when the
// lookup fails or has not answered by `deadline`; an abandoned lookup finishes on its own thread.
std::optional<Ipv4Address> LookUpHost(const std::string& host, std::chrono::steady_clock::time_point deadline);

}  // namespace net
