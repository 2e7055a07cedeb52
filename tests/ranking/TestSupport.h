#pragma once

// Small fixtures shared by the ranking tests: a loopback listener that collects what one client
// sent, a closed port, a temporary folder and a ranking server running in this process.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/RankingServer.h"
#include "server/RankingStore.h"
#include "support/TempDir.h"

extern "C" char** environ;

namespace rankingtest {

// Starts `program` (looked up on PATH) with `args` and `env` (the test's own when empty),
// standard output on `outFd` and standard error into the file `err`; the process id or -1.
inline pid_t Spawn(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& env, int outFd, const std::filesystem::path& err) {
    std::vector<std::string> argvText{program};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envText = env;
    std::vector<char*> envp;
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env.empty() ? environ : envp.data()) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits up to `limit` for the process to end (then kills it); its exit status, or -1.
inline int Wait(pid_t pid, std::chrono::seconds limit = std::chrono::seconds(10)) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

// Whether `program` is an executable file in a folder of PATH.
inline bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        auto candidate = std::filesystem::path(folders.substr(start, end - start)) / program;
        if (end > start && access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// A TCP socket bound to `address`:0, listening when `backlog` >= 0.
class LoopbackSocket {
public:
    explicit LoopbackSocket(const char* address = "127.0.0.1", int backlog = 8) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        inet_pton(AF_INET, address, &sa.sin_addr);
        ok_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
              (backlog < 0 || listen(fd_, backlog) == 0);
        socklen_t length = sizeof sa;
        if (ok_ && getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &length) == 0) port_ = ntohs(sa.sin_port);
    }
    ~LoopbackSocket() {
        if (fd_ >= 0) close(fd_);
    }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    bool ok() const { return ok_; }
    int fd() const { return fd_; }
    uint16_t port() const { return port_; }

    // Whether a connection waits to be accepted (within `wait`).
    bool HasPendingConnection(std::chrono::milliseconds wait) const {
        pollfd p{fd_, POLLIN, 0};
        return poll(&p, 1, static_cast<int>(wait.count())) > 0;
    }

    // Accepts one waiting connection and reads it to its end; "<none>" when none is waiting.
    std::string AcceptAndReadAll() const {
        if (!HasPendingConnection(std::chrono::milliseconds(2000))) return "<none>";
        int client = accept(fd_, nullptr, nullptr);
        if (client < 0) return "<accept failed>";
        std::string bytes;
        char chunk[512];
        for (;;) {
            pollfd p{client, POLLIN, 0};
            if (poll(&p, 1, 5000) <= 0) break;
            ssize_t n = recv(client, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            bytes.append(chunk, static_cast<size_t>(n));
        }
        close(client);
        return bytes;
    }

private:
    int fd_ = -1;
    bool ok_ = false;
    uint16_t port_ = 0;
};

// A loopback server for one connection, run on a thread of its own: it reads the request (up to
// its header's Content-Length and the final line feed, or until the client pauses), then writes
// `answer` and closes; with `answer` empty it stays silent until the client gives up.
class ScriptedServer {
public:
    explicit ScriptedServer(std::string answer, const char* address = "127.0.0.1")
        : socket_(address), answer_(std::move(answer)) {
        if (socket_.ok()) thread_ = std::thread([this] { Serve(); });
    }
    ~ScriptedServer() {
        if (thread_.joinable()) thread_.join();
    }
    bool ok() const { return socket_.ok(); }
    uint16_t port() const { return socket_.port(); }
    // What the client sent; call after the client is done.
    const std::string& Received() {
        if (thread_.joinable()) thread_.join();
        return received_;
    }
    bool HasPendingConnection(std::chrono::milliseconds wait) const { return socket_.HasPendingConnection(wait); }

private:
    void Serve() {
        if (!socket_.HasPendingConnection(std::chrono::milliseconds(5000))) return;
        int client = accept(socket_.fd(), nullptr, nullptr);
        if (client < 0) return;
        char chunk[512];
        for (;;) {
            pollfd p{client, POLLIN, 0};
            if (poll(&p, 1, 500) <= 0) break;
            ssize_t n = recv(client, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            received_.append(chunk, static_cast<size_t>(n));
            const size_t head = received_.find("\n\n");
            const size_t length = received_.find("Content-Length:");
            if (head != std::string::npos && length != std::string::npos &&
                received_.size() >= head + 2 + std::stoul(received_.substr(length + 15)) + 1)
                break;
        }
        if (answer_.empty()) {
            // Silent until the client closes its end.
            pollfd p{client, POLLIN, 0};
            while (poll(&p, 1, 10000) > 0 && recv(client, chunk, sizeof chunk, 0) > 0) {}
        } else {
            send(client, answer_.data(), answer_.size(), MSG_NOSIGNAL);
        }
        close(client);
    }

    LoopbackSocket socket_;
    std::string answer_;
    std::string received_;
    std::thread thread_;
};

// A fresh folder under the temporary directory, removed afterwards (the shared one, spelt as
// these tests use it).
class TempDir : public testsupport::TempDir {
public:
    TempDir() : testsupport::TempDir("helixmere-ranking") {}
    const std::filesystem::path& path() const { return Path(); }
};

// The ranking server on a free loopback port, with its database in a temporary folder.
// Server limits for tests that post many entries from one address: no post rate limit.
inline rankingserver::ServerLimits UnlimitedPosts() {
    rankingserver::ServerLimits limits;
    limits.posts.interval = std::chrono::milliseconds(0);
    return limits;
}

class RunningServer {
public:
    explicit RunningServer(rankingserver::ServerLimits limits = UnlimitedPosts()) {
        std::string error;
        store_ = rankingserver::RankingStore::Open((dir_.path() / "ranking.sqlite3").string(), &error);
        if (!store_) return;
        server_ = std::make_unique<rankingserver::RankingServer>(*store_, limits);
        if (server_->Start("127.0.0.1", 0, &error)) port_ = server_->port();
    }
    bool ok() const { return port_ > 0; }
    int port() const { return port_; }
    rankingserver::RankingStore& store() { return *store_; }

    // Entries are stored as the server gets to them; waits (up to 5 s) until `count` are there.
    std::vector<rankingserver::StoredEntry> WaitForEntries(size_t count) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        auto entries = store_->Best(1000);
        while (entries.size() < count && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            entries = store_->Best(1000);
        }
        return entries;
    }

private:
    TempDir dir_;
    std::unique_ptr<rankingserver::RankingStore> store_;
    std::unique_ptr<rankingserver::RankingServer> server_;
    int port_ = -1;
};

}  // namespace rankingtest
