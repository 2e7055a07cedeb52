#pragma once

// A connection's byte stream as the HTTP parser reads it, with two changes: every line end of
// the request head that is a bare line feed becomes CR LF (the game's requests end their lines
// with line feeds alone), and the whole request must arrive within a deadline and a size bound.
// The body passes unchanged.

#include <httplib.h>

#include <chrono>
#include <string>

namespace rankingserver {

class HeadNormalizingStream : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;
    HeadNormalizingStream(socket_t sock, Clock::time_point deadline, std::chrono::milliseconds ioTimeout,
                          size_t maxHeadBytes);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return sock_; }

private:
    bool Wait(short events) const;
    ssize_t Receive(char* into, size_t size);
    bool ReadHead();

    socket_t sock_;
    Clock::time_point deadline_;
    std::chrono::milliseconds ioTimeout_;
    size_t maxHeadBytes_;
    bool headDone_ = false;
    std::string buffer_;
    size_t position_ = 0;
};

// The same line ends as CR LF: every line feed not preceded by a carriage return gets one.
std::string NormalizeLineEnds(std::string_view head);

}  // namespace rankingserver
