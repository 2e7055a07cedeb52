#pragma once

// The command line of helixmere-ranking:  [--listen ADDR:PORT] [--db FILE|URI] [settings]
// [--help] [--version]

#include <optional>
#include <string>
#include <vector>

namespace rankingserver {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8080;       // 0: any free port
    std::string database;  // SQLite file or postgresql:// URI; empty: the default file under the user's data directory
    unsigned postBurst = 5;      // posts one address may make at once
    unsigned postInterval = 10;  // seconds per further post (0: no limit)
    unsigned dbTimeout = 2;      // seconds a store call may wait on the database
    unsigned keepBest = 10000;   // entries kept whatever their age
    unsigned keepDays = 30;      // every entry younger than this is kept
    std::string simulator;       // helixmere-sim for verifying records; empty: no verification here
    std::string dataDir;         // the game data the simulator reads
    unsigned verifyWorkers = 1;  // records verified at once (one simulator each)
    unsigned verifyCpu = 20;     // CPU seconds one verification may use
    bool help = false;
    bool version = false;
};

inline constexpr const char* kUsage =
    "usage: helixmere-ranking [--listen ADDR:PORT] [--db FILE]\n"
    "  --listen ADDR:PORT  address to serve on (default 127.0.0.1:8080; port 0 picks a free one;\n"
    "                      an IPv6 address goes in brackets, [::1]:8080)\n"
    "  --db FILE           SQLite database of the entries (default\n"
    "                      $XDG_DATA_HOME/helixmere/ranking.sqlite3, or ~/.local/share/...)\n"
    "  --db postgresql://USER@HOST/DB\n"
    "                      a PostgreSQL database instead (a libpq connection URI); several\n"
    "                      servers may share it\n"
    "  --post-burst N      posts one address may make at once (default 5)\n"
    "  --post-interval S   seconds until one more post is allowed (default 10; 0: no limit)\n"
    "  --db-timeout S      seconds a database call may take (connect, statement, lock;\n"
    "                      default 2); past it the answer is 503\n"
    "  --keep-best N       entries kept whatever their age (default 10000)\n"
    "  --keep-days D       days every entry is kept (default 30); older ones outside the\n"
    "                      best are pruned\n"
    "  --simulator PATH    verify uploaded records with this helixmere-sim (default: none;\n"
    "                      records are kept and wait for a server that verifies)\n"
    "  --data DIR          the game data folder the simulator reads\n"
    "  --verify-workers N  records verified at once, one simulator each (default 1, at most 4;\n"
    "                      an SQLite store has one)\n"
    "  --verify-cpu S      CPU seconds one verification may take (default 20)\n"
    "  --help              show this help and exit\n"
    "  --version           show the version and exit\n";

// The options given by `args` (without the program name), or nullopt with the reason.
std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& args, std::string* error);

// $XDG_DATA_HOME/helixmere/ranking.sqlite3, else $HOME/.local/share/helixmere/ranking.sqlite3,
// with its folder created; nullopt with the reason when neither variable is usable.
std::optional<std::string> DefaultDatabasePath(std::string* error);

// `text` as it may be echoed in a message: at most 80 bytes, cut ones ending in "…".
std::string EchoedInput(const std::string& text);

}  // namespace rankingserver
