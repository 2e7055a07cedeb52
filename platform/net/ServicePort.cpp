/*
 * Reads a port from the system's service table through the reentrant lookup, which fills local
 * storage.
 */
#include "platform/net/ServicePort.h"

#include <netdb.h>
#include <netinet/in.h>

namespace net {

uint16_t ServicePort(const char* service, const char* protocol, uint16_t fallback) {
    servent entry{};
    servent* found = nullptr;
    char buffer[1024];
    // An unknown service can return 0 with `found` null, so both are tested.
    if (getservbyname_r(service, protocol, &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr) {
        return fallback;
    }
    return ntohs(static_cast<uint16_t>(found->s_port));
}

}  // namespace net
