#pragma once

// Runs one of the built programs from a test through the shell, in a folder of its own.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/SimRun.h"

namespace programrun {

struct Outcome {
    int status = -1;  // -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs `command` (one shell command line) in `dir`, its output and errors into files there,
// with nothing on its standard input.
inline Outcome RunIn(const std::filesystem::path& dir, const std::string& command) {
    using testsupport::Quote;
    const std::string line = "cd " + Quote(dir.string()) + " && " + command + " >" + Quote((dir / "out").string()) +
                             " 2>" + Quote((dir / "err").string()) + " </dev/null";
    const int raw = std::system(line.c_str());
    Outcome o;
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.out = testsupport::Slurp(dir / "out");
    o.err = testsupport::Slurp(dir / "err");
    return o;
}

}  // namespace programrun
