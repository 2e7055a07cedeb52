// The ranking server under attack, in three scenarios (--scenario):
//   attack  20,000 idle connections from 1,000 addresses and 200 slow-loris clients (a byte of
//           head every second), all reconnecting as soon as the server drops them, while 50 real
//           clients post 1,000 scores with the game's request bytes, paced over 3 s. Reports the
//           real requests' latency (p50, p99, max) and the server's resident memory (peak), and
//           checks that every acknowledged score is stored exactly once.
//   frozen  the database stops answering (SQLite: another process holds the write lock;
//           PostgreSQL: the cluster whose postmaster is --freeze-pid, every process of it
//           stopped with SIGSTOP) while 16 clients post: the
//           front page and the static answers keep their latency, posts get 503 within 2.5 s,
//           and after the database returns posts succeed without a restart.
//   flood   16 clients post as fast as they can with the server's default rate limit, while a
//           real client reads the pages and posts within its limit.
// Exit status 1 when a check fails.
//   bench_ranking_load [--scenario attack|frozen|flood] [--idle N] [--loris N] [--clients N]
//                      [--posts N] [--db LOCATION] [--freeze-pid PID] [--seconds N]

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

#include <sqlite3.h>

#include "ranking/SubmitRequest.h"
#include "server/RankingPage.h"
#include "server/RankingStore.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Settings {
    std::string scenario = "attack";
    int idle = 20000;
    int loris = 200;
    int clients = 50;
    int posts = 1000;
    int seconds = 6;
    std::string db;      // empty: a fresh SQLite file
    int freezePid = -1;  // frozen on PostgreSQL: the cluster's postmaster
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
    // `idle` idle and `loris` slow connections, the idle ones numbered from `firstIdle` and the
    // slow ones from `firstLoris` among all attackers (which fixes their source addresses).
    Attackers(int port, int idle, int loris, int firstIdle = 0, int firstLoris = 0)
        : port_(port), idle_(idle), loris_(loris), firstIdle_(firstIdle), firstLoris_(firstLoris) {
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
        // 20 idle or 25 slow connections per source address: under the server's per-address limit.
        int fd = Connect(SourceAddress(slow ? 20 : 10, slow ? (firstLoris_ + i - idle_) / 25 : (firstIdle_ + i) / 20),
                         port_, false);
        slots_[static_cast<size_t>(i)] = Slot{fd, 0};
        if (fd < 0) return;
        epoll_event e{};
        e.events = EPOLLIN | EPOLLRDHUP;
        e.data.u32 = static_cast<uint32_t>(i);
        epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e);
    }

    int port_, idle_, loris_, firstIdle_, firstLoris_;
    int epoll_;
    std::vector<Slot> slots_;
    long reconnects_ = 0;
};

// One request from `from`, the answer read to its end: the time taken (-1 without a
// connection) and the answer.
double Exchange(in_addr from, int port, const std::string& request, std::string* answerOut) {
    auto start = Clock::now();
    int fd = Connect(from, port, true);
    if (fd < 0) return -1;
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer;
    char buffer[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20000) <= 0) break;
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        answer.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    *answerOut = std::move(answer);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int Status(const std::string& answer) { return answer.size() > 12 ? std::atoi(answer.c_str() + 9) : 0; }

std::string GetRequest(const std::string& path) {
    return "GET " + path + " HTTP/1.1\r\nHost: bench\r\nConnection: close\r\n\r\n";
}

// One real post: the game's bytes, the answer read to its end. The time taken, or -1.
double Post(int client, int score, const std::string& name, int port, bool* acknowledged) {
    const std::string request =
        BuildSubmitRequest({score, name, "http://bench.example/", "load"}, rankingserver::kSubmitPath);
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
    *acknowledged = answer.rfind("HTTP/1.1 200", 0) == 0 && answer.find("\r\n\r\nOK\nid:") != std::string::npos;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Latency figures of a sample, in ms.
struct Percentiles {
    explicit Percentiles(std::vector<double> v) : values(std::move(v)) { std::sort(values.begin(), values.end()); }
    double at(double q) const {
        return values.empty() ? 0.0 : values[std::min(values.size() - 1, static_cast<size_t>(q * values.size()))];
    }
    double max() const { return values.empty() ? 0.0 : values.back(); }
    std::vector<double> values;
};

// The server, as deployed: its own process. Its port, or -1.
int StartServer(const std::string& db, const std::vector<std::string>& extra, pid_t* pid) {
    int out[2];
    if (pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::string program = HELIXMERE_RANKING_SERVER_PROGRAM;
    std::vector<std::string> args = {program, "--listen", "127.0.0.1:0", "--db", db};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argvs;
    for (auto& a : args) argvs.push_back(a.data());
    argvs.push_back(nullptr);
    if (posix_spawn(pid, program.c_str(), &actions, nullptr, argvs.data(), ::environ) != 0) return -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string line;
    char c;
    while (line.find('\n') == std::string::npos && read(out[0], &c, 1) == 1) line += c;
    close(out[0]);
    std::smatch match;
    if (!std::regex_search(line, match, std::regex(":([0-9]+) \\("))) {
        std::fprintf(stderr, "bench_ranking_load: the server did not start: %s\n", line.c_str());
        return -1;
    }
    const int port = std::stoi(match[1].str());
    std::printf("server pid %d on port %d, database %s\n", *pid, port, db.c_str());
    return port;
}

void StopServer(pid_t pid) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// Every process of the PostgreSQL cluster whose postmaster is `postmaster`.
std::vector<pid_t> ClusterProcesses(pid_t postmaster) {
    std::vector<pid_t> pids{postmaster};
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const size_t close = text.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == postmaster) {
            pids.push_back(std::stoi(name));
        }
    }
    return pids;
}

