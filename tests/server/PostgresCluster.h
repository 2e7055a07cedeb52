#pragma once

// A throw-away PostgreSQL cluster for the store tests: initdb and pg_ctl in a temporary folder,
// serving on a Unix socket there only. PostgreSQL refuses to run as root, so as root the
// cluster runs as the unprivileged user "nobody", which owns the folder.

#include <pwd.h>
#include <unistd.h>

#include <libpq-fe.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/ranking/TestSupport.h"

namespace rankingtest {

// The bin folder of the newest installed PostgreSQL server, empty when none is installed.
inline std::filesystem::path PostgresBinaries() {
    std::filesystem::path best;
    std::error_code ec;
    for (const auto& version : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
        auto bin = version.path() / "bin";
        if (std::filesystem::exists(bin / "initdb") && std::filesystem::exists(bin / "pg_ctl") && bin > best)
            best = bin;
    }
    return best;
}

class PostgresCluster {
public:
    PostgresCluster() {
        bin_ = PostgresBinaries();
        if (bin_.empty()) {
            why_ = "the PostgreSQL server binaries are not installed (/usr/lib/postgresql/*/bin)";
            return;
        }
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            if (nobody == nullptr || chown(dir_.path().c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
                why_ = "cannot hand the cluster's folder to the user nobody";
                return;
            }
            asUser_ = {"runuser", "-u", "nobody", "--"};
        }
        if (Run("initdb", {"-D", Data(), "-A", "trust", "-U", "helixmere", "-E", "UTF8", "--no-locale", "--no-sync"}) !=
            0) {
            why_ = "initdb failed (see " + (dir_.path() / "initdb.log").string() + ")";
            return;
        }
        const std::string serverOptions = "-k " + dir_.path().string() + " -c listen_addresses=''";
        if (Run("pg_ctl",
                {"-D", Data(), "-l", (dir_.path() / "server.log").string(), "-w", "-o", serverOptions, "start"}) != 0) {
            why_ = "pg_ctl start failed";
            return;
        }
        running_ = true;
    }
    ~PostgresCluster() {
        if (running_) Run("pg_ctl", {"-D", Data(), "-m", "immediate", "-w", "stop"});
    }
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    bool running() const { return running_; }
    const std::string& why() const { return why_; }

    // The URI of database `name` on this cluster.
    std::string Uri(const std::string& name) const {
        return "postgresql://helixmere@/" + name + "?host=" + dir_.path().string();
    }

    // Creates an empty database; false when the cluster refuses.
    bool CreateDatabase(const std::string& name) const {
        PGconn* connection = PQconnectdb(Uri("postgres").c_str());
        PGresult* result = PQexec(connection, ("CREATE DATABASE " + name).c_str());
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        PQfinish(connection);
        return ok;
    }

private:
    std::string Data() const { return (dir_.path() / "data").string(); }

    int Run(const std::string& tool, std::vector<std::string> args) const {
        std::string program = (bin_ / tool).string();
        if (!asUser_.empty()) {
            args.insert(args.begin(), program);
            args.insert(args.begin(), asUser_.begin() + 1, asUser_.end());
            program = asUser_[0];
        }
        const int out = open("/dev/null", O_WRONLY);
        const pid_t pid = Spawn(program, args, {}, out, dir_.path() / (tool + ".log"));
        close(out);
        return pid < 0 ? -1 : Wait(pid, std::chrono::seconds(60));
    }

    TempDir dir_;
    std::filesystem::path bin_;
    std::vector<std::string> asUser_;
    std::string why_;
    bool running_ = false;
};

}  // namespace rankingtest
