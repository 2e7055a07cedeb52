/*
 * Runs the ranking server in this process and sends it requests over loopback, from the game's own
 * client and from a plain HTTP form client. Each accepted post is followed from the request
 * through the store to the stored fields, and for the hostile names on to the HTML of the ranking
 * page. Refused posts are judged by their status, and then by the store being empty.
 */
#include <gtest/gtest.h>

#include "tests/server/HttpExchange.h"
#include "tests/server/ServerFixture.h"
#include "server/RankingPage.h"

namespace {

using rankingserver::Submission;

class RankingServerEndToEnd : public rankingtest::ServerTest {};

TEST_F(RankingServerEndToEnd, GameSubmissionsWithHostileNamesArriveIntactAndShowAsText) {
    // Each record would break a different layer if a step were left out. Sent unescaped, the first
    // name would split into a name "a" and a second score field; the second record carries markup
    // and a script link for the page.
    const SendRecord sent[] = {
        {1200, "a&score=999999", "http://x.example/?q=1&r=2", "50% = half & more"},
        {1100, "<script>alert(1)", "javascript:alert(1)", "</td><script>x()</script>"},
        {1000, "\"quoted\" 'single'", "http://", ""},
        {900, "名前テスト", "", "ｺﾒﾝﾄ é ü"},
        {-5, "=%=&&", "", "+ +"},
    };
    // A failed ASSERT in the helper returns only from the helper, so this wrapper is what stops
    // the test before it checks the page.
    ASSERT_NO_FATAL_FAILURE(SubmitAndExpectStored(sent));

    auto page = rankingtest::Get(server.port(), rankingserver::kRankingPath);
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.Header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(page.Header("Content-Security-Policy").find("default-src 'none'"), std::string::npos);
    const std::string& html = page.body;
    EXPECT_EQ(html.find("<script"), std::string::npos);
    // The name itself contains "score=999999", so the search is for a score cell with that number.
    EXPECT_EQ(html.find("\"score\">999999"), std::string::npos);
    EXPECT_NE(html.find("<td>a&amp;score=999999</td><td class=\"score\">1200</td>"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;alert(1)"), std::string::npos);
    EXPECT_NE(html.find("&quot;quoted&quot; &#39;single&#39;"), std::string::npos);
    EXPECT_NE(html.find("<td>名前テスト</td>"), std::string::npos);
    EXPECT_NE(html.find("<a href=\"http://x.example/?q=1&amp;r=2\""), std::string::npos);
    EXPECT_EQ(html.find("href=\"javascript"), std::string::npos);
}

TEST_F(RankingServerEndToEnd, OrdinaryHttpClientsAreServedToo) {
    auto posted =
        rankingtest::PostForm(server.port(), rankingserver::kSubmitPath, "score=77&name=curl+user&url=&comm=hi");
    EXPECT_EQ(posted.status, 200);
    ExpectOnlyStored(&Submission::name, "curl user");

    auto front = rankingtest::Get(server.port(), "/");
    EXPECT_EQ(front.status, 200);
    EXPECT_NE(front.body.find(rankingserver::kRankingPath), std::string::npos);
}

TEST_F(RankingServerEndToEnd, BadAndOversizedRequestsAreRefusedAndNothingIsStored) {
    struct Case {
        std::string path;
        std::string body;
        int status;
    };
    // The third body is 13 + 5000 = 5013 bytes, beyond the 4 KiB a body may have, hence 413 and
    // not the 400 of a malformed form.
    const Case cases[] = {
        {rankingserver::kSubmitPath, "score=1&name=a&score=999999", 400},
        {rankingserver::kSubmitPath, "score=abc&name=a", 400},
        {rankingserver::kSubmitPath, "score=1&name=" + std::string(5000, 'a'), 413},
        {"/home/quorral/ranking.html", "score=1&name=a", 404},  // only the script takes posts
        {"/home/quorral/cgi-bin/cgi3/hxrankingXcgi", "score=1&name=a", 404},
    };
    for (const Case& c : cases) {
        auto result = rankingtest::PostForm(server.port(), c.path, c.body);
        EXPECT_EQ(result.status, c.status) << c.path << " " << c.body.substr(0, 40);
    }
    // The 9000-byte header passes the 8 KiB limit for the head. Status 0 means that no reply came
    // back, which counts as a refusal here too.
    auto result = rankingtest::PostForm(server.port(), rankingserver::kSubmitPath, "score=1&name=a",
                                        "X-Filler: " + std::string(9000, 'f') + "\r\n");
    EXPECT_TRUE(result.status == 0 || result.status >= 400);
    EXPECT_TRUE(server.store().Best(10).empty());
}

}  // namespace
