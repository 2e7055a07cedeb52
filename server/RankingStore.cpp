#include "server/RankingStore.h"

#include "server/PostgresStore.h"
#include "server/SqliteStore.h"

namespace rankingserver {

bool RankingStore::IsPostgresLocation(std::string_view location) {
    return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

std::unique_ptr<RankingStore> RankingStore::Open(const std::string& location, std::string* error,
                                                 const StoreSettings& settings) {
    if (IsPostgresLocation(location)) return PostgresStore::Open(location, settings, error);
    return SqliteStore::Open(location, settings, error);
}

namespace {

bool NotKept(std::string* error) {
    if (error != nullptr) *error = "this store keeps no recorded runs";
    return false;
}

}  // namespace

const char* ReplayStatus(VerifyOutcome outcome) {
    switch (outcome) {
        case VerifyOutcome::Verified: return kReplayVerified;
        case VerifyOutcome::Mismatch: return kReplayMismatch;
        case VerifyOutcome::Unreadable: return kReplayUnreadable;
        default: return kReplayQueued;
    }
}

AttachResult RankingStore::AttachRecord(int64_t, const std::string&, std::optional<int64_t>, int64_t, int64_t,
                                        std::string* error) {
    NotKept(error);
    return AttachResult::Failed;
}

int RankingStore::ReadRecord(int64_t, std::string*, std::string* error) { return NotKept(error) ? 0 : -1; }

int RankingStore::VerifyNext(int64_t, int64_t, const std::function<VerifyOutcome(const ReplayJob&)>&,
                             std::string* error) {
    return NotKept(error) ? 0 : -1;
}

std::vector<StoredEntry> RankingStore::Best(size_t limit) {
    std::vector<StoredEntry> entries;
    if (!ReadBest(limit, entries, nullptr)) entries.clear();
    return entries;
}

std::string PrintableLocation(const std::string& location) {
    if (!RankingStore::IsPostgresLocation(location)) return location;
    std::string printable = location;
    // scheme://user:password@host/... -> scheme://user@host/...
    const size_t authority = printable.find("://") + 3;
    const size_t end = printable.find_first_of("/?", authority);
    const size_t at = printable.rfind('@', end == std::string::npos ? std::string::npos : end);
    if (at != std::string::npos && at >= authority) {
        const size_t colon = printable.find(':', authority);
        if (colon != std::string::npos && colon < at) printable.erase(colon, at - colon);
    }
    // ...?password=secret&... -> ...?password=***&...
    const size_t query = printable.find('?');
    for (size_t at = query; at != std::string::npos && at < printable.size(); at = printable.find('&', at + 1)) {
        constexpr std::string_view kKey = "password=";
        if (printable.compare(at + 1, kKey.size(), kKey) != 0) continue;
        const size_t value = at + 1 + kKey.size();
        const size_t valueEnd = printable.find('&', value);
        printable.replace(value, (valueEnd == std::string::npos ? printable.size() : valueEnd) - value, "***");
    }
    return printable;
}

std::string MaskSecret(std::string text, const std::string& secret) {
    if (secret.empty()) return text;
    for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3)) {
        text.replace(at, secret.size(), "***");
    }
    return text;
}

}  // namespace rankingserver
