// Load to title: the whole helixmere-sim process with --frames 0 (start, load every file, show
// the title, stop), timed from spawn to exit, in milliseconds. Compare the median.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>

// Runs the simulator as a child process once per iteration and reports the measured wall time to
// the benchmark library; a failed launch or bad exit ends the run with an error instead of a time.
extern char** environ;

namespace {

std::string SimPath() {
    if (const char* path = std::getenv("HELIXMERE_SIM")) return path;
    return HELIXMERE_SIM_PATH;
}

void LoadToTitle(benchmark::State& state) {
    const std::string sim = SimPath();
    const std::string data = std::string(HELIXMERE_SOURCE_DIR) + "/data";
    // These pointers borrow from sim and data, so both strings must outlive the loop.
    char* argv[] = {const_cast<char*>(sim.c_str()), const_cast<char*>("--data"), const_cast<char*>(data.c_str()),
                    const_cast<char*>("--frames"),  const_cast<char*>("0"),      nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only the child's standard output is discarded; its error messages still show.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, sim.c_str(), &actions, nullptr, argv, environ) != 0) {
            state.SkipWithError(("cannot start " + sim).c_str());
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        const auto end = std::chrono::steady_clock::now();
        // A child killed by a signal has no exit status, so WIFEXITED is tested first.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the simulator failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    posix_spawn_file_actions_destroy(&actions);
}

}  // namespace

// Each repetition reports the mean of its 10 launches, so the median is taken over five means,
// from 50 launches.
BENCHMARK(LoadToTitle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5);
