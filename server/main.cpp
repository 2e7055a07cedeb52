// helixmere-ranking: the ranking server the game sends its scores to.

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <vector>

#include "server/RankingPage.h"
#include "server/RankingServer.h"
#include "server/RankingStore.h"
#include "server/ServerOptions.h"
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
    auto store = RankingStore::Open(database, &error);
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
    ServerLimits limits;
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY && files.rlim_cur < limits.connections + 64) {
        limits.connections = files.rlim_cur > 128 ? static_cast<unsigned>(files.rlim_cur - 64) : 64;
    }

    RankingServer server(*store, limits);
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
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.Stop();
    return 0;
}
