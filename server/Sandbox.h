#pragma once

// Runs a program (the simulator) as a separate process under resource limits: CPU seconds,
// address space, open files, no file larger than 0 bytes, no new processes, an empty working
// folder of its own, every descriptor closed but stdin (its input, a sealed in-memory file),
// stdout and stderr (pipes), and an empty environment. No network: the child gets a user and
// network namespace of its own where the system lets an unprivileged process have one, and a
// seccomp filter that refuses socket() (every family, so no Unix socket either) where the
// kernel has seccomp; ProbeIsolation() says which of the two this system gives.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rankingserver {

struct SandboxLimits {
    unsigned cpuSeconds = 20;
    uint64_t memoryBytes = uint64_t{1} << 30;
    unsigned files = 64;
    std::chrono::seconds wall{60};   // the child is killed past it (it may sleep without using CPU)
    size_t outputBytes = 64 * 1024;  // of stdout and of stderr each; the rest is dropped
};

struct Isolation {
    bool namespaces = false;  // own user and network namespace
    bool seccomp = false;     // socket() refused
    // "network namespace and socket filter", ... or "NONE" for neither.
    std::string Describe() const;
};

// What a child started here gets (tried once in a child of its own).
Isolation ProbeIsolation();

struct SandboxRun {
    bool started = false;  // false: the process could not be made (see `error`)
    int exitCode = -1;     // when it exited
    int signal = 0;        // when a signal ended it (SIGXCPU, SIGKILL at the wall deadline...)
    bool timedOut = false;
    std::string out;
    std::string err;
    std::string error;
};

// Runs `program` with `args`, `input` on its standard input, under `limits` and `isolation`
// (each part given is required: a child that cannot take it exits 125 before the program).
SandboxRun RunSandboxed(const std::string& program, const std::vector<std::string>& args, std::string_view input,
                        const SandboxLimits& limits, const Isolation& isolation);

}  // namespace rankingserver
