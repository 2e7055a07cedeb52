#include "server/RankingStore.h"

#include "server/PostgresStore.h"
#include "server/SqliteStore.h"

namespace rankingserver {

bool RankingStore::IsPostgresLocation(std::string_view location) {
    return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

std::unique_ptr<RankingStore> RankingStore::Open(const std::string& location, std::string* error) {
    if (IsPostgresLocation(location)) return PostgresStore::Open(location, error);
    return SqliteStore::Open(location, error);
}

std::string PrintableLocation(const std::string& location) {
    if (!RankingStore::IsPostgresLocation(location)) return location;
    // scheme://user:password@host/... -> scheme://user@host/...
    const size_t authority = location.find("://") + 3;
    const size_t end = location.find_first_of("/?", authority);
    const size_t at = location.rfind('@', end == std::string::npos ? std::string::npos : end);
    if (at == std::string::npos || at < authority) return location;
    const size_t colon = location.find(':', authority);
    if (colon == std::string::npos || colon > at) return location;
    return location.substr(0, colon) + location.substr(at);
}

}  // namespace rankingserver
