/*
 * Turns the command line into a set of options and finds where the database goes by default. Each
 * argument is split into a flag and perhaps an inline value, a missing value is taken from the
 * next argument, and the first fault ends the parse with its reason. Checks across flags wait
 * until the loop is over, so flags may come in any order. DefaultDatabasePath stands apart and
 * also creates the folder its path lies in.
 */
#include "server/ServerOptions.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "tools/common/ProgramFlags.h"

namespace rankingserver {
namespace {

// Splits at the last colon, so "[::1]:8080" gives host ::1 and port 8080, while "::1:8080" is
// refused. Port 0 passes and 65536 does not. The options are written only after everything has
// been checked.
bool ParseListen(const std::string& text, ServerOptions& options) {
    auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    } else if (host.find(':') != std::string::npos) {
        return false;  // an IPv6 address without brackets is ambiguous
    }
    std::string digits = text.substr(colon + 1);
    int port = -1;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (host.empty() || digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || port < 0 ||
        port > 65535) {
        return false;
    }
    options.host = host;
    options.port = port;
    return true;
}

struct NumberFlag {
    const char* name;
    unsigned ServerOptions::*field;
    unsigned least;
};
// One row is enough to have a further whole-number flag parsed: it is found here by name, and the
// last column is the smallest value it takes.
constexpr NumberFlag kNumberFlags[] = {
    {"--post-burst", &ServerOptions::postBurst, 1}, {"--post-interval", &ServerOptions::postInterval, 0},
    {"--db-timeout", &ServerOptions::dbTimeout, 1}, {"--keep-best", &ServerOptions::keepBest, 1},
    {"--keep-days", &ServerOptions::keepDays, 1},   {"--verify-workers", &ServerOptions::verifyWorkers, 1},
    {"--verify-cpu", &ServerOptions::verifyCpu, 1},
};

// Parsing into an unsigned number refuses a minus sign as well, and value keeps its old content on
// failure.
bool ParseNumber(const std::string& text, unsigned least, unsigned& value) {
    unsigned parsed = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || parsed < least ||
        parsed > 1000000000) {
        return false;
    }
    value = parsed;
    return true;
}

}  // namespace

std::string EchoedInput(const std::string& text) {
    constexpr size_t kMost = 80;
    if (text.size() <= kMost) return text;
    // If byte 80 lies within a three-byte character that starts at byte 79, cut moves back to 79
    // and the character is dropped whole.
    size_t cut = kMost;
    // Not inside a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + "…";
}

std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& args, std::string* error) {
    ServerOptions options;
    auto fail = [&](const std::string& text) {
        if (error != nullptr) *error = text;
        return std::nullopt;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        programflags::Argument argument = programflags::SplitArgument(args[i]);
        const std::string& flag = argument.name;
        // A reference, so a value taken from the next argument lands in the same place as an
        // inline one.
        std::string& value = argument.value;
        const bool inlineValue = argument.hasValue;
        if (flag == "--help" || flag == "-h" || flag == "--version") {
            if (inlineValue) return fail("option " + flag + " takes no value");
            (flag == "--version" ? options.version : options.help) = true;
            continue;
        }
        const NumberFlag* number = nullptr;
        for (const NumberFlag& n : kNumberFlags) {
            if (flag == n.name) number = &n;
        }
        // Tested before a value is fetched, so an unknown last flag is reported as unknown and not
        // as lacking a value.
        if (flag != "--listen" && flag != "--db" && flag != "--simulator" && flag != "--data" && number == nullptr) {
            return fail("unknown option '" + EchoedInput(args[i]) + "'");
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) return fail("option " + flag + " needs a value");
            // Stepping i keeps the loop from reading the value as a flag.
            value = args[++i];
        }
        if (number != nullptr) {
            // The member pointer from the row selects the field to fill; a repeated flag
            // overwrites the earlier value.
            if (!ParseNumber(value, number->least, options.*(number->field))) {
                return fail("bad " + flag + " value '" + EchoedInput(value) +
                            "': expected a whole number of at least " + std::to_string(number->least));
            }
        } else if (flag == "--listen") {
            if (!ParseListen(value, options)) {
                return fail("bad --listen value '" + EchoedInput(value) + "': expected ADDR:PORT");
            }
        } else if (flag == "--simulator" || flag == "--data") {
            if (value.empty()) return fail("option " + flag + " needs a path");
            (flag == "--simulator" ? options.simulator : options.dataDir) = value;
        } else {
            if (value.empty()) return fail("option --db needs a file name");
            options.database = value;
        }
    }
    // The table's rows hold only a least value, so this upper bound is checked here.
    if (options.verifyWorkers > 4) return fail("bad --verify-workers value: at most 4");
    if (!options.dataDir.empty() && options.simulator.empty()) return fail("option --data needs --simulator");
    return options;
}

std::optional<std::string> DefaultDatabasePath(std::string* error) {
    std::filesystem::path base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // A relative XDG_DATA_HOME is invalid and to be ignored.
    if (xdg != nullptr && *xdg == '/') {
        base = xdg;
    } else if (home != nullptr && *home == '/') {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        if (error != nullptr) *error = "neither XDG_DATA_HOME nor HOME names a directory; give --db FILE";
        return std::nullopt;
    }
    std::filesystem::path folder = base / "helixmere";
    std::error_code ec;
    // A folder that is already there is no error, so later starts pass too.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        if (error != nullptr) *error = "cannot create " + folder.string() + ": " + ec.message();
        return std::nullopt;
    }
    return (folder / "ranking.sqlite3").string();
}

}  // namespace rankingserver
