/*
 * Starts a program in a child process that gives up its rights step by step before it executes,
 * and collects its output and way of ending. RunSandboxed prepares arguments, folder, input and
 * pipes before the fork, as the child then makes system calls only. The parent drains both pipes
 * until they end or the wall deadline passes, then reaps the child and removes the folder.
 * ProbeIsolation tries the same two isolation parts in throwaway children, to learn which can be
 * asked for.
 */
#include "server/Sandbox.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace rankingserver {
namespace {

#if defined(__x86_64__)
constexpr uint32_t kArch = AUDIT_ARCH_X86_64;
constexpr bool kHasFilter = true;
#elif defined(__aarch64__)
constexpr uint32_t kArch = AUDIT_ARCH_AARCH64;
constexpr bool kHasFilter = true;
#else
// No filter is built for other architectures, so InstallSocketFilter fails and the probe reports
// no seccomp.
constexpr uint32_t kArch = 0;
constexpr bool kHasFilter = false;
#endif

// The child's exit status when it could not take a part of the sandbox.
constexpr int kSandboxFailed = 125;

// socket() and io_uring (which can make sockets too) fail with EACCES; a call of another
// architecture's numbering (x32, or a 32-bit entry) ends the process.
int InstallSocketFilter() {
    if (!kHasFilter) return -1;
    // The last two numbers of a jump say how many instructions to skip when the test holds and
    // when it does not: a match on SYS_socket skips 2, past the next test and the allow, to the
    // EACCES return. The architecture is tested first because call numbers differ between
    // architectures.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 0x40000000, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_socket, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_io_uring_setup, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EACCES),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    // An unprivileged process may install a filter only after giving up new privileges.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -1;
    return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program);
}

// Exits instead of returning an error, so the program never runs with a limit missing.
void Limit(int resource, rlim_t value, rlim_t hard) {
    const rlimit limit{value, hard};
    if (setrlimit(resource, &limit) != 0) _exit(kSandboxFailed);
}

// In the child, between fork and exec: system calls only.
[[noreturn]] void EnterAndExec(const Isolation& isolation, const SandboxLimits& limits, const char* folder, int input,
                               int out, int err, char* const* argv) {
    // A process group of its own lets the parent kill it by the negative pid.
    setpgid(0, 0);
    if (dup2(input, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(kSandboxFailed);
    // Has to follow the dup2 calls, since it closes the originals too.
    if (close_range(3, UINT_MAX, 0) != 0) _exit(kSandboxFailed);
    if (chdir(folder) != 0) _exit(kSandboxFailed);
    if (isolation.namespaces && unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) _exit(kSandboxFailed);
    Limit(RLIMIT_CPU, limits.cpuSeconds, limits.cpuSeconds + 1);  // SIGXCPU first
    Limit(RLIMIT_AS, limits.memoryBytes, limits.memoryBytes);
    Limit(RLIMIT_NOFILE, limits.files, limits.files);
    // This bounds regular files; writing to the pipes still works.
    Limit(RLIMIT_FSIZE, 0, 0);
    Limit(RLIMIT_CORE, 0, 0);
    Limit(RLIMIT_NPROC, 0, 0);
    if (isolation.seccomp && InstallSocketFilter() != 0) _exit(kSandboxFailed);
    char* const environment[] = {nullptr};
    execve(argv[0], argv, environment);
    // Reached only when execve fails; the parent then sees a started run with exit code 127.
    _exit(127);
}

// Reads both pipes to their end, each up to `most` bytes, until `deadline`; false when it
// passed first.
bool Drain(int out, int err, size_t most, std::chrono::steady_clock::time_point deadline, std::string& outText,
           std::string& errText) {
    // Both pipes are polled together: reading one to its end first could leave the child stuck on
    // the other, full one.
    pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    std::string* texts[2] = {&outText, &errText};
    char chunk[4096];
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        // Rounded up, so 0.4 ms left waits 1 ms instead of counting as passed.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
            if (n > 0) {
                // Past the cap the bytes are still read but dropped, so the child does not block
                // on a full pipe. With a cap of 65536 and 65000 bytes held, a chunk of 4096 adds
                // 536.
                texts[i]->append(chunk, std::min(static_cast<size_t>(n), most - std::min(most, texts[i]->size())));
            } else if (n == 0 || errno != EINTR) {
                // poll skips a negative descriptor; the caller still closes the real one.
                fds[i].fd = -1;
            }
        }
    }
    return true;
}

