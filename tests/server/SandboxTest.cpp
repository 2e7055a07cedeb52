#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "server/Sandbox.h"
#include "tests/ranking/TestSupport.h"

namespace {

using rankingserver::Isolation;
using rankingserver::RunSandboxed;
using rankingserver::SandboxLimits;
using rankingserver::SandboxRun;

const Isolation& Here() {
    static const Isolation isolation = rankingserver::ProbeIsolation();
    return isolation;
}

SandboxRun Sandboxed(const std::string& program, const std::vector<std::string>& args, std::string_view input = {},
                     SandboxLimits limits = {}) {
    return RunSandboxed(program, args, input, limits, Here());
}

SandboxRun Bash(const std::string& script, std::string_view input = {}, SandboxLimits limits = {}) {
    return Sandboxed("/bin/bash", {"-c", script}, input, limits);
}

TEST(Sandbox, ThisSystemIsolatesTheNetwork) { EXPECT_TRUE(Here().namespaces || Here().seccomp) << Here().Describe(); }

// Neither a TCP connection to a loopback listener nor one to a Unix socket on the file system
// (a local database's, say) gets out of the sandbox; the same programs connect outside it.
TEST(Sandbox, TheChildCannotOpenASocket) {
    rankingtest::LoopbackSocket tcp;
    ASSERT_TRUE(tcp.ok());
    rankingtest::TempDir dir;
    const std::string unixPath = (dir.path() / "socket").string();
    const int unixFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, unixPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(unixFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(unixFd, 4), 0);

    const std::string tcpScript = "exec 3<>/dev/tcp/127.0.0.1/" + std::to_string(tcp.port()) + " && echo connected";
    const std::string unixScript =
        "use Socket; socket(S, PF_UNIX, SOCK_STREAM, 0) or die qq(socket: $!\\n);"
        " connect(S, pack_sockaddr_un(q(" +
        unixPath +
        "))) or die qq(connect: $!\\n);"
        " print qq(connected\\n);";
    const SandboxRun viaTcp = Bash(tcpScript);
    ASSERT_TRUE(viaTcp.started) << viaTcp.error;
    EXPECT_NE(viaTcp.exitCode, 0);
    EXPECT_EQ(viaTcp.out, "");
    EXPECT_FALSE(tcp.HasPendingConnection(std::chrono::milliseconds(200)));
    const SandboxRun viaUnix = Sandboxed("/usr/bin/perl", {"-e", unixScript});
    ASSERT_TRUE(viaUnix.started) << viaUnix.error;
    EXPECT_NE(viaUnix.exitCode, 0) << viaUnix.err;
    EXPECT_EQ(viaUnix.out, "");
    pollfd p{unixFd, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 200), 0) << "a Unix connection got out";

    // The same scripts outside the sandbox do connect: the refusals above are the sandbox's.
    const Isolation none;
    EXPECT_EQ(RunSandboxed("/bin/bash", {"-c", tcpScript}, {}, {}, none).out, "connected\n");
    EXPECT_EQ(RunSandboxed("/usr/bin/perl", {"-e", unixScript}, {}, {}, none).out, "connected\n");
    close(unixFd);
}

// The input on stdin (also as /dev/stdin), an empty working folder of its own, no environment,
// no descriptor but 0, 1 and 2, no file written, no process started.
TEST(Sandbox, TheChildSeesOnlyItsInput) {
    rankingtest::TempDir dir;
    const auto outside = dir.path() / "written";
    const SandboxRun run = Bash(
        "read -r line < /dev/stdin; echo \"input:$line\"; echo \"cwd:$PWD\"; "
        "for f in * .[!.]*; do [ -e \"$f\" ] && echo \"file:$f\"; done; "
        "for fd in /proc/self/fd/*; do echo \"fd:${fd##*/}\"; done; "
        "echo \"env:${HOME-}${USER-}${PGPASSWORD-}\"; "
        "(true) && echo forked || echo fork-refused; "
        "echo data > " +
            outside.string() + "; echo written",
        "a record line\nmore\n");
    ASSERT_TRUE(run.started) << run.error;
    EXPECT_NE(run.out.find("input:a record line\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("cwd:/tmp/helixmere-verify-"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("file:"), std::string::npos) << run.out;
    // 0-2, and the one the loop's glob opens to list the folder.
    std::string fds;
    for (size_t at = run.out.find("fd:"); at != std::string::npos; at = run.out.find("fd:", at + 1)) {
        fds += run.out.substr(at + 3, run.out.find('\n', at) - at - 3) + " ";
    }
    EXPECT_EQ(fds, "0 1 2 3 ") << run.out;
    EXPECT_NE(run.out.find("env:\n"), std::string::npos) << run.out;
    // Writing a byte to a file ends the child (SIGXFSZ).
    EXPECT_EQ(run.out.find("written"), std::string::npos) << run.out;
    EXPECT_TRUE(!std::filesystem::exists(outside) || std::filesystem::file_size(outside) == 0);
    // (The process limit does not bind root.)
    if (geteuid() != 0) {
        EXPECT_NE(run.out.find("fork-refused"), std::string::npos) << run.out;
    }
    // The folder is gone afterwards.
    const std::string cwd =
        run.out.substr(run.out.find("cwd:") + 4, run.out.find('\n', run.out.find("cwd:")) - run.out.find("cwd:") - 4);
    EXPECT_FALSE(std::filesystem::exists(cwd)) << cwd;
}

TEST(Sandbox, CpuMemoryAndTimeAreLimited) {
    SandboxLimits limits;
    limits.cpuSeconds = 1;
    const SandboxRun spin = Bash("while :; do :; done", {}, limits);
    EXPECT_EQ(spin.signal, SIGXCPU);
    limits.wall = std::chrono::seconds(1);
    const SandboxRun sleeper = Sandboxed("/bin/sleep", {"30"}, {}, limits);
    EXPECT_TRUE(sleeper.timedOut);
    EXPECT_EQ(sleeper.signal, SIGKILL);
    limits = {};
    limits.memoryBytes = 64 << 20;
    const SandboxRun hungry =
        Sandboxed("/usr/bin/perl", {"-e", "my $x = 'x' x (256 << 20); print qq(got\\n);"}, {}, limits);
    EXPECT_EQ(hungry.out, "");
    EXPECT_NE(hungry.exitCode, 0);
}

TEST(Sandbox, AProgramThatCannotStartIsReported) {
    const SandboxRun run = Sandboxed("/nonexistent/simulator", {});
    EXPECT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 127);
}

}  // namespace
