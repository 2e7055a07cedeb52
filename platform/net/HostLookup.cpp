/*
 * Resolves a host to four address bytes while the caller waits no further than its deadline. The
 * blocking resolver calls run on a detached thread, which stores its answer in a shared record and
 * wakes the caller through a condition variable. Dotted text is tried first and needs a reverse
 * entry; other text goes through name resolution.
 */
#include "platform/net/HostLookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace net {
namespace {

// `s_addr` is already in network order, so a plain copy keeps the byte order on any machine.
Ipv4Address ToBytes(const in_addr& address) {
    Ipv4Address bytes{};
    std::memcpy(bytes.data(), &address.s_addr, bytes.size());
    return bytes;
}

// The resolver has no time-out of its own, so this runs on a worker thread.
std::optional<Ipv4Address> LookUpBlocking(const std::string& host) {
    if (const std::optional<Ipv4Address> bytes = ParseDottedAddress(host)) {
        in_addr dotted{};
        std::memcpy(&dotted.s_addr, bytes->data(), bytes->size());
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr = dotted;
        char name[NI_MAXHOST];
        // NI_NAMEREQD makes the call fail when the address has no name; without it the number
        // would come back as text and count as success. The name itself is not used.
        if (getnameinfo(reinterpret_cast<const sockaddr*>(&sa), sizeof sa, name, sizeof name, nullptr, 0,
                        NI_NAMEREQD) != 0) {
            return std::nullopt;
        }
        return ToBytes(dotted);
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        return std::nullopt;
    }
    std::optional<Ipv4Address> result;
    if (found->ai_family == AF_INET && found->ai_addr != nullptr) {
        result = ToBytes(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr);
    }
    freeaddrinfo(found);
    return result;
}

// `mutex` guards `done` and `result`, which the worker sets together.
struct PendingLookup {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    std::optional<Ipv4Address> result;
};

}  // namespace

std::optional<Ipv4Address> ParseDottedAddress(const std::string& host) {
    // inet_aton is inet_addr's parser, with the all-ones address told apart from a failure.
    in_addr address{};
    if (inet_aton(host.c_str(), &address) == 0 || address.s_addr == INADDR_NONE) return std::nullopt;
    return ToBytes(address);
}

std::optional<Ipv4Address> LookUpHost(const std::string& host, std::chrono::steady_clock::time_point deadline) {
    if (host.empty()) {
        return std::nullopt;
    }
    auto pending = std::make_shared<PendingLookup>();
    try {
        // The thread may outlive this call, so it captures its own copy of the host and a share of
        // the record.
        std::thread([pending, host] {
            auto result = LookUpBlocking(host);
            // The lock is taken only after the lookup, so a slow resolver can't keep the waiter
            // from waking at its deadline.
            std::lock_guard lock(pending->mutex);
            pending->result = result;
            pending->done = true;
            pending->answered.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    std::unique_lock lock(pending->mutex);
    // The predicate covers an answer that came before the wait began, as well as spurious
    // wake-ups.
    if (!pending->answered.wait_until(lock, deadline, [&] { return pending->done; })) {
        return std::nullopt;
    }
    return pending->result;
}

}  // namespace net
