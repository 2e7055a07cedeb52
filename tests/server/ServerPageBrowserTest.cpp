/*
 * Loads the ranking page in headless Chromium to check what a real browser makes of stored
 * entries. Both tests first submit records through the game's client, then open the page from the
 * server in this process. One dumps the finished DOM to a file and searches it for markup or
 * traces of scripts; the other drives the browser over a pipe, measures the layout at two widths
 * and looks through the events it reported for errors.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/server/BrowserPipe.h"
#include "tests/server/ServerFixture.h"
#include "server/RankingPage.h"

namespace {

// The ranking page as headless Chromium has built it, after any script on it would have run.
std::string RenderedDom(const std::string& url, const rankingtest::TempDir& dir) {
    // The browser's standard output goes to this file, which is read back only once the process
    // has ended, so the dump is complete.
    auto domFile = dir.path() / "dom.html";
    int out = open(domFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> args = rankingtest::HeadlessChromiumFlags(dir.path() / "profile");
    args.insert(args.end(), {"--dump-dom", url});
    pid_t pid = rankingtest::Spawn("chromium", args, {}, out, dir.path() / "chromium.log");
    close(out);
    // A failed start, a timeout or a nonzero exit all give an empty string, which the caller has
    // to tell apart from a page.
    if (pid < 0 || rankingtest::Wait(pid, std::chrono::seconds(90)) != 0) return std::string();
    std::ostringstream text;
    text << std::ifstream(domFile).rdbuf();
    return text.str();
}

class RankingPageInBrowser : public rankingtest::ServerTest {
protected:
    // Fatal failures here keep the test body from running. A missing browser therefore fails the
    // test; it does not skip it.
    void SetUp() override {
        ServerTest::SetUp();
        ASSERT_TRUE(rankingtest::OnPath("chromium")) << "chromium is not installed (scripts/install-deps.sh test)";
    }
    std::string PageUrl() const {
        return "http://127.0.0.1:" + std::to_string(server.port()) + rankingserver::kRankingPath;
    }
};

TEST_F(RankingPageInBrowser, HostileEntriesShowAsTextAndNothingRuns) {
    // The payloads leave a mark if they run: the first comment would add a data-ran attribute to
    // the body, the second would change the title to "ran".
    const SendRecord sent[] = {
        {3000, "<script>", "javascript:alert(1)", "<script>document.body.dataset.ran=1</script>"},
        {2000, "\"'quotes'\"", "http://ok.example/", "<img src=x onerror=\"document.title='ran'\">"},
        {1000, "&score=999999", "", "名前"},
    };
    ASSERT_NO_FATAL_FAILURE(SubmitAndExpectStored(sent));

    rankingtest::TempDir dir;
    std::string dom = RenderedDom(PageUrl(), dir);
    // Comes before the searches for absent text, since an empty dump would satisfy all of those.
    ASSERT_NE(dom.find("<title>Helixmere ranking</title>"), std::string::npos) << dom;
    EXPECT_EQ(dom.find("<script"), std::string::npos);
    EXPECT_EQ(dom.find("<img"), std::string::npos);
    EXPECT_EQ(dom.find("data-ran"), std::string::npos);
    EXPECT_EQ(dom.find("<title>ran"), std::string::npos);
    EXPECT_NE(dom.find("<td>&lt;script&gt;</td><td class=\"score\">3000</td>"), std::string::npos) << dom;
    // Chromium writes the DOM out again with its own escaping: quotes in text appear as they are,
    // even though the server sends them as entities, while < and & are escaped.
    EXPECT_NE(dom.find("<td>\"'quotes'\"</td><td class=\"score\">2000</td>"), std::string::npos) << dom;
    EXPECT_NE(dom.find("<td>&amp;score=999999</td><td class=\"score\">1000</td>"), std::string::npos) << dom;
    EXPECT_NE(dom.find("<td>javascript:alert(1)</td>"), std::string::npos);
    EXPECT_NE(dom.find("<a href=\"http://ok.example/\""), std::string::npos);
}

// The longest entries the form allows fit a phone's width and a desktop's, with no error on the
// browser's console; the screenshots of both go to the build folder.
TEST_F(RankingPageInBrowser, ReadableAtPhoneAndDesktopWidthsWithoutConsoleErrors) {
    // The first record fills each field to its limit with wide letters: 19 bytes of name, 7 + 32 =
    // 39 of url and 79 of comment. Its score and the last one are the two ends of the 32-bit
    // range.
    const SendRecord sent[] = {
        {2147483647, std::string(19, 'W'), "http://" + std::string(32, 'w'), std::string(79, 'M')},
        {1000000, "Quorral", "https://helixmere.example/home/quorral/", "Second loop, no bombs left at the end boss."},
        {-2147483647 - 1, "名前テスト", "", "ｺﾒﾝﾄ <b>bold</b> & more"},
    };
    ASSERT_NO_FATAL_FAILURE(SubmitAndExpectStored(sent));

    rankingtest::TempDir dir;
    rankingtest::BrowserPipe browser(dir.path());
    ASSERT_TRUE(browser.running());
    const std::string target =
        rankingtest::BrowserPipe::Field(browser.Call("Target.createTarget", R"({"url":"about:blank"})"), "targetId");
    ASSERT_FALSE(target.empty());
    // Attaching to the new tab yields a session id, and each later command carries it so that it
    // reaches this tab and not the browser as a whole.
    const std::string session = rankingtest::BrowserPipe::Field(
        browser.Call("Target.attachToTarget", "{\"targetId\":\"" + target + "\",\"flatten\":true}"), "sessionId");
    ASSERT_FALSE(session.empty());
    // Chromium reports events of a domain only once it is enabled, so this comes before the first
    // navigation.
    for (const char* domain : {"Runtime.enable", "Log.enable", "Page.enable"}) browser.Call(domain, "{}", session);

    for (int width : {375, 1280}) {
        SCOPED_TRACE(width);
        browser.Call("Emulation.setDeviceMetricsOverride",
                     "{\"width\":" + std::to_string(width) +
                         ",\"height\":700,\"deviceScaleFactor\":1,\"mobile\":" + (width < 600 ? "true" : "false") + "}",
                     session);
        // Cleared before navigating, so that the checks at the end of the loop see the events of
        // this load and miss none of them.
        browser.events.clear();
        browser.Call("Page.navigate", "{\"url\":\"" + PageUrl() + "\"}", session);
        ASSERT_TRUE(browser.WaitForEvent("Page.loadEventFired"));
        // The expression gives the row count if the page fits and "false" if it is wider than the
        // window. The expected "4" is the three entries and one further row, so a page without its
        // entries fails as well.
        const std::string fits = browser.Call(
            "Runtime.evaluate",
            R"js({"expression":"String(document.documentElement.scrollWidth <= document.documentElement.clientWidth && document.querySelectorAll('tr').length)","returnByValue":true})js",
            session);
        EXPECT_EQ(rankingtest::BrowserPipe::Field(fits, "value"), "4") << "no horizontal scrolling: " << fits;
        const std::string shot = browser.Call("Page.captureScreenshot", R"({"format":"png"})", session);
        const std::string png = rankingtest::DecodeBase64(rankingtest::BrowserPipe::Field(shot, "data"));
        // A PNG file starts with a byte that is not text, followed by these three letters.
        EXPECT_EQ(png.substr(1, 3), "PNG");
        std::ofstream(std::filesystem::path(HELIXMERE_BINARY_DIR) / ("ranking-page-" + std::to_string(width) + ".png"),
                      std::ios::binary)
            << png;
        // Errors arrive in three forms: uncaught exceptions, console calls of type "error", and
        // the browser's own log entries, which name their severity "level".
        for (const std::string& event : browser.events) {
            EXPECT_EQ(event.find("\"method\":\"Runtime.exceptionThrown\""), std::string::npos) << event;
            const bool console = event.find("\"method\":\"Runtime.consoleAPICalled\"") != std::string::npos;
            EXPECT_FALSE(console && event.find("\"type\":\"error\"") != std::string::npos) << event;
            const bool log = event.find("\"method\":\"Log.entryAdded\"") != std::string::npos;
            EXPECT_FALSE(log && event.find("\"level\":\"error\"") != std::string::npos) << event;
        }
    }
}

}  // namespace
