// The ranking server under attack: 5,000 idle connections and 200 slow-loris clients (a byte of
// head every second), all reconnecting as soon as the server drops them, while 50 real clients
// post 1,000 scores with the game's request bytes, paced over 3 s. Reports the real requests'
// latency (p50, p99, max) and the server's resident memory (peak), and checks that every
// acknowledged score is stored exactly once. Exit status 1 when a check fails.
//   bench_ranking_load [--idle N] [--loris N] [--clients N] [--posts N] [--db LOCATION]

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "ranking/SubmitRequest.h"
#include "server/RankingPage.h"
#include "server/RankingStore.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Settings {
    int idle = 5000;
    int loris = 200;
    int clients = 50;
    int posts = 1000;
    std::string db;
};

// A loopback source address: 127.<group>.<n / 250>.<n % 250 + 1>. The server allows a few
// connections per address, as it would per attacker; each simulated host gets its own.
in_addr SourceAddress(int group, int n) {
    in_addr a{};
    a.s_addr = htonl((127u << 24) | (static_cast<uint32_t>(group) << 16) | (static_cast<uint32_t>(n / 250) << 8) |
                     static_cast<uint32_t>(n % 250 + 1));
    return a;
}

int Connect(in_addr from, int port, bool blocking) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK), 0);
    if (fd < 0) return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr = from;
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<uint16_t>(port));
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        (connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0 && errno != EINPROGRESS)) {
        close(fd);
        return -1;
    }
    return fd;
}

long ResidentKiB(pid_t pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    }
    return -1;
}

// The attackers: every socket is re-opened as soon as the server closes it.
class Attackers {
public:
    Attackers(int port, int idle, int loris) : port_(port), idle_(idle), loris_(loris) {
        epoll_ = epoll_create1(EPOLL_CLOEXEC);
        slots_.resize(static_cast<size_t>(idle + loris), Slot{-1, 0});
        for (int i = 0; i < idle + loris; ++i) Open(i);
    }
    ~Attackers() {
        for (auto& s : slots_) {
            if (s.fd >= 0) close(s.fd);
        }
        close(epoll_);
    }

    // Runs until `stop`: reopens what the server closed, drips a byte into every slow head each second.
    void Run(const std::atomic<bool>& stop) {
        const std::string head = std::string("POST ") + rankingserver::kSubmitPath + " HTTP/1.0\nX-Slow: ";
        auto nextDrip = Clock::now();
        std::vector<epoll_event> events(1024);
        while (!stop) {
            int n = epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), 100);
            for (int i = 0; i < n; ++i) {
                const int slot = static_cast<int>(events[static_cast<size_t>(i)].data.u32);
                char buffer[512];
                ssize_t got = recv(slots_[static_cast<size_t>(slot)].fd, buffer, sizeof buffer, 0);
                if (got <= 0 && !(got < 0 && errno == EAGAIN)) {
                    close(slots_[static_cast<size_t>(slot)].fd);
                    ++reconnects_;
                    Open(slot);
                }
            }
            if (Clock::now() >= nextDrip) {
                nextDrip += std::chrono::seconds(1);
                for (int i = idle_; i < idle_ + loris_; ++i) {
                    Slot& s = slots_[static_cast<size_t>(i)];
                    if (s.fd < 0) {
                        Open(i);
                        continue;
                    }
                    char byte = s.sent < head.size() ? head[s.sent] : 'x';
                    if (send(s.fd, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1) ++s.sent;
                }
            }
        }
    }
    long reconnects() const { return reconnects_; }
    int open() const {
        return static_cast<int>(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.fd >= 0; }));
    }

private:
    struct Slot {
        int fd;
        size_t sent;
    };
    void Open(int i) {
        const bool slow = i >= idle_;
        // 25 connections per source address: under the server's per-address limit.
        int fd = Connect(SourceAddress(slow ? 20 : 10, (slow ? i - idle_ : i) / 25), port_, false);
        slots_[static_cast<size_t>(i)] = Slot{fd, 0};
        if (fd < 0) return;
        epoll_event e{};
        e.events = EPOLLIN | EPOLLRDHUP;
        e.data.u32 = static_cast<uint32_t>(i);
        epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e);
    }

    int port_, idle_, loris_;
    int epoll_;
    std::vector<Slot> slots_;
    long reconnects_ = 0;
};

