#pragma once

// The command line of helixmere-ranking:  [--listen ADDR:PORT] [--db FILE|URI] [--help] [--version]

#include <optional>
#include <string>
#include <vector>

namespace rankingserver {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8080;         // 0: any free port
    std::string database;    // SQLite file or postgresql:// URI; empty: the default file under the user's data directory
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
    "  --help              show this help and exit\n"
    "  --version           show the version and exit\n";

// The options given by `args` (without the program name), or nullopt with the reason.
std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& args, std::string* error);

// $XDG_DATA_HOME/helixmere/ranking.sqlite3, else $HOME/.local/share/helixmere/ranking.sqlite3,
// with its folder created; nullopt with the reason when neither variable is usable.
std::optional<std::string> DefaultDatabasePath(std::string* error);

}  // namespace rankingserver