// The database stops answering while 16 clients post and one reads the front page and the
// static answers; then it comes back.
int Frozen(const Settings& settings, const std::string& dir) {
    const bool postgres = rankingserver::RankingStore::IsPostgresLocation(settings.db);
    if (postgres && settings.freezePid <= 0) {
        std::fprintf(stderr, "bench_ranking_load: a PostgreSQL database needs --freeze-pid (its postmaster)\n");
        return 2;
    }
    const std::string db = settings.db.empty() ? dir + "/ranking.sqlite3" : settings.db;
    pid_t server = -1;
    const int port = StartServer(db, {"--post-interval", "0"}, &server);
    if (port < 0) return 1;
    std::string answer;
    const std::string post = BuildSubmitRequest({1, "before", "", ""}, rankingserver::kSubmitPath);
    Exchange(SourceAddress(40, 0), port, post, &answer);
    const bool workedBefore = Status(answer) == 200;

    // Freeze.
    std::vector<pid_t> frozen;
    sqlite3* holder = nullptr;
    if (postgres) {
        frozen = ClusterProcesses(settings.freezePid);
        for (pid_t pid : frozen) kill(pid, SIGSTOP);
    } else {
        sqlite3_open(db.c_str(), &holder);
        sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    }
    std::printf("database frozen (%s)\n", postgres ? "SIGSTOP on the cluster" : "write lock held by another process");

    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::vector<double> postTimes;
    std::map<int, int> postStatus;
    std::vector<std::thread> posters;
    for (int k = 0; k < 16; ++k) {
        posters.emplace_back([&, k] {
            for (int i = 0; !stop; ++i) {
                std::string reply;
                const double ms = Exchange(
                    SourceAddress(41, k), port,
                    BuildSubmitRequest({i, "frozen" + std::to_string(k), "", ""}, rankingserver::kSubmitPath), &reply);
                std::lock_guard lock(mutex);
                postTimes.push_back(ms);
                ++postStatus[Status(reply)];
            }
        });
    }
    std::vector<double> pageTimes;
    int pageFailures = 0;
    const auto until = Clock::now() + std::chrono::seconds(settings.seconds);
    for (int i = 0; Clock::now() < until; ++i) {
        std::string reply;
        const double ms =
            Exchange(SourceAddress(42, i % 200), port, GetRequest(i % 2 == 0 ? "/" : "/static.css"), &reply);
        pageTimes.push_back(ms);
        if (Status(reply) != (i % 2 == 0 ? 200 : 404)) ++pageFailures;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::string rankingReply;
    const double rankingMs =
        Exchange(SourceAddress(43, 0), port, GetRequest(rankingserver::kRankingPath), &rankingReply);
    stop = true;
    for (auto& t : posters) t.join();

    // Thaw, and time until a post is stored again.
    if (postgres) {
        for (pid_t pid : frozen) kill(pid, SIGCONT);
    } else {
        sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
    }
    const auto thawed = Clock::now();
    bool back = false;
    while (!back && Clock::now() - thawed < std::chrono::seconds(30)) {
        Exchange(SourceAddress(44, 0), port, BuildSubmitRequest({2, "after", "", ""}, rankingserver::kSubmitPath),
                 &answer);
        back = Status(answer) == 200;
        if (!back) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const double backAfter = std::chrono::duration<double>(Clock::now() - thawed).count();
    StopServer(server);

    const Percentiles pages(pageTimes), posts(postTimes);
    std::printf("front page and static answers: %zu, %d wrong; ms p50 %.2f  p99 %.2f  max %.2f\n", pages.values.size(),
                pageFailures, pages.at(0.5), pages.at(0.99), pages.max());
    std::printf("posts while frozen: %zu;", posts.values.size());
    for (const auto& [status, count] : postStatus) std::printf(" %d x%d", status, count);
    std::printf("; ms p50 %.0f  max %.0f\n", posts.at(0.5), posts.max());
    std::printf("ranking page while frozen: %d in %.0f ms\n", Status(rankingReply), rankingMs);
    std::printf("after the database returned: a post stored %s after %.1f s\n", back ? "again" : "NEVER", backAfter);
    const bool only503 = postStatus.size() == 1 && postStatus.count(503) == 1;
    const bool ok = workedBefore && back && pageFailures == 0 && pages.at(0.99) < 50 && posts.max() < 2500 && only503;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}

// 16 clients post as fast as they can; the server's default rate limit holds them while a
// real client is served.
int Flood(const Settings& settings, const std::string& dir) {
    const std::string db = settings.db.empty() ? dir + "/ranking.sqlite3" : settings.db;
    pid_t server = -1;
    const int port = StartServer(db, {}, &server);
    if (port < 0) return 1;
    std::atomic<bool> stop{false};
    std::atomic<long> accepted{0}, limited{0}, other{0};
    std::vector<std::thread> flooders;
    for (int k = 0; k < 16; ++k) {
        flooders.emplace_back([&, k] {
            for (int i = 0; !stop; ++i) {
                std::string reply;
                Exchange(
                    SourceAddress(50, k), port,
                    BuildSubmitRequest({2147483647, "flood" + std::to_string(k), "", ""}, rankingserver::kSubmitPath),
                    &reply);
                const int status = Status(reply);
                (status == 200 ? accepted : status == 429 ? limited : other)++;
            }
        });
    }
    std::vector<double> real;
    int realFailures = 0;
    const auto started = Clock::now();
    const auto until = started + std::chrono::seconds(settings.seconds);
    for (int i = 0; Clock::now() < until; ++i) {
        std::string reply;
        // A page, the ranking, and now and then a post within the limit: at most the burst of
        // five, which a quick run (more than 500 requests) would otherwise pass.
        const bool posting = i % 100 == 0 && i < 500;
        const std::string request = posting ? BuildSubmitRequest({i, "real", "", ""}, rankingserver::kSubmitPath)
                                            : GetRequest(i % 2 == 0 ? "/" : rankingserver::kRankingPath);
        real.push_back(Exchange(SourceAddress(51, 0), port, request, &reply));
        if (Status(reply) != 200) ++realFailures;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    stop = true;
    for (auto& t : flooders) t.join();
    StopServer(server);
    const Percentiles p(real);
    // Each flooder: the burst, then one per interval.
    const double allowed = 16 * (5 + seconds / 10.0);
    std::printf("flood: %ld stored, %ld refused with 429, %ld other, in %.1f s (the limit allows %.0f)\n",
                accepted.load(), limited.load(), other.load(), seconds, allowed);
    std::printf("real client: %zu requests, %d failed; ms p50 %.2f  p99 %.2f  max %.2f\n", p.values.size(),
                realFailures, p.at(0.5), p.at(0.99), p.max());
    const bool ok = accepted <= allowed + 16 && realFailures == 0 && p.at(0.99) <= 20 && other == 0;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        if (flag == "--idle")
            settings.idle = std::atoi(argv[i + 1]);
        else if (flag == "--loris")
            settings.loris = std::atoi(argv[i + 1]);
        else if (flag == "--clients")
            settings.clients = std::atoi(argv[i + 1]);
        else if (flag == "--posts")
            settings.posts = std::atoi(argv[i + 1]);
        else if (flag == "--db")
            settings.db = argv[i + 1];
        else if (flag == "--scenario")
            settings.scenario = argv[i + 1];
        else if (flag == "--seconds")
            settings.seconds = std::atoi(argv[i + 1]);
        else if (flag == "--freeze-pid")
            settings.freezePid = std::atoi(argv[i + 1]);
        else {
            std::fprintf(stderr, "bench_ranking_load: unknown option '%s'\n", argv[i]);
            return 2;
        }
    }
    if (settings.scenario != "attack" && settings.scenario != "frozen" && settings.scenario != "flood") {
        std::fprintf(stderr, "bench_ranking_load: unknown scenario '%s'\n", settings.scenario.c_str());
        return 2;
    }
    // This process and the server (which inherits the limit) each hold every connection: raise
    // the hard limit when allowed (as root), else the soft one to it.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    const rlim_t needed =
        static_cast<rlim_t>(std::min(10000, settings.idle + settings.loris) + settings.clients + 1000);
    rlimit raised{std::max(needed, files.rlim_max), std::max(needed, files.rlim_max)};
    if (setrlimit(RLIMIT_NOFILE, &raised) != 0) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    getrlimit(RLIMIT_NOFILE, &files);
    if (settings.scenario == "attack" && files.rlim_cur < needed) {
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
    if (settings.scenario == "frozen" || settings.scenario == "flood") {
        const int status = settings.scenario == "frozen" ? Frozen(settings, dir.data()) : Flood(settings, dir.data());
        std::error_code ec;
        std::filesystem::remove_all(dir.data(), ec);
        return status;
    }
    const std::string db = settings.db.empty() ? std::string(dir.data()) + "/ranking.sqlite3" : settings.db;

    // The real clients post far more than the default rate limit allows one address.
    pid_t server = -1;
    const int port = StartServer(db, {"--post-interval", "0"}, &server);
    if (port < 0) return 1;

    std::atomic<bool> stop{false};
    std::atomic<long> peakRss{0};
    std::thread sampler([&] {
        while (!stop) {
            peakRss = std::max(peakRss.load(), ResidentKiB(server, "VmRSS:"));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    // The attackers in processes of their own, at most 10,000 sockets each, so that no process
    // needs more descriptors than the usual hard limit.
    std::vector<pid_t> attackerPids;
    std::vector<int> attackerReports;
    constexpr int kPerProcess = 10000;
    const int total = settings.idle + settings.loris;
    for (int first = 0; first < total; first += kPerProcess) {
        const int last = std::min(total, first + kPerProcess);
        const int idleHere = std::max(0, std::min(last, settings.idle) - first);
        const int lorisHere = last - first - idleHere;
        const int firstLoris = std::max(0, first - settings.idle);
        int report[2];
        if (pipe(report) != 0) return 1;
        const pid_t child = fork();
        if (child == 0) {
            close(report[0]);
            static std::atomic<bool> stopAttack{false};
            signal(SIGTERM, [](int) { stopAttack = true; });
            Attackers slice(port, idleHere, lorisHere, first, firstLoris);
            std::thread counter([&] {
                // Every second: how many are open, for the parent.
                while (!stopAttack) {
                    const std::string line =
                        std::to_string(slice.open()) + " " + std::to_string(slice.reconnects()) + "\n";
                    (void)write(report[1], line.data(), line.size());
                    std::this_thread::sleep_for(std::chrono::seconds(1));
                }
            });
            slice.Run(stopAttack);
            counter.join();
            _exit(0);
        }
        close(report[1]);
        fcntl(report[0], F_SETFL, O_NONBLOCK);
        attackerPids.push_back(child);
        attackerReports.push_back(report[0]);
    }
    // The last report of every attacker process: connections open, reconnects.
    auto attackState = [&] {
        std::pair<long, long> sum{0, 0};
        for (int fd : attackerReports) {
            char text[4096];
            ssize_t n = read(fd, text, sizeof text - 1);
            if (n <= 0) continue;
            text[n] = '\0';
            std::string all(text);
            all.pop_back();
            const std::string last = all.substr(all.rfind('\n') == std::string::npos ? 0 : all.rfind('\n') + 1);
            long open = 0, reconnects = 0;
            std::sscanf(last.c_str(), "%ld %ld", &open, &reconnects);
            sum.first += open;
            sum.second += reconnects;
        }
        return sum;
    };
    // The posts are paced over 3 s from 4 s on, so they meet the wave of attackers that the
    // server's 5 s deadlines cut and that reconnect at once.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    std::printf("attack: %ld of %d connections open\n", attackState().first, settings.idle + settings.loris);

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
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const auto [openAtEnd, reconnects] = attackState();
    stop = true;
    for (pid_t child : attackerPids) kill(child, SIGTERM);
    for (pid_t child : attackerPids) waitpid(child, nullptr, 0);
    for (int fd : attackerReports) close(fd);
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
        return latencies.empty() ? 0.0
                                 : latencies[std::min(latencies.size() - 1, static_cast<size_t>(q * latencies.size()))];
    };
    std::printf("attack: %d idle + %d slow-loris, %ld open at the end, %ld reconnects\n", settings.idle, settings.loris,
                openAtEnd, reconnects);
    std::printf("posts: %zu acknowledged, %d failed, in %.1f s\n", acknowledged.size(), failures, seconds);
    std::printf("latency ms: p50 %.2f  p99 %.2f  max %.2f\n", at(0.5), at(0.99),
                latencies.empty() ? 0 : latencies.back());
    std::printf("server RSS: peak sampled %.1f MB, high-water mark %.1f MB\n", peakRss / 1024.0, hwm / 1024.0);
    std::printf("store: %zu entries, %d acknowledged missing, %d stored twice\n", stored.size(), missing, duplicated);
    std::error_code ec;
    if (settings.db.empty()) std::filesystem::remove_all(dir.data(), ec);
    const bool ok = missing == 0 && duplicated == 0 && failures == 0 &&
                    static_cast<int>(acknowledged.size()) == settings.posts && hwm < 256 * 1024 && at(0.99) < 100;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
