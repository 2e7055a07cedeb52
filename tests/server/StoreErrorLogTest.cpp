#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "server/StoreErrorLog.h"

namespace {

std::string Written(std::FILE* file) {
    std::string text(static_cast<size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    text.resize(std::fread(text.data(), 1, text.size(), file));
    return text;
}

TEST(StoreErrorLog, EachKindOnceAMinuteWithTheStoresMessageAndWhatWasHeldBack) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    rankingserver::StoreErrorLog log(file);
    using namespace std::chrono_literals;
    const auto t0 = rankingserver::StoreErrorLog::Clock::time_point{} + 1h;
    log.Report("add", "database or disk is full", t0);
    log.Report("add", "database or disk is full", t0 + 1s);
    log.Report("read", "database disk image is malformed", t0 + 2s);
    log.Report("add", "database or disk is full", t0 + 59s);
    log.Report("add", "database is locked", t0 + 61s);
    EXPECT_EQ(Written(file),
              "helixmere-ranking: store error (add): database or disk is full\n"
              "helixmere-ranking: store error (read): database disk image is malformed\n"
              "helixmere-ranking: store error (add): database is locked (and 2 more since the last of this kind)\n");
    std::fclose(file);
}

}  // namespace
