// The score dialog in a real X window (the Xvfb server that test.sh starts), driven as a player
// drives it: "Send Score" chosen in the menu with the mouse, Tab to the name field, a name typed,
// keys pressed and buttons clicked with xdotool; the score goes to a running helixmere-ranking. Names start with
// Gl: OpenGL drivers leak in ways leak checking cannot excuse.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "DialogShell.h"
#include "ranking/RankingClient.h"
#include "support/GameProcess.h"

extern "C" char** environ;

namespace {

using namespace std::chrono_literals;
using rankingui::RankingDialog;

const char* const kServerProgram = HELIXMERE_BINARY_DIR "/server/helixmere-ranking";

// helixmere-ranking on a free loopback port with a database in a fresh folder.
class ServerProcess {
public:
    ServerProcess() {
        if (!dir_.Made()) return;
        int out[2];
        if (pipe(out) != 0) return;
        const std::string db = (dir_.Path() / "ranking.sqlite3").string();
        std::vector<std::string> args{kServerProgram, "--listen", "127.0.0.1:0", "--db", db};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (posix_spawn(&pid_, kServerProgram, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        // "helixmere-ranking: serving http://127.0.0.1:PORT (...), database FILE"
        std::string line;
        char c = 0;
        pollfd p{out[0], POLLIN, 0};
        while (pid_ > 0 && line.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0 && read(out[0], &c, 1) == 1)
            line += c;
        close(out[0]);
        const std::string mark = "http://127.0.0.1:";
        const size_t at = line.find(mark);
        if (at != std::string::npos) port_ = std::atoi(line.c_str() + at + mark.size());
    }
    ~ServerProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    int port() const { return port_; }

    // The ranking page's HTML, or empty when it cannot be fetched.
    std::string RankingPage() const {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(static_cast<uint16_t>(port_));
        inet_pton(AF_INET, "127.0.0.1", &sa.sin_addr);
        std::string reply;
        if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
            const std::string request = "GET " + std::string(kRankingPagePath) + " HTTP/1.0\r\n\r\n";
            if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
                char chunk[4096];
                pollfd p{fd, POLLIN, 0};
                while (poll(&p, 1, 5000) > 0) {
                    const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
                    if (n <= 0) break;
                    reply.append(chunk, static_cast<size_t>(n));
                }
            }
        }
        if (fd >= 0) close(fd);
        return reply;
    }

private:
    testsupport::TempDir dir_{"helixmere-rankui"};
    pid_t pid_ = -1;
    int port_ = 0;
};

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Plays the player's part from a thread of its own while the shell runs its message loop.
class Player {
public:
    Player(std::string display, std::atomic<int>& onTop) : display_(std::move(display)), onTop_(onTop) {}

    std::string Xdotool(const std::string& args) const { return testsupport::Xdotool(display_, args); }

    // Finds this process's window and moves it to the top right of the 1024 x 768 screen: the
    // places clicked here then lie outside the centre, where the windows of other tests sharing
    // the display appear, and theirs outside this window.
    bool FindWindow() {
        for (int i = 0; i < 200 && window_.empty(); ++i) {
            const std::string id =
                Xdotool("search --all --pid " + std::to_string(getpid()) + " --name '^Helixmere ranking dialogs$'");
            if (!id.empty())
                window_ = id.substr(0, id.find('\n'));
            else
                std::this_thread::sleep_for(50ms);
        }
        if (window_.empty()) return false;
        Xdotool("windowmove --sync " + window_ + " 544 0");
        std::this_thread::sleep_for(200ms);
        return true;
    }

    void Click(int x, int y) const { testsupport::ClickWindow(display_, window_, x, y); }

    // A key held long enough for a frame to see it go down, then let go; sent to the window
    // itself, so that it arrives wherever the keyboard focus of the shared display is.
    void Press(const std::string& key) const {
        testsupport::HoldKey(display_, key, 80ms, window_);
        std::this_thread::sleep_for(80ms);
    }
    void Type(const std::string& letters) const {
        for (char c : letters) Press(std::string(1, c));
    }

