/*
 * Reads the ranking host and page addresses from the environment, with built-in defaults. Both
 * page defaults are built on the host setting, port included, so changing the host moves them too.
 */
#include "ranking/RankingSettings.h"

#include <charconv>
#include <cstdlib>

namespace {

// A variable set to nothing counts as unset.
std::string Environment(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::string(value) : fallback;
}

}  // namespace

// "host:8080" splits into host and port 8080. With "host:", "host:80x" or "host:70000" the whole
// text stays the host and the port keeps its default, since the digits must be used up and lie in
// 1 to 65535.
RankingEndpoint ParseRankingHost(std::string_view setting) {
    RankingEndpoint endpoint;
    endpoint.rankingHost = std::string(setting);
    auto colon = setting.rfind(':');
    if (colon == std::string_view::npos) {
        return endpoint;
    }
    std::string_view digits = setting.substr(colon + 1);
    unsigned port = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (!digits.empty() && error == std::errc() && end == digits.data() + digits.size() && port >= 1 && port <= 65535) {
        endpoint.rankingHost = std::string(setting.substr(0, colon));
        endpoint.port = static_cast<uint16_t>(port);
    }
    return endpoint;
}

std::string RankingHostSetting() { return Environment("HELIXMERE_RANKING_HOST", kDefaultRankingHost); }

RankingEndpoint RankingEndpointFromEnvironment() { return ParseRankingHost(RankingHostSetting()); }

std::string RankingPageUrl() {
    return Environment("HELIXMERE_RANKING_PAGE", "http://" + RankingHostSetting() + kRankingPagePath);
}

std::string HomePageUrl() { return Environment("HELIXMERE_HOME_PAGE", "http://" + RankingHostSetting() + "/"); }
