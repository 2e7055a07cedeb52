// helixmere-ranking: the ranking server the game sends its scores to.

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "server/RankingPage.h"
#include "server/RankingServer.h"
#include "server/RankingStore.h"
#include "server/ReplayVerifier.h"
#include "server/ServerOptions.h"
#include "server/StoreErrorLog.h"
#include "server/VerifyWorkers.h"
#include "tools/common/ProgramFlags.h"

using namespace rankingserver;

int main(int argc, char** argv) {
    std::string error;
    auto options = ParseServerOptions(std::vector<std::string>(argv + 1, argv + argc), &error);
    if (!options) return programflags::BadUsage("helixmere-ranking", error);
    if (options->help) return programflags::PrintUsage(kUsage);
    if (options->version) return programflags::PrintVersion("helixmere-ranking");
    std::string database = options->database;
    if (database.empty()) {
        auto path = DefaultDatabasePath(&error);
        if (!path) {
            std::fprintf(stderr, "helixmere-ranking: %s\n", error.c_str());
            return 1;
        }
        database = *path;
    }
    // The store is checked now (readable, writable, its schema current): a server that
    // cannot keep scores does not start.
    StoreSettings storeSettings;
    storeSettings.deadline = std::chrono::seconds(options->dbTimeout);
    auto store = RankingStore::Open(database, &error, storeSettings);
    if (!store) {
        std::fprintf(stderr, "helixmere-ranking: cannot use database %s: %s\n", PrintableLocation(database).c_str(),
                     error.c_str());
        return 1;
    }

    // SIGINT and SIGTERM stop the server: the main thread waits for them, every other thread
    // (started later) inherits the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    // Every connection is a descriptor: allow as many as the system lets this process have.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    // The connection table takes what the limit allows, less a few for the store and logs.
    ServerLimits limits;
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        const rlim_t most = files.rlim_cur == RLIM_INFINITY ? 1000000 : std::min<rlim_t>(files.rlim_cur, 1000000);
        limits.connections = most > 128 ? static_cast<unsigned>(most - 64) : 64;
    }
    limits.posts.burst = options->postBurst;
    limits.posts.interval = std::chrono::seconds(options->postInterval);
    limits.storeDeadline = storeSettings.deadline + std::chrono::milliseconds(250);
    limits.retention.best = options->keepBest;
    limits.retention.recentSeconds = int64_t{options->keepDays} * 24 * 3600;

    // The simulator is asked its rules version now: one that cannot answer stops the start.
    std::unique_ptr<ReplayVerifier> verifier;
    unsigned verifyWorkers = 0;
    std::string verifying = "records are kept unverified (no --simulator)";
    if (!options->simulator.empty()) {
        // The simulator runs in a folder of its own: paths are made absolute first.
        std::error_code ec;
        options->simulator = std::filesystem::absolute(options->simulator, ec).string();
        if (!options->dataDir.empty()) options->dataDir = std::filesystem::absolute(options->dataDir, ec).string();
        const Isolation isolation = ProbeIsolation();
        if (!isolation.namespaces && !isolation.seccomp) {
            std::fprintf(stderr,
                         "helixmere-ranking: WARNING: the simulator runs WITHOUT network isolation: this system lets "
                         "this user have neither a network namespace nor a seccomp filter\n");
        }
        SandboxLimits sandbox;
        sandbox.cpuSeconds = options->verifyCpu;
        sandbox.wall = std::chrono::seconds(options->verifyCpu * 3);
        verifier = std::make_unique<ReplayVerifier>(options->simulator, options->dataDir, sandbox, isolation);
        if (!verifier->Start(&error)) {
            std::fprintf(stderr, "helixmere-ranking: cannot verify records: %s\n", error.c_str());
            return 1;
        }
        verifyWorkers = RankingStore::IsPostgresLocation(database) ? options->verifyWorkers : 1;
        verifying = "verifying records of rules version " + std::to_string(verifier->rules()) + " with " +
                    options->simulator + " (" + std::to_string(verifyWorkers) +
                    " at once; sandbox: " + isolation.Describe() + ")";
    }

    RankingServer server(*store, limits);
    StoreErrorLog verifyErrors;
    std::unique_ptr<VerifyWorkers> workers;
    if (verifier) {
        workers = std::make_unique<VerifyWorkers>(*store, *verifier, verifyErrors, verifyWorkers);
        server.OnRecordQueued([&workers] { workers->Wake(); });
    }
    if (!server.Start(options->host, options->port, &error)) {
        std::fprintf(stderr, "helixmere-ranking: cannot listen on %s:%d: %s\n", options->host.c_str(), options->port,
                     error.c_str());
        return 1;
    }
    std::string origin = "http://" +
                         (options->host.find(':') != std::string::npos ? "[" + options->host + "]" : options->host) +
                         ":" + std::to_string(server.port());
    std::printf("helixmere-ranking: serving %s (ranking page %s%s), database %s\n", origin.c_str(), origin.c_str(),
                kRankingPath, PrintableLocation(database).c_str());
    std::printf("helixmere-ranking: %s\n", verifying.c_str());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.Stop();
    if (workers) workers->Stop();
    return 0;
}
