#pragma once

// One outgoing TCP connection that carries one message and reads nothing back.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace net {

enum class SendResult { Sent, NoHost, NoSocket, ConnectFailed, SendFailed };

// Looks `host` up (see LookUpHost), connects to `port`, sends every byte of `message` (however
// many pieces the kernel takes it in) and closes. Lookup and connect together end by
// `connectBudget`; the send has `sendBudget` more. Never raises a signal for a closed peer.
SendResult SendOnce(const std::string& host, uint16_t port, std::string_view message,
                    std::chrono::milliseconds connectBudget, std::chrono::milliseconds sendBudget);

}  // namespace net
