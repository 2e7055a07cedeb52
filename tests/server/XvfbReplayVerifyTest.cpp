// The whole system: a real helixmere-ranking verifying with the real helixmere-sim, and the real
// game under X, played until it dies with a score, the score sent from its dialog and the run
// sent along; the entry is then verified on the page and in the feed. Forged copies of the
// game's record (score, keys, frames) are found out, and bad uploads refused. On each kind of
// store. Names start with Gl: the game draws with OpenGL, whose drivers leak in ways leak
// checking cannot excuse.

#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <regex>

#include "support/GameProcess.h"
#include "support/SimRun.h"
#include "tests/ranking/TestSupport.h"
#include "tests/server/JsonReader.h"
#include "tests/server/ReplayFixture.h"
#include "tests/server/StoreKinds.h"
#include "server/RankingPage.h"
#include "server/ReplayRecord.h"

namespace {

using namespace std::chrono_literals;
using rankingtest::HttpReply;
using rankingtest::JsonValue;

const char* const kSimulator = HELIXMERE_BINARY_DIR "/tools/sim/helixmere-sim";
const char* const kGameData = HELIXMERE_BINARY_DIR "/data";

// Places in the game's window: the menu's "Score" and its first item, "Send Score".
constexpr int kScoreMenuX = 105, kFirstItemY = 32;

class GlXvfbReplayVerify : public rankingtest::EveryStoreKind {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        // A sanitizer build's simulator reserves terabytes of shadow memory, which the verifier's
        // address-space limit refuses by design; the normal build runs this test.
        GTEST_SKIP() << "the verifier's memory limit cannot hold a sanitizer build's simulator";
#endif
        EveryStoreKind::SetUp();
        if (IsSkipped()) return;
        display_ = testsupport::SharedXvfbDisplay();
        if (display_.empty()) GTEST_SKIP() << "HELIXMERE_XVFB_DISPLAY is not set (test.sh starts Xvfb and sets it)";
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        const int rules =
            rankingtest::Wait(rankingtest::Spawn(kSimulator, {"--rules-version"}, {}, null, dir_.path() / "sim.err"));
        close(null);
        if (rules != 0) GTEST_SKIP() << "this tree's helixmere-sim has no --rules-version";
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        server_ = rankingtest::Spawn(HELIXMERE_RANKING_SERVER_PROGRAM,
                                     {"--listen", "127.0.0.1:0", "--db", Location(), "--post-interval", "0",
                                      "--simulator", kSimulator, "--data", kGameData},
                                     {}, fds[1], dir_.path() / "server.err");
        close(fds[1]);
        std::string lines;
        char c;
        pollfd p{fds[0], POLLIN, 0};
        while (std::count(lines.begin(), lines.end(), '\n') < 2 && poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1) {
            lines += c;
        }
        close(fds[0]);
        std::smatch match;
        ASSERT_TRUE(std::regex_search(lines, match, std::regex("serving http://127\\.0\\.0\\.1:([0-9]+) ")))
            << lines << std::ifstream(dir_.path() / "server.err").rdbuf();
        port_ = std::stoi(match[1].str());
        ASSERT_NE(lines.find("verifying records of rules version "), std::string::npos) << lines;
    }
    void TearDown() override {
        game_.reset();
        if (server_ > 0) {
            kill(server_, SIGTERM);
            EXPECT_EQ(rankingtest::Wait(server_), 0);
        }
    }

    // The feed's entry named `name` (an empty object while there is none).
    JsonValue Entry(const std::string& name) const {
        const auto feed = rankingtest::JsonReader::Parse(rankingtest::Get(port_, rankingserver::kFeedPath).body);
        if (feed) {
            for (const JsonValue& entry : (*feed)["entries"].items) {
                if (entry["name"].text == name) return entry;
            }
        }
        return {};
    }
    // Waits (up to `limit`) until the entry named `name` is there and `done` holds for it.
    JsonValue WaitForEntry(const std::string& name, std::chrono::seconds limit,
                           const std::function<bool(const JsonValue&)>& done) const {
        JsonValue entry;
        for (auto until = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < until;
             std::this_thread::sleep_for(100ms)) {
            entry = Entry(name);
            if (entry.kind == JsonValue::Object && done(entry)) break;
        }
        return entry;
    }
    std::string Outcome(int32_t score, const std::string& name, const std::string& record) const {
        const int64_t id = rankingtest::PostScore(port_, score, name);
        const HttpReply upload = rankingtest::UploadRecord(port_, id, record);
        if (upload.status != 202) return "upload answered " + std::to_string(upload.status);
        return WaitForEntry(name, 60s, [](const JsonValue& e) { return e["replay"].text != "queued"; })["replay"].text;
    }

    rankingtest::TempDir dir_;
    std::string display_;
    pid_t server_ = -1;
    int port_ = 0;
    std::unique_ptr<testsupport::GameProcess> game_;
};

INSTANTIATE_TEST_SUITE_P(Kinds, GlXvfbReplayVerify, ::testing::ValuesIn(rankingtest::kStoreKinds),
                         rankingtest::StoreKindName);

