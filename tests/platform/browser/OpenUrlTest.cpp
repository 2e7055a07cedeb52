/*
 * Checks that browser::OpenUrl passes an address to the opener program as one unchanged argument,
 * and that it returns false with a message when the opener fails, cannot be found or must not be
 * started. A small shell script in a temporary directory stands in for the opener and records its
 * arguments in a file, which the tests then read or expect to be absent.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/ranking/TestSupport.h"
#include "platform/browser/OpenUrl.h"

namespace {

// An opener that writes each argument it got on a line of its own, then exits with `status`.
std::string WriteOpener(const std::filesystem::path& dir, int status) {
    // The status is part of the name, so openers with different exit codes can share a directory.
    auto script = dir / ("opener" + std::to_string(status));
    // The arguments go to a .tmp file that is then renamed, so once "args" exists its content is
    // complete.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                          << (dir / "args").string() << ".tmp\"\nmv \"" << (dir / "args").string() << ".tmp\" \""
                          << (dir / "args").string() << "\"\nexit " << status << "\n";
    chmod(script.c_str(), 0755);
    return script.string();
}

// Polls for up to 500 * 10 ms, about five seconds. If the file never appears the result is an
// empty string, so the caller's comparison fails instead of hanging.
std::string ReadWhenWritten(const std::filesystem::path& file) {
    for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ostringstream text;
    text << std::ifstream(file).rdbuf();
    return text.str();
}

TEST(OpenUrl, PassesTheAddressAsOneArgumentWithoutAShell) {
    rankingtest::TempDir dir;
    std::string opener = WriteOpener(dir.path(), 0);
    // A shell would split this at the space and semicolon or run the substitutions; a second
    // argument would show up as an extra line in the file.
    const std::string url = "http://h.example/a b;touch \"pwned\" $(id)`id`&x='1'|y";
    std::string error;
    EXPECT_TRUE(browser::OpenUrl(url, &error, opener)) << error;
    EXPECT_EQ(ReadWhenWritten(dir.path() / "args"), url + "\n");
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST(OpenUrl, FailuresAreReported) {
    rankingtest::TempDir dir;
    std::string error;
    EXPECT_FALSE(browser::OpenUrl("http://h.example/", &error, WriteOpener(dir.path(), 3)));
    EXPECT_NE(error.find("http://h.example/"), std::string::npos) << error;

    error.clear();
    EXPECT_FALSE(browser::OpenUrl("http://h.example/", &error, (dir.path() / "missing-opener").string()));
    EXPECT_NE(error.find("missing-opener"), std::string::npos) << error;

    // Without a scheme nothing is started, so an address cannot pass for an option.
    std::filesystem::remove(dir.path() / "args");
    std::string opener = WriteOpener(dir.path(), 0);
    // An option, an empty string, no colon, an empty scheme, and a scheme starting with a digit.
    for (const char* bad : {"--help", "", "no-scheme", ":x", "1http://x"}) {
        error.clear();
        EXPECT_FALSE(browser::OpenUrl(bad, &error, opener)) << bad;
        EXPECT_FALSE(error.empty());
    }
    // Leaves time for an opener started by mistake to write its file; checked at once, the absence
    // would prove little.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "args"));
}

}  // namespace
