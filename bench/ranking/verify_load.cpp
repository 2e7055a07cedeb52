// Verification of recorded runs on the ranking server, as deployed (its own process):
//   1. `--records N` entries are posted with the score the record replays to, and the record
//      (default: the full-stage run of tests/replay) is uploaded for each; the time until every
//      one is verified gives records verified per second, and per core (one simulator per
//      worker, `--workers W`); the server's reaped children's CPU time gives CPU seconds per
//      record.
//   2. Meanwhile `--clients C` clients post scores without pause; their latency (p50, p99, max)
//      is the posts' while the workers run, against a run of the same posts with no
//      verification going on.
// Exit status 1 when a record is not verified or a post is not acknowledged.
//   bench_ranking_verify [--simulator PATH] [--data DIR] [--record FILE] [--records N]
//                        [--workers W] [--clients C] [--db LOCATION]

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ranking/SubmitRequest.h"
#include "server/RankingPage.h"
#include "server/RankingStore.h"
#include "server/ReplayVerifier.h"

extern "C" char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Settings {
    std::string simulator = HELIXMERE_SIM_PROGRAM;
    std::string data;
    std::string record = std::string(HELIXMERE_SOURCE_DIR) + "/tests/replay/full_stage.keys";
    int records = 64;
    int workers = 4;
    int clients = 4;
    std::string db;
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// One request on a fresh connection, the answer read to its end; the time taken.
double Exchange(int port, const std::string& request, std::string* answer) {
    const auto start = Clock::now();
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    answer->clear();
    if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
        send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char buffer[4096];
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 20000) <= 0) break;
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            answer->append(buffer, static_cast<size_t>(n));
        }
    }
    close(fd);
    return Ms(Clock::now() - start);
}

int64_t PostScore(int port, int32_t score, const std::string& name, double* ms = nullptr) {
    std::string answer;
    const double took =
        Exchange(port, BuildSubmitRequest({score, name, "", "bench"}, rankingserver::kSubmitPath), &answer);
    if (ms != nullptr) *ms = took;
    const size_t at = answer.find("\r\n\r\nOK\nid:");
    return at == std::string::npos ? 0 : std::atoll(answer.c_str() + at + 10);
}

bool Upload(int port, int64_t id, const std::string& record) {
    std::string answer;
    Exchange(port,
             "POST " + std::string(rankingserver::kReplayPrefix) + std::to_string(id) +
                 " HTTP/1.1\r\nHost: bench\r\nContent-Type: text/plain\r\nContent-Length: " +
                 std::to_string(record.size()) + "\r\nConnection: close\r\n\r\n" + record,
             &answer);
    return answer.rfind("HTTP/1.1 202", 0) == 0;
}

// Starts the server; its port (or -1), and in `workers` how many it verifies with at once.
int StartServer(const Settings& s, const std::string& db, pid_t* pid, int* workers) {
    int out[2];
    if (pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<std::string> args = {HELIXMERE_RANKING_SERVER_PROGRAM,
                                     "--listen",
                                     "127.0.0.1:0",
                                     "--db",
                                     db,
                                     "--post-interval",
                                     "0",
                                     "--simulator",
                                     s.simulator,
                                     "--verify-workers",
                                     std::to_string(s.workers)};
    if (!s.data.empty()) args.insert(args.end(), {"--data", s.data});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char c;
    while (rc == 0 && std::count(text.begin(), text.end(), '\n') < 2 && read(out[0], &c, 1) == 1) text += c;
    close(out[0]);
    std::smatch match;
    if (!std::regex_search(text, match, std::regex(":([0-9]+) \\("))) {
        std::fprintf(stderr, "bench_ranking_verify: the server did not start: %s\n", text.c_str());
        return -1;
    }
    std::printf("%s", text.c_str());
    const int port = std::stoi(match[1].str());
    if (!std::regex_search(text, match, std::regex("\\(([0-9]+) at once"))) {
        std::fprintf(stderr, "bench_ranking_verify: the server does not verify\n");
        return -1;
    }
    *workers = std::stoi(match[1].str());
    return port;
}

// The CPU seconds of the server's reaped children (its simulators).
double ChildrenCpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::vector<std::string> f((std::istream_iterator<std::string>(fields)), {});
    // Fields 16 and 17 of the file (cutime, cstime): 13 and 14 after the name.
    return f.size() > 14 ? (std::atof(f[13].c_str()) + std::atof(f[14].c_str())) / sysconf(_SC_CLK_TCK) : 0;
}

struct Latency {
    std::vector<double> ms;
    int refused = 0;
    double at(double q) {
        std::sort(ms.begin(), ms.end());
        return ms.empty() ? 0 : ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))];
    }
};