// One real post: the game's bytes, the answer read to its end. The time taken, or -1.
double Post(int client, int score, const std::string& name, int port, bool* acknowledged) {
    const std::string request = BuildSubmitRequest({score, name, "http://bench.example/", "load"}, rankingserver::kSubmitPath);
    auto start = Clock::now();
    int fd = Connect(SourceAddress(30, client), port, true);
    if (fd < 0) return -1;
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer;
    char buffer[512];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20000) <= 0) break;
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        answer.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    *acknowledged = answer.rfind("HTTP/1.1 200", 0) == 0 && answer.size() >= 3 &&
                    answer.compare(answer.size() - 3, 3, "OK\n") == 0;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        if (flag == "--idle") settings.idle = std::atoi(argv[i + 1]);
        else if (flag == "--loris") settings.loris = std::atoi(argv[i + 1]);
        else if (flag == "--clients") settings.clients = std::atoi(argv[i + 1]);
        else if (flag == "--posts") settings.posts = std::atoi(argv[i + 1]);
        else if (flag == "--db") settings.db = argv[i + 1];
        else {
            std::fprintf(stderr, "bench_ranking_load: unknown option '%s'\n", argv[i]);
            return 2;
        }
    }
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    const rlim_t needed = static_cast<rlim_t>(settings.idle + settings.loris + settings.clients + 100);
    if (files.rlim_cur < needed) {
        std::fprintf(stderr, "bench_ranking_load: needs %lu open files, the hard limit is %lu (ulimit -Hn)\n",
                     static_cast<unsigned long>(needed), static_cast<unsigned long>(files.rlim_cur));
        return 1;
    }
    signal(SIGPIPE, SIG_IGN);

    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/helixmere-bench-XXXXXX";
    std::vector<char> dir(pattern.begin(), pattern.end());
    dir.push_back('\0');
    if (mkdtemp(dir.data()) == nullptr) return 1;
    const std::string db = settings.db.empty() ? std::string(dir.data()) + "/ranking.sqlite3" : settings.db;

    // The server, as deployed: its own process.
    int out[2];
    if (pipe(out) != 0) return 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::string program = HELIXMERE_RANKING_SERVER_PROGRAM;
    std::vector<std::string> args = {program, "--listen", "127.0.0.1:0", "--db", db};
    std::vector<char*> argvs;
    for (auto& a : args) argvs.push_back(a.data());
    argvs.push_back(nullptr);
    pid_t server = -1;
    extern char** environ;
    if (posix_spawn(&server, program.c_str(), &actions, nullptr, argvs.data(), environ) != 0) return 1;
    close(out[1]);
    std::string line;
    char c;
    while (line.find('\n') == std::string::npos && read(out[0], &c, 1) == 1) line += c;
    std::smatch match;
    if (!std::regex_search(line, match, std::regex(":([0-9]+) \\("))) {
        std::fprintf(stderr, "bench_ranking_load: the server did not start: %s\n", line.c_str());
        return 1;
    }
    const int port = std::stoi(match[1].str());
    std::printf("server pid %d on port %d, database %s\n", server, port, db.c_str());

    std::atomic<bool> stop{false};
    std::atomic<long> peakRss{0};
    std::thread sampler([&] {
        while (!stop) {
            peakRss = std::max(peakRss.load(), ResidentKiB(server, "VmRSS:"));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    Attackers attackers(port, settings.idle, settings.loris);
    std::thread attack([&] { attackers.Run(stop); });
    // The posts are paced over 3 s from 4 s on, so they meet the wave of attackers that the
    // server's 5 s deadlines cut and that reconnect at once.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    std::printf("attack: %d of %d connections open\n", attackers.open(), settings.idle + settings.loris);

    std::mutex mutex;
    std::vector<double> latencies;
    std::vector<std::string> acknowledged;
    int failures = 0;
    std::vector<std::thread> clients;
    const auto started = Clock::now();
    for (int k = 0; k < settings.clients; ++k) {
        clients.emplace_back([&, k] {
            for (int i = k; i < settings.posts; i += settings.clients) {
                const std::string name = "bench" + std::to_string(i);
                bool ok = false;
                std::this_thread::sleep_for(std::chrono::milliseconds(3000 * settings.clients / settings.posts));
                double ms = Post(k, i, name, port, &ok);
                std::lock_guard lock(mutex);
                if (ok) {
                    latencies.push_back(ms);
                    acknowledged.push_back(name);
                } else {
                    ++failures;
                }
            }
        });
    }
    for (auto& t : clients) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    const int openAtEnd = attackers.open();
    stop = true;
    attack.join();
    sampler.join();
    const long hwm = ResidentKiB(server, "VmHWM:");
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);

    std::string error;
    auto store = rankingserver::RankingStore::Open(db, &error);
    if (!store) {
        std::fprintf(stderr, "bench_ranking_load: cannot read the store: %s\n", error.c_str());
        return 1;
    }
    std::map<std::string, int> stored;
    for (const auto& entry : store->Best(static_cast<size_t>(settings.posts) * 2)) ++stored[entry.submission.name];
    int missing = 0, duplicated = 0;
    for (const auto& name : acknowledged) {
        if (stored[name] == 0) ++missing;
        if (stored[name] > 1) ++duplicated;
    }

    std::sort(latencies.begin(), latencies.end());
    auto at = [&](double q) {
        return latencies.empty() ? 0.0 : latencies[std::min(latencies.size() - 1, static_cast<size_t>(q * latencies.size()))];
    };
    std::printf("attack: %d idle + %d slow-loris, %d open at the end, %ld reconnects\n", settings.idle,
                settings.loris, openAtEnd, attackers.reconnects());
    std::printf("posts: %zu acknowledged, %d failed, in %.1f s\n", acknowledged.size(), failures, seconds);
    std::printf("latency ms: p50 %.2f  p99 %.2f  max %.2f\n", at(0.5), at(0.99), latencies.empty() ? 0 : latencies.back());
    std::printf("server RSS: peak sampled %.1f MB, high-water mark %.1f MB\n", peakRss / 1024.0, hwm / 1024.0);
    std::printf("store: %zu entries, %d acknowledged missing, %d stored twice\n", stored.size(), missing, duplicated);
    std::error_code ec;
    if (settings.db.empty()) std::filesystem::remove_all(dir.data(), ec);
    const bool ok = missing == 0 && duplicated == 0 && failures == 0 &&
                    static_cast<int>(acknowledged.size()) == settings.posts && hwm < 64 * 1024;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
