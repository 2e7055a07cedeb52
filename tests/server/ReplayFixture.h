#pragma once

// What the tests of recorded runs share: the stand-in simulator (tests/server/fixtures), records
// for it, the game's post and the record's upload as HTTP, and a direct look into a store.

#include <libpq-fe.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "ranking/SubmitRequest.h"
#include "server/RankingPage.h"
#include "server/RankingStore.h"
#include "tests/server/HttpExchange.h"

namespace rankingtest {

// The stand-in simulator: 10 points a frame with space held, game over the frame after the
// last key span; rules version 1 (a copy named stand-in-sim-N is version N).
inline std::filesystem::path StandInSimulator() {
    return std::filesystem::path(HELIXMERE_SOURCE_DIR) / "tests" / "server" / "fixtures" / "stand-in-sim";
}

// A record for the stand-in: `space` frames with space held, then left held up to frame
// `last`, and a frame count of `frames` (last + 1 for an honest one); scores 10 * space.
inline std::string StandInRecord(int space, int last, int frames, std::optional<int> rules = 1) {
    std::string record = "seed:1\n";
    if (rules) record += "rules:" + std::to_string(*rules) + "\n";
    record += "0-" + std::to_string(space - 1) + ":space\n" + std::to_string(space) + "-" + std::to_string(last) +
              ":left\nframes:" + std::to_string(frames) + "\n";
    return record;
}

// Posts a score as the game does; the new entry's id from the answer, or 0.
inline int64_t PostScore(int port, int32_t score, const std::string& name = "player") {
    const HttpReply reply =
        Exchange(port, BuildSubmitRequest({score, name, "http://", "run"}, rankingserver::kSubmitPath));
    const size_t at = reply.body.find("\nid:");
    if (reply.status != 200 || reply.body.rfind("OK\n", 0) != 0 || at == std::string::npos) return 0;
    return std::stoll(reply.body.substr(at + 4));
}

inline HttpReply UploadRecord(int port, const std::string& path, const std::string& record) {
    return Exchange(port, "POST " + path +
                              " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\nContent-Length: " +
                              std::to_string(record.size()) + "\r\nConnection: close\r\n\r\n" + record);
}

inline HttpReply UploadRecord(int port, int64_t id, const std::string& record) {
    return UploadRecord(port, rankingserver::kReplayPrefix + std::to_string(id), record);
}

// Waits (up to `limit`) until entry `id` of the store's best 1000 is no longer at `from`; its
// state then.
inline std::string WaitForReplayState(rankingserver::RankingStore& store, int64_t id,
                                      const std::string& from = rankingserver::kReplayQueued,
                                      std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        std::string state = "<missing>";
        for (const auto& entry : store.Best(1000)) {
            if (entry.id == id) state = entry.replay;
        }
        if (state != from || std::chrono::steady_clock::now() >= until) return state;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The first column of the first row of `sql` on the store at `location`, as text.
inline std::string QueryStore(const std::string& location, const std::string& sql) {
    std::string value = "<error>";
    if (rankingserver::RankingStore::IsPostgresLocation(location)) {
        PGconn* connection = PQconnectdb(location.c_str());
        PGresult* result = PQexec(connection, sql.c_str());
        if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0) value = PQgetvalue(result, 0, 0);
        PQclear(result);
        PQfinish(connection);
        return value;
    }
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_open(location.c_str(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        value = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

}  // namespace rankingtest
