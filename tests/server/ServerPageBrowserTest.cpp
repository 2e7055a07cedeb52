#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/server/ServerFixture.h"
#include "server/RankingPage.h"

namespace {

// The ranking page as headless Chromium has built it, after any script on it would have run.
std::string RenderedDom(const std::string& url, const rankingtest::TempDir& dir) {
    auto domFile = dir.path() / "dom.html";
    int out = open(domFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = rankingtest::Spawn("chromium",
                                   {"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                                    "--user-data-dir=" + (dir.path() / "profile").string(), "--dump-dom", url},
                                   {}, out, dir.path() / "chromium.log");
    close(out);
    if (pid < 0 || rankingtest::Wait(pid, std::chrono::seconds(90)) != 0) return std::string();
    std::ostringstream text;
    text << std::ifstream(domFile).rdbuf();
    return text.str();
}

class RankingPageInBrowser : public rankingtest::ServerTest {};

TEST_F(RankingPageInBrowser, HostileEntriesShowAsTextAndNothingRuns) {
    if (!rankingtest::OnPath("chromium")) GTEST_SKIP() << "chromium is not installed";
    const SendRecord sent[] = {
        {3000, "<script>", "javascript:alert(1)", "<script>document.body.dataset.ran=1</script>"},
        {2000, "\"'quotes'\"", "http://ok.example/", "<img src=x onerror=\"document.title='ran'\">"},
        {1000, "&score=999999", "", "名前"},
    };
    ASSERT_NO_FATAL_FAILURE(SubmitAndExpectStored(sent));

    rankingtest::TempDir dir;
    std::string dom =
        RenderedDom("http://127.0.0.1:" + std::to_string(server.port()) + rankingserver::kRankingPath, dir);
    ASSERT_NE(dom.find("<title>Helixmere ranking</title>"), std::string::npos) << dom;
    EXPECT_EQ(dom.find("<script"), std::string::npos);
    EXPECT_EQ(dom.find("<img"), std::string::npos);
    EXPECT_EQ(dom.find("data-ran"), std::string::npos);
    EXPECT_EQ(dom.find("<title>ran"), std::string::npos);
    EXPECT_NE(dom.find("<td>&lt;script&gt;</td><td class=\"score\">3000</td>"), std::string::npos) << dom;
    EXPECT_NE(dom.find("<td>\"'quotes'\"</td><td class=\"score\">2000</td>"), std::string::npos) << dom;
    EXPECT_NE(dom.find("<td>&amp;score=999999</td><td class=\"score\">1000</td>"), std::string::npos) << dom;
    EXPECT_NE(dom.find("<td>javascript:alert(1)</td>"), std::string::npos);
    EXPECT_NE(dom.find("<a href=\"http://ok.example/\""), std::string::npos);
}

}  // namespace
