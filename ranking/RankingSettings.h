#pragma once

// Where scores go and which pages the menu opens. Each is an environment variable with a
// default (see README.md in this folder).

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr const char* kDefaultRankingHost = "localhost:8080";
inline constexpr const char* kRankingScript = "/home/quorral/cgi-bin/cgi3/hxranking.cgi";
inline constexpr const char* kRankingPagePath = "/home/quorral/ranking.html";

struct RankingEndpoint {
    std::string rankingHost;  // a host name or a dotted IPv4 address
    uint16_t port = 0;        // 0: the service table's port for http, else 80
    std::string rankingScript = kRankingScript;
};

// "host" or "host:port" (port 1 to 65535). Text after the last colon that is not such a port
// stays part of the host, which then simply fails to resolve.
RankingEndpoint ParseRankingHost(std::string_view setting);

// HELIXMERE_RANKING_HOST, or the default when unset or empty.
std::string RankingHostSetting();
RankingEndpoint RankingEndpointFromEnvironment();

// HELIXMERE_RANKING_PAGE, default http://<ranking host>/home/quorral/ranking.html.
std::string RankingPageUrl();
// HELIXMERE_HOME_PAGE, default http://<ranking host>/ (the ranking server's front page).
std::string HomePageUrl();
