#pragma once

// Runs the helixmere-sim program from a test, each test in its own fresh directory.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

inline std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One shell word, whatever the argument holds.
inline std::string Quote(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// <binary dir>/<group>/<current test's name>, emptied and created.
inline std::filesystem::path FreshTestDir(const char* group) {
    const std::filesystem::path dir = std::filesystem::path(HELIXMERE_BINARY_DIR) / group /
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline const char* const kSimulator = HELIXMERE_BINARY_DIR "/tools/sim/helixmere-sim";

// The shell command that runs helixmere-sim with `args`, its output into `out` and its errors
// into `err`; `environment` (NAME=value words) is set for it alone.
inline std::string SimCommand(const std::vector<std::string>& args, const std::filesystem::path& out,
                              const std::filesystem::path& err, const std::string& environment = "") {
    std::string command = (environment.empty() ? "" : environment + " ") + Quote(kSimulator);
    for (const std::string& a : args) command += " " + Quote(a);
    return command + " >" + Quote(out.string()) + " 2>" + Quote(err.string());
}

// Runs helixmere-sim with `args`, its output into `out` and its errors into `err`. Returns its
// exit status, -1 when it did not exit normally.
inline int RunSim(const std::vector<std::string>& args, const std::filesystem::path& out,
                  const std::filesystem::path& err, const std::string& environment = "") {
    const int raw = std::system(SimCommand(args, out, err, environment).c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The same with the output into dir/out and the errors into dir/err.
inline int RunSim(const std::vector<std::string>& args, const std::filesystem::path& dir) {
    return RunSim(args, dir / "out", dir / "err");
}

}  // namespace testsupport