    // Waits until `dialog` or `other` (-1: none, the game's frames run) is on top; true when
    // it is `dialog`.
    bool WaitFor(int dialog, int other, std::chrono::milliseconds limit = 5000ms) const {
        for (auto until = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < until;) {
            const int now = onTop_.load();
            if (now == dialog || now == other) return now == dialog;
            std::this_thread::sleep_for(20ms);
        }
        return onTop_.load() == dialog;
    }
    bool WaitFor(int dialog, std::chrono::milliseconds limit = 5000ms) const { return WaitFor(dialog, dialog, limit); }

    // Picks a menu item: the bar entry, then the item below it. The first frames may still be
    // building the overlay's glyphs: tried a few times.
    bool Choose(int entryX, int itemY, RankingDialog opens) const {
        for (int attempt = 0; attempt < 5; ++attempt) {
            Click(entryX, 10);
            Click(entryX + 15, itemY);
            if (WaitFor(static_cast<int>(opens), 3000ms)) return true;
            Click(240, 200);  // closes a menu left open
        }
        return false;
    }

private:
    std::string display_;
    std::atomic<int>& onTop_;
    std::string window_;
};

constexpr int kNone = -1;
// Places in the window: the menu's "Score" and "Help", their first items.
constexpr int kScoreMenuX = 105, kHelpMenuX = 180, kFirstItemY = 32;
// The middle of the score dialog's "CANSEL" and of the version box's "OK" (the box is centred
// on the client area).
constexpr int kCancelX = 381, kCancelY = 358;
constexpr int kVersionOkX = 239, kVersionOkY = 236;

TEST(GlXvfbRankingTest, SendScoreFromTheMenuTypedNameAndEscapeSendsEnterCancels) {
    const std::string display = testsupport::SharedXvfbDisplay();
    if (display.empty()) GTEST_SKIP() << "HELIXMERE_XVFB_DISPLAY is not set (test.sh starts Xvfb and sets it)";
    ASSERT_EQ(access(kServerProgram, X_OK), 0) << kServerProgram << " is not built";
    ServerProcess server;
    ASSERT_GT(server.port(), 0) << "helixmere-ranking did not start";

    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    std::atomic<int> onTop{kNone};
    Player player(display, onTop);
    // With no window manager the window only learns of the pointer when it enters: park it
    // outside the window's place first.
    player.Xdotool("mousemove 0 0");

    RankingServices services;
    RankingEndpoint endpoint;
    endpoint.rankingHost = "localhost";
    endpoint.port = static_cast<uint16_t>(server.port());
    services.submit = [endpoint](const SendRecord& record) { return SubmitScore(record, endpoint); };
    rankingui::DialogShell shell(services);
    ASSERT_EQ(shell.Create(), gfx::kOk);
    shell.bestScore = 4321;

    std::atomic<bool> finished{false};
    std::vector<RankingDialog> seen;
    shell.ui->SetFrameObserver([&](RankingDialog dialog) {
        if (onTop.load() != static_cast<int>(dialog)) seen.push_back(dialog);
        onTop = static_cast<int>(dialog);
    });
    bool closePosted = false;
    shell.SetFrameObserver([&] {
        onTop = kNone;
        if (finished && !closePosted) {
            closePosted = true;
            shell.Windows().PostMessage(shell.GetWindow(), wnd::WM_CLOSE, 0, 0);
        }
    });

    std::string pageAfterCancel, pageAfterSend;
    std::thread playing([&] {
        auto play = [&]() -> bool {
            if (!player.FindWindow()) return ADD_FAILURE() << "the window did not appear", false;
            // A name typed, then Enter: CANSEL, nothing sent.
            if (!player.Choose(kScoreMenuX, kFirstItemY, RankingDialog::ScoreDialog))
                return ADD_FAILURE() << "Send Score did not open the dialog", false;
            // Tab goes from the dialog to the name field. (The keyboard, not the mouse: another
            // test's pointer on the shared display could turn a click into a drag.)
            player.Press("Tab");
            player.Type("nosend");
            player.Press("Return");
            if (!player.WaitFor(kNone)) return ADD_FAILURE() << "Enter did not close the dialog", false;
            // CANSEL clicked with the mouse closes it too.
            if (!player.Choose(kScoreMenuX, kFirstItemY, RankingDialog::ScoreDialog))
                return ADD_FAILURE() << "Send Score did not open the dialog again", false;
            for (int attempt = 0; attempt < 3 && !player.WaitFor(kNone, 1000ms); ++attempt)
                player.Click(kCancelX, kCancelY);
            if (!player.WaitFor(kNone)) return ADD_FAILURE() << "CANSEL did not close the dialog", false;
            pageAfterCancel = server.RankingPage();
            // Typed again, then Escape: SEND, and "Send OK!" closed with Enter. Should the keys
            // have missed the field, the refusal brings the dialog back for another try.
            if (!player.Choose(kScoreMenuX, kFirstItemY, RankingDialog::ScoreDialog))
                return ADD_FAILURE() << "Send Score did not open the dialog again", false;
            for (int attempt = 0; attempt < 3; ++attempt) {
                player.Press("Tab");
                player.Type("pilot7");
                player.Press("Escape");
                if (!player.WaitFor(static_cast<int>(RankingDialog::Message)))
                    return ADD_FAILURE() << "Escape did not send", false;
                pageAfterSend = server.RankingPage();
                player.Press("Return");
                if (player.WaitFor(kNone, static_cast<int>(RankingDialog::ScoreDialog))) break;
            }
            if (!player.WaitFor(kNone)) return ADD_FAILURE() << "the name did not reach the dialog", false;
            // The version box, closed with a click on its "OK".
            if (!player.Choose(kHelpMenuX, kFirstItemY, RankingDialog::VersionBox))
                return ADD_FAILURE() << "Version did not open the version box", false;
            for (int attempt = 0; attempt < 3 && !player.WaitFor(kNone, 1000ms); ++attempt)
                player.Click(kVersionOkX, kVersionOkY);
            if (!player.WaitFor(kNone)) return ADD_FAILURE() << "OK did not close the version box", false;
            return true;
        };
        if (!play()) {
            // Enter closes every one of these dialogs.
            for (int i = 0; i < 6 && onTop.load() != kNone; ++i) player.Press("Return");
        }
        finished = true;
    });
    const int exitCode = shell.Run();
    playing.join();

    EXPECT_EQ(exitCode, 0);
    // Enter; CANSEL; SEND (after a refused try or two should keys have gone astray); the
    // version box.
    using enum RankingDialog;
    ASSERT_GE(seen.size(), 5u);
    EXPECT_EQ(seen[0], ScoreDialog);
    EXPECT_EQ(seen[1], ScoreDialog);
    for (size_t i = 2; i + 1 < seen.size(); ++i) EXPECT_EQ(seen[i], i % 2 == 0 ? ScoreDialog : Message) << i;
    EXPECT_EQ(seen.back(), VersionBox);
    EXPECT_LE(seen.size(), 9u);
    EXPECT_NE(pageAfterCancel.find("200 OK"), std::string::npos) << pageAfterCancel;
    EXPECT_EQ(Count(pageAfterCancel, "class=\"score\""), 0u) << pageAfterCancel;
    EXPECT_EQ(Count(pageAfterSend, "class=\"score\""), 1u) << pageAfterSend;
    EXPECT_NE(pageAfterSend.find("<td>pilot7</td><td class=\"score\">4321</td>"), std::string::npos) << pageAfterSend;
    EXPECT_EQ(shell.state.lastSentScore, 4321);
    EXPECT_EQ(shell.state.entryName, "pilot7");
}

}  // namespace
