#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/HostLookup.h"

namespace {

using net::Ipv4Address;

// The address inet_addr gives for `host`, or nullopt for its error value.
std::optional<Ipv4Address> ClassicParse(const std::string& host) {
    const in_addr_t value = inet_addr(host.c_str());
    if (value == INADDR_NONE) return std::nullopt;
    Ipv4Address bytes{};
    std::memcpy(bytes.data(), &value, bytes.size());
    return bytes;
}

TEST(ParseDottedAddress, TakesEveryFormTheClassicParserTakes) {
    struct Case {
        std::string host;
        std::optional<Ipv4Address> address;
    };
    const Case cases[] = {
        {"127.0.0.1", Ipv4Address{127, 0, 0, 1}},
        {"127.2", Ipv4Address{127, 0, 0, 2}},       // the last part fills three bytes
        {"127.1.2", Ipv4Address{127, 1, 0, 2}},     // ... or two
        {"2130706434", Ipv4Address{127, 0, 0, 2}},  // one part: the whole address
        {"0x7f000002", Ipv4Address{127, 0, 0, 2}},  // hex
        {"0X7F.0x0.0.0X2", Ipv4Address{127, 0, 0, 2}},
        {"0177.0.0.2", Ipv4Address{127, 0, 0, 2}},  // octal
        {"0177.0.0.010", Ipv4Address{127, 0, 0, 8}},
        {"0.0.0.0", Ipv4Address{0, 0, 0, 0}},
        {"255.255.255.254", Ipv4Address{255, 255, 255, 254}},
        {"127.0.0.1 trailing words", Ipv4Address{127, 0, 0, 1}},  // stops at a blank
        {"127.0.0.1\tx", Ipv4Address{127, 0, 0, 1}},
        {"127.0.0.1\n", Ipv4Address{127, 0, 0, 1}},
        {"255.255.255.255", std::nullopt},  // the classic parser's error value
        {"0xffffffff", std::nullopt},
        {"", std::nullopt},
        {" 127.0.0.1", std::nullopt},
        {"127.0.0.1x", std::nullopt},
        {"127.0.0.", std::nullopt},
        {"127..0.1", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"256.0.0.1", std::nullopt},
        {"127.0.0.256", std::nullopt},
        {"127.65536", Ipv4Address{127, 1, 0, 0}},
        {"127.16777216", std::nullopt},
        {"4294967296", std::nullopt},
        {"08.0.0.1", std::nullopt},  // 8 is no octal digit
        {"0x", std::nullopt},
        {"-1", std::nullopt},
        {"localhost", std::nullopt},
        {"ranking.example", std::nullopt},
        {"::1", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(net::ParseDottedAddress(c.host), c.address) << '"' << c.host << '"';
        EXPECT_EQ(net::ParseDottedAddress(c.host), ClassicParse(c.host)) << '"' << c.host << '"';
    }
}

// Every form of an address goes the way of the four-part form: taken only when its reverse lookup
// finds an entry, and then as the parsed address. (The name resolver would take "127.2" as
// 127.0.0.2 without asking for a reverse entry.)
TEST(LookUpHost, EveryDottedFormTakesTheDottedPath) {
    const auto deadline = [] { return std::chrono::steady_clock::now() + std::chrono::seconds(5); };
    struct Case {
        const char* full;
        std::vector<const char*> forms;
    };
    const Case cases[] = {
        {"127.0.0.1", {"127.1", "0x7f000001", "0177.0.0.1", "2130706433", "127.0.0.1 x"}},
        {"127.0.0.2", {"127.2", "0x7f000002", "0177.0.0.2", "2130706434", "127.0.0.2 x"}},
    };
    for (const Case& c : cases) {
        const auto expected = net::LookUpHost(c.full, deadline());
        if (expected) {
            EXPECT_EQ(expected, net::ParseDottedAddress(c.full));
        }
        for (const char* form : c.forms) EXPECT_EQ(net::LookUpHost(form, deadline()), expected) << form;
    }
}

}  // namespace