TEST_P(GlXvfbReplayVerify, AGameSentFromTheDialogIsVerifiedAndForgeriesAreNot) {
    // The game, firing until it is hit to its end, then left to die on the title screen.
    game_ = std::make_unique<testsupport::GameProcess>(display_);
    testsupport::GameProcess::Launch launch;
    launch.arguments = {"--trace", (dir_.path() / "game.jsonl").string()};
    launch.environment = {{"XDG_CONFIG_HOME", (dir_.path() / "config").string()},
                          {"XDG_DATA_HOME", (dir_.path() / "data").string()},
                          {"HELIXMERE_RANKING_HOST", "localhost:" + std::to_string(port_)}};
    game_->Start(launch);
    const std::string window = game_->WaitForWindow(15s, false);
    ASSERT_FALSE(window.empty()) << "the game window did not appear" << game_->Messages();
    std::this_thread::sleep_for(500ms);
    testsupport::HoldKey(display_, "space", 300ms, window);
    testsupport::Xdotool(display_, "keydown --window " + window + " Shift_L");
    std::this_thread::sleep_for(10s);
    testsupport::Xdotool(display_, "keyup --window " + window + " Shift_L");
    // The game is over when the player is gone and the trace (of the game's frames) has stopped.
    bool over = false;
    size_t traced = 0;
    int still = 0;
    for (auto until = std::chrono::steady_clock::now() + 150s; !over && std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(500ms);
        const std::string trace = testsupport::Slurp(dir_.path() / "game.jsonl");
        still = trace.size() == traced ? still + 1 : 0;
        traced = trace.size();
        const size_t last = trace.rfind('{');
        over = still >= 6 && last != std::string::npos && trace.find("\"alive\":0", last) != std::string::npos;
    }
    ASSERT_TRUE(over) << "the game did not end";

    // "Send Score" from the menu, a name typed into its field, Escape sends; Enter closes
    // "Send OK!". Tried again should the keys have missed the field.
    const std::string name = "xvfbpilot";
    JsonValue sent;
    for (int attempt = 0; attempt < 3 && sent.kind != JsonValue::Object; ++attempt) {
        testsupport::ClickWindow(display_, window, kScoreMenuX, 10);
        testsupport::ClickWindow(display_, window, kScoreMenuX + 15, kFirstItemY);
        std::this_thread::sleep_for(500ms);
        testsupport::HoldKey(display_, "Tab", 80ms, window);
        for (char letter : name) testsupport::HoldKey(display_, std::string(1, letter), 80ms, window);
        testsupport::HoldKey(display_, "Escape", 80ms, window);
        sent = WaitForEntry(name, 10s, [](const JsonValue&) { return true; });
        testsupport::HoldKey(display_, "Return", 80ms, window);
        std::this_thread::sleep_for(300ms);
    }
    ASSERT_EQ(sent.kind, JsonValue::Object) << "the score did not arrive";
    EXPECT_GT(sent["score"].number, 0);

    // The run went along and replays to the score.
    const JsonValue verified = WaitForEntry(
        name, 60s, [](const JsonValue& e) { return e["replay"].text != "" && e["replay"].text != "queued"; });
    EXPECT_EQ(verified["replay"].text, "verified") << std::ifstream(dir_.path() / "server.err").rdbuf();
    EXPECT_TRUE(verified["verified"].boolean);
    const std::string page = rankingtest::Get(port_, rankingserver::kRankingPath).body;
    const size_t row = page.find("<td>" + name + "</td>");
    ASSERT_NE(row, std::string::npos) << page;
    EXPECT_LT(page.find("verified</span>", row), page.find("</tr>", row)) << page;
    const std::string record = rankingtest::Get(port_, verified["record"].text).body;
    ASSERT_NE(record.find("\nrules:"), std::string::npos) << record;

    // Forgeries of that record, each sent for an entry of its own.
    const auto score = static_cast<int32_t>(verified["score"].number);
    // The span of held fire taken out.
    std::string keysEdited = record;
    const size_t shift = keysEdited.find("shift");
    ASSERT_NE(shift, std::string::npos) << record;
    const size_t lineStart = keysEdited.rfind('\n', shift) + 1;
    keysEdited.erase(lineStart, keysEdited.find('\n', shift) + 1 - lineStart);
    std::smatch frames;
    ASSERT_TRUE(std::regex_search(record, frames, std::regex("frames:([0-9]+)")));
    const std::string framesCut =
        std::regex_replace(record, std::regex("frames:[0-9]+"), "frames:" + std::to_string(std::stoll(frames[1]) - 60));
    EXPECT_EQ(Outcome(score + 10, "score-edited", record), "mismatch");
    EXPECT_EQ(Outcome(score, "keys-edited", keysEdited), "mismatch");
    EXPECT_EQ(Outcome(score, "frames-cut", framesCut), "mismatch");

    const int64_t another = rankingtest::PostScore(port_, score, "too-large");
    EXPECT_EQ(rankingtest::UploadRecord(port_, another, std::string(rankingserver::kMaxRecordBytes + 1, '1')).status,
              413);
    EXPECT_EQ(rankingtest::UploadRecord(port_, another + 100000, record).status, 404);
}

}  // namespace