// `clients` threads post until `stop`.
Latency PostUntil(int port, int clients, const std::atomic<bool>& stop) {
    std::vector<Latency> each(static_cast<size_t>(clients));
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            for (int i = 0; !stop; ++i) {
                double ms = 0;
                if (PostScore(port, i, "c" + std::to_string(c), &ms) == 0) ++each[static_cast<size_t>(c)].refused;
                each[static_cast<size_t>(c)].ms.push_back(ms);
            }
        });
    }
    for (auto& t : threads) t.join();
    Latency all;
    for (auto& l : each) {
        all.ms.insert(all.ms.end(), l.ms.begin(), l.ms.end());
        all.refused += l.refused;
    }
    return all;
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--simulator")
            s.simulator = argv[i + 1];
        else if (flag == "--data")
            s.data = argv[i + 1];
        else if (flag == "--record")
            s.record = argv[i + 1];
        else if (flag == "--records")
            s.records = std::atoi(argv[i + 1]);
        else if (flag == "--workers")
            s.workers = std::atoi(argv[i + 1]);
        else if (flag == "--clients")
            s.clients = std::atoi(argv[i + 1]);
        else if (flag == "--db")
            s.db = argv[i + 1];
        else {
            std::fprintf(stderr, "bench_ranking_verify: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    std::ifstream in(s.record);
    std::string record((std::istreambuf_iterator<char>(in)), {});
    if (record.empty()) {
        std::fprintf(stderr, "bench_ranking_verify: cannot read %s\n", s.record.c_str());
        return 2;
    }
    // The score the record replays to, from one run of the simulator.
    std::string error;
    s.simulator = std::filesystem::absolute(s.simulator).string();
    if (!s.data.empty()) s.data = std::filesystem::absolute(s.data).string();
    std::vector<std::string> args = {"--keys", "/dev/stdin", "--summary"};
    if (!s.data.empty()) args.insert(args.end(), {"--data", s.data});
    const auto run = rankingserver::RunSandboxed(s.simulator, args, record, {}, rankingserver::Isolation{});
    rankingserver::ReplaySummary summary;
    if (!rankingserver::ParseSummary(run.out, &summary)) {
        std::fprintf(stderr, "bench_ranking_verify: the simulator gave no summary: %s%s\n", run.out.c_str(),
                     run.err.c_str());
        return 2;
    }
    // Played without the stage script's invincibility, the run ends at its game over: the
    // record says so, as the game's would.
    record = std::regex_replace(record, std::regex("frames:[0-9]+"), "frames:" + std::to_string(summary.frames));
    std::printf("record %s: %lld frames, score %lld, game over %s\n", s.record.c_str(),
                static_cast<long long>(summary.frames), static_cast<long long>(summary.score),
                summary.gameover ? "yes" : "no");

    const auto dir = std::filesystem::temp_directory_path() / ("bench-verify-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string db = s.db.empty() ? (dir / "ranking.sqlite3").string() : s.db;
    pid_t pid = -1;
    int workers = 0;
    const int port = StartServer(s, db, &pid, &workers);
    if (port < 0) return 1;
    auto store = rankingserver::RankingStore::Open(db, &error);
    int failures = 0;

    // Posts with nothing to verify, for comparison.
    std::atomic<bool> stop{false};
    std::thread timer([&] {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        stop = true;
    });
    Latency quiet = PostUntil(port, s.clients, stop);
    timer.join();

    for (int i = 0; i < s.records; ++i) {
        const int64_t id = PostScore(port, static_cast<int32_t>(summary.score), "run" + std::to_string(i));
        if (id == 0 || !Upload(port, id, record)) ++failures;
    }
    const double cpuBefore = ChildrenCpuSeconds(pid);
    const auto start = Clock::now();
    stop = false;
    Latency busy;
    std::thread clients([&] { busy = PostUntil(port, s.clients, stop); });
    int done = 0;
    while (Clock::now() - start < std::chrono::minutes(10)) {
        done = 0;
        for (const auto& e : store->Best(100000))
            done += e.replay != rankingserver::kReplayQueued && e.replay != rankingserver::kReplayNone;
        if (done >= s.records) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const double seconds = Ms(Clock::now() - start) / 1000;
    stop = true;
    clients.join();
    const double cpu = ChildrenCpuSeconds(pid) - cpuBefore;
    int verified = 0;
    for (const auto& e : store->Best(100000)) verified += e.replay == rankingserver::kReplayVerified;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    std::filesystem::remove_all(dir);

    std::printf(
        "%d records, %d verified in %.2f s with %d workers: %.2f records/s, %.2f records/s per worker;"
        " %.3f CPU s per record (%.2f records, %.0f frames per CPU second)\n",
        s.records, verified, seconds, workers, s.records / seconds, s.records / seconds / workers, cpu / s.records,
        cpu > 0 ? s.records / cpu : 0.0, cpu > 0 ? static_cast<double>(summary.frames) * s.records / cpu : 0.0);
    std::printf("posts, %d clients, nothing to verify: %zu posts, p50 %.2f ms, p99 %.2f ms, max %.2f ms, %d refused\n",
                s.clients, quiet.ms.size(), quiet.at(0.5), quiet.at(0.99), quiet.at(1.0), quiet.refused);
    std::printf("posts, %d clients, while verifying:   %zu posts, p50 %.2f ms, p99 %.2f ms, max %.2f ms, %d refused\n",
                s.clients, busy.ms.size(), busy.at(0.5), busy.at(0.99), busy.at(1.0), busy.refused);
    failures += s.records - verified + quiet.refused + busy.refused;
    return failures == 0 ? 0 : 1;
}
