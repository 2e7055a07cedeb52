/*
 * Checks how a host setting is split into host and port, and how the ranking and home page
 * addresses are derived from environment variables. These variables belong to the whole process,
 * so the second test clears them before it starts and after it ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "ranking/RankingSettings.h"

namespace {

TEST(RankingSettings, HostSettingSplitsAtAValidPort) {
    struct Case {
        const char* setting;
        const char* host;
        uint16_t port;
    };
    // Port 0 means that the setting named none. 65535 is the highest that fits 16 bits; 65536 must
    // be refused, not wrapped to 0.
    const Case cases[] = {
        {"ranking.example.org", "ranking.example.org", 0},
        {"ranking.example.org:8080", "ranking.example.org", 8080},
        {"10.1.2.3:65535", "10.1.2.3", 65535},
        {"host:0", "host:0", 0},  // not a port: left in the host, which will not resolve
        {"host:65536", "host:65536", 0},
        {"host:http", "host:http", 0},
        {"host:", "host:", 0},
    };
    for (const Case& c : cases) {
        RankingEndpoint endpoint = ParseRankingHost(c.setting);
        EXPECT_EQ(endpoint.rankingHost, c.host) << c.setting;
        EXPECT_EQ(endpoint.port, c.port) << c.setting;
        EXPECT_EQ(endpoint.rankingScript, "/home/quorral/cgi-bin/cgi3/hxranking.cgi");
    }
}

TEST(RankingSettings, PagesFollowTheRankingHostUnlessSet) {
    // Values inherited from the shell would hide the defaults.
    unsetenv("HELIXMERE_RANKING_PAGE");
    unsetenv("HELIXMERE_HOME_PAGE");
    unsetenv("HELIXMERE_RANKING_HOST");
    EXPECT_EQ(RankingEndpointFromEnvironment().rankingHost, "localhost");
    EXPECT_EQ(RankingEndpointFromEnvironment().port, 8080);
    EXPECT_EQ(RankingPageUrl(), "http://localhost:8080/home/quorral/ranking.html");
    EXPECT_EQ(HomePageUrl(), "http://localhost:8080/");

    setenv("HELIXMERE_RANKING_HOST", "scores.example.net", 1);
    // The environment is read again at each call, so the new host shows at once. It names no port,
    // so the address has none, not even the default 8080.
    EXPECT_EQ(RankingPageUrl(), "http://scores.example.net/home/quorral/ranking.html");
    setenv("HELIXMERE_RANKING_PAGE", "https://elsewhere.example/r.html", 1);
    setenv("HELIXMERE_HOME_PAGE", "https://maker.example/", 1);
    EXPECT_EQ(RankingPageUrl(), "https://elsewhere.example/r.html");
    EXPECT_EQ(HomePageUrl(), "https://maker.example/");
    setenv("HELIXMERE_HOME_PAGE", "", 1);  // empty counts as unset
    EXPECT_EQ(HomePageUrl(), "http://scores.example.net/");

    unsetenv("HELIXMERE_RANKING_PAGE");
    unsetenv("HELIXMERE_HOME_PAGE");
    unsetenv("HELIXMERE_RANKING_HOST");
}

}  // namespace
