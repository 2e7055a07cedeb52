// helixmere-ranking: the ranking server the game sends its scores to.

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "ranking/server/RankingPage.h"
#include "ranking/server/RankingServer.h"
#include "ranking/server/RankingStore.h"
#include "ranking/server/ServerOptions.h"
#include "tools/common/ProgramFlags.h"

using namespace rankingserver;

// Opens the database, blocks the stop signals, binds the port, starts the stop thread and then
// serves until stopped. The store is created before the server that refers to it and so is
// destroyed after it.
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
        std::fprintf(stderr, "helixmere-ranking: cannot use database %s: %s\n", database.c_str(), error.c_str());
        return 1;
    }

    // SIGINT and SIGTERM stop the server from a thread of their own; every other thread
    // (started later) inherits the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Must come before the first thread starts: in a thread without the mask, a signal's default
    // action would end the process before sigwait could take it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    RankingServer server(*store);
    int port = options->port;
    if (port == 0) {
        // With port 0 the system picks a free port, and the number returned goes into the printed
        // address.
        port = server.bind_to_any_port(options->host);
    } else if (!server.bind_to_port(options->host, port)) {
        port = -1;
    }
    if (port <= 0) {
        std::fprintf(stderr, "helixmere-ranking: cannot listen on %s:%d\n", options->host.c_str(), options->port);
        return 1;
    }
    // Detached, because sigwait does not return if listening ends without a signal. After a
    // signal, stop makes listen_after_bind return below.
    std::thread([&server, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    }).detach();

    // An IPv6 host needs brackets to keep its colons apart from the port's: ::1 with port 8080
    // gives [::1]:8080.
    std::string origin = "http://" +
                         (options->host.find(':') != std::string::npos ? "[" + options->host + "]" : options->host) +
                         ":" + std::to_string(port);
    std::printf("helixmere-ranking: serving %s (ranking page %s%s), database %s\n", origin.c_str(), origin.c_str(),
                kRankingPath, database.c_str());
    // Listening blocks, so without the flush the line could stay in the buffer when stdout is a
    // pipe or file.
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : 1;
}
