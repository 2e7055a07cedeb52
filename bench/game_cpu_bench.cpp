// What the real game costs the machine, as a share of one core: the helixmere program is started
// on an X display (an Xvfb server), left at its title with the pointer resting in the window,
// then space starts a game, played with fire held; the processor time of the process (all its
// threads) over each stretch is divided by the wall time. The display should have no other
// window that takes the keyboard.
//
//   HELIXMERE_BENCH_DISPLAY  the X display to use (default: DISPLAY)
//   HELIXMERE_BENCH_GAME     the program (default: helixmere beside this program's folder)
//   HELIXMERE_BENCH_SECONDS  how long each stretch lasts (default 75: 3,000 frames at 40 fps)
//
// Run from the repository root (the game reads data/ under the working directory). The game
// configures Mesa itself (LP_NUM_THREADS) unless the environment sets it.
//
// Prints: title_cpu_percent, playing_cpu_percent.

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::string Env(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

// utime + stime of a process in seconds; negative when it is gone.
double CpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    // After the name: state is field 3, utime 14 and stime 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stod(field);
        if (i == 15) stime = std::stod(field);
    }
    return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The share of a core `pid` uses over `seconds`.
double CpuPercent(pid_t pid, double seconds) {
    const double before = CpuSeconds(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double after = CpuSeconds(pid);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (before < 0 || after < 0) return -1;
    return 100.0 * (after - before) / wall;
}

void Xdotool(const std::string& display, const std::string& args) {
    const std::string command = "DISPLAY=" + display + " xdotool " + args + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "game_cpu_bench: xdotool %s failed\n", args.c_str());
}

void BM_GameCpu(benchmark::State& state) {
    const std::string display = Env("HELIXMERE_BENCH_DISPLAY", Env("DISPLAY", ""));
    if (display.empty()) {
        state.SkipWithError("no X display: set HELIXMERE_BENCH_DISPLAY (e.g. an Xvfb server's :NN)");
        return;
    }
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    const std::string game = Env("HELIXMERE_BENCH_GAME", (self.parent_path().parent_path() / "helixmere").string());
    if (!fs::exists(game, ec) || !fs::exists("data/mm.x", ec)) {
        state.SkipWithError(("run from the repository root with the game at " + game).c_str());
        return;
    }
    const double seconds = std::stod(Env("HELIXMERE_BENCH_SECONDS", "75"));
    const fs::path log = fs::temp_directory_path() / ("helixmere-bench-boxes-" + std::to_string(getpid()) + ".log");

    double title = 0, playing = 0;
    for (auto _ : state) {
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("DISPLAY", display.c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("HELIXMERE_MESSAGE_LOG", log.c_str(), 1);  // a message box never waits
            execl(game.c_str(), game.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        std::this_thread::sleep_for(std::chrono::seconds(3));  // start-up and the first pictures
        // The pointer rests inside the window, so that the keyboard goes there.
        const std::string window = "$(xdotool search --pid " + std::to_string(pid) + " --name '^Helixmere$' | head -1)";
        Xdotool(display, "mousemove --window " + window + " 240 300");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        title = CpuPercent(pid, seconds);
        Xdotool(display, "keydown space");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Xdotool(display, "keyup space");
        Xdotool(display, "keydown shift");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        playing = CpuPercent(pid, seconds);
        Xdotool(display, "keyup shift");
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        if (title < 0 || playing < 0) {
            state.SkipWithError("the game ended before the measurement did");
            return;
        }
    }
    fs::remove(log, ec);
    state.counters["title_cpu_percent"] = title;
    state.counters["playing_cpu_percent"] = playing;
}
BENCHMARK(BM_GameCpu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