// A sealed in-memory file holding `input`, at its start; -1 on failure.
int InputFile(std::string_view input) {
    const int fd = memfd_create("record", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return -1;
    size_t written = 0;
    while (written < input.size()) {
        const ssize_t n = write(fd, input.data() + written, input.size() - written);
        if (n <= 0) {
            close(fd);
            return -1;
        }
        written += static_cast<size_t>(n);
    }
    fcntl(fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL);
    // The child inherits the file offset, which the writes left at the end.
    lseek(fd, 0, SEEK_SET);
    return fd;
}

}  // namespace

std::string Isolation::Describe() const {
    if (namespaces && seccomp) return "network namespace and socket filter";
    if (namespaces) return "network namespace only (no socket filter: Unix sockets on the file system stay reachable)";
    if (seccomp) return "socket filter only (no network namespace)";
    return "NONE";
}

Isolation ProbeIsolation() {
    Isolation found;
    for (int part = 0; part < 2; ++part) {
        // Each part is tried in a child because a filter cannot be taken off again and would stay
        // on the caller.
        const pid_t pid = fork();
        if (pid == 0) {
            const int rc = part == 0 ? unshare(CLONE_NEWUSER | CLONE_NEWNET) : InstallSocketFilter();
            if (rc != 0) _exit(1);
            // The filter must be what refuses a socket here.
            _exit(part == 0 || (syscall(SYS_socket, AF_UNIX, SOCK_STREAM, 0) < 0 && errno == EACCES) ? 0 : 1);
        }
        int status = 0;
        const bool ok = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        (part == 0 ? found.namespaces : found.seccomp) = ok;
    }
    return found;
}

SandboxRun RunSandboxed(const std::string& program, const std::vector<std::string>& args, std::string_view input,
                        const SandboxLimits& limits, const Isolation& isolation) {
    SandboxRun run;
    std::vector<std::string> text{program};
    text.insert(text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of text, which must not change or go away before the
    // fork.
    for (std::string& t : text) argv.push_back(t.data());
    argv.push_back(nullptr);

    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") + "/helixmere-verify-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) {
        run.error = "cannot make a working folder: " + std::string(std::strerror(errno));
        return run;
    }
    chmod(folder.c_str(), 0500);  // empty, and nothing can be made in it
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    const int in = InputFile(input);
    pid_t pid = -1;
    // If one step fails, the rest are skipped and pid stays -1, which leads to the error below.
    if (in >= 0 && pipe2(out, O_CLOEXEC) == 0 && pipe2(err, O_CLOEXEC) == 0) {
        pid = fork();
        if (pid == 0) EnterAndExec(isolation, limits, folder.c_str(), in, out[1], err[1], argv.data());
    }
    if (pid < 0) run.error = "cannot start " + program + ": " + std::strerror(errno);
    // The parent has to drop its write ends before draining, or the pipes would never report their
    // end.
    for (int fd : {in, out[1], err[1]}) {
        if (fd >= 0) close(fd);
    }
    if (pid > 0) {
        run.started = true;
        const auto deadline = std::chrono::steady_clock::now() + limits.wall;
        run.timedOut = !Drain(out[0], err[0], limits.outputBytes, deadline, run.out, run.err);
        if (run.timedOut) kill(-pid, SIGKILL);
        int status = 0;
        // The child is reaped after a kill too, so no zombie stays behind; a wait broken by a
        // signal is taken up again.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    }
    for (int fd : {out[0], err[0]}) {
        if (fd >= 0) close(fd);
    }
    chmod(folder.c_str(), 0700);
    std::error_code ec;
    // A folder that cannot be removed stays behind, and the result is still returned.
    std::filesystem::remove_all(folder, ec);
    return run;
}

}  // namespace rankingserver
