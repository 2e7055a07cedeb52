#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include "tests/ranking/TestSupport.h"
#include "tests/server/HttpExchange.h"
#include "ranking/RankingClient.h"
#include "server/RankingPage.h"
#include "server/RankingStore.h"

namespace {

using rankingtest::TempDir;

struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string ReadFile(const std::filesystem::path& path) {
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& env, int outFd,
            const std::filesystem::path& err) {
    return rankingtest::Spawn(HELIXMERE_RANKING_SERVER_PROGRAM, args, env, outFd, err);
}

using rankingtest::Wait;

ProgramRun RunToEnd(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    TempDir dir;
    ProgramRun run;
    int out = open((dir.path() / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = Start(args, env, out, dir.path() / "err");
    close(out);
    if (pid < 0) return run;
    run.exitCode = Wait(pid);
    run.out = ReadFile(dir.path() / "out");
    run.err = ReadFile(dir.path() / "err");
    return run;
}

TEST(RankingServerProgram, BadCommandLinesAreExplainedAndFail) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--listen"}, "option --listen needs a value"},
        {{"--listen", "8080"}, "bad --listen value '8080'"},
        {{"--listen", "127.0.0.1:65536"}, "bad --listen value"},
        {{"--listen=::1:80"}, "bad --listen value"},
        {{"--db"}, "option --db needs a value"},
        {{"--db="}, "option --db needs a file name"},
        {{"extra"}, "unknown option 'extra'"},
        {{"--post-burst", "0"}, "bad --post-burst value '0'"},
        {{"--keep-days=x"}, "bad --keep-days value 'x'"},
        {{"--data", "data"}, "option --data needs --simulator"},
        {{"--simulator="}, "option --simulator needs a path"},
        {{"--verify-workers", "5"}, "bad --verify-workers value: at most 4"},
        {{"--verify-cpu", "0"}, "bad --verify-cpu value '0'"},
        // Echoed input is cut at 80 bytes.
        {{"--" + std::string(200, 'x')}, "unknown option '--" + std::string(78, 'x') + "…'"},
    };
    for (const Case& c : cases) {
        ProgramRun run = RunToEnd(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
        EXPECT_TRUE(run.out.empty());
    }
    ProgramRun help = RunToEnd({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("usage: helixmere-ranking [--listen ADDR:PORT] [--db FILE]\n", 0), 0u) << help.out;
}

TEST(RankingServerProgram, UnusableDatabaseIsExplainedAndFails) {
    TempDir dir;
    std::ofstream(dir.path() / "not-a-db") << std::string(2048, 'x');
    for (auto path : {dir.path(), dir.path() / "not-a-db", dir.path() / "missing" / "x.sqlite3"}) {
        ProgramRun run = RunToEnd({"--listen", "127.0.0.1:0", "--db", path.string()});
        EXPECT_EQ(run.exitCode, 1) << path;
        EXPECT_NE(run.err.find("helixmere-ranking: cannot use database " + path.string() + ": "), std::string::npos)
            << run.err;
    }
    ProgramRun homeless = RunToEnd({"--listen", "127.0.0.1:0"}, {"PATH=/usr/bin:/bin"});
    EXPECT_EQ(homeless.exitCode, 1);
    EXPECT_NE(homeless.err.find("give --db FILE"), std::string::npos) << homeless.err;
}

// A store the server could not keep scores in is refused at start, with the reason.
TEST(RankingServerProgram, DamagedReadOnlyAndUnreachableStoresAreRefusedAtStart) {
    TempDir dir;
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                                 std::filesystem::perms::group_exec |
                                                 std::filesystem::perms::others_read |
                                                 std::filesystem::perms::others_exec);
    // Damaged past its first page: it opens, and its table is listed, without complaint.
    const auto damaged = dir.path() / "damaged.sqlite3";
    {
        auto store = rankingserver::RankingStore::Open(damaged.string(), nullptr);
        ASSERT_TRUE(store);
        for (int i = 0; i < 300; ++i) ASSERT_TRUE(store->Add({i, "entry", "", std::string(79, 'c')}));
    }
    ASSERT_GT(std::filesystem::file_size(damaged), 3 * 4096u);
    {
        std::fstream file(damaged, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(2 * 4096);
        file << std::string(4096, '\xa5');
    }
    // Read-only to the server: a file it may read but not write, in a folder it may not write.
    const auto readOnly = dir.path() / "read-only" / "ranking.sqlite3";
    std::filesystem::create_directory(readOnly.parent_path());
    ASSERT_TRUE(rankingserver::RankingStore::Open(readOnly.string(), nullptr));
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                               std::filesystem::perms::others_read);
    std::filesystem::permissions(readOnly.parent_path(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                     std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    struct Case {
        std::string location;
        const char* reason;
    };
    const Case cases[] = {
        {damaged.string(), "damaged"},
        {readOnly.string(), ""},
        {"postgresql://ranking:s3cret-pw@127.0.0.1:1/ranking", ""},
        {"postgresql://ranking@127.0.0.1:1/ranking?password=s3cret-pw&connect_timeout=2", ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--listen", "127.0.0.1:0", "--db", c.location};
        ProgramRun run;
        if (geteuid() == 0 && c.location == readOnly.string()) {
            // Root writes anything: the server runs as an ordinary user for this case.
            args.insert(args.begin(), {"-u", "nobody", "--", HELIXMERE_RANKING_SERVER_PROGRAM});
            TempDir runDir;
            int out = open((runDir.path() / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            pid_t pid = rankingtest::Spawn("runuser", args, {}, out, runDir.path() / "err");
            close(out);
            ASSERT_GT(pid, 0);
            run.exitCode = Wait(pid);
            run.err = ReadFile(runDir.path() / "err");
        } else {
            run = RunToEnd(args);
        }
        EXPECT_EQ(run.exitCode, 1) << c.location << ": " << run.err;
        EXPECT_NE(run.err.find("cannot use database "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("s3cret"), std::string::npos) << run.err;
    }
}

// A simulator that cannot say its rules version stops the start: the server would otherwise
// keep every record queued without saying why.
TEST(RankingServerProgram, ASimulatorThatDoesNotAnswerIsRefusedAtStart) {
    TempDir dir;
    const std::string db = (dir.path() / "ranking.sqlite3").string();
    for (const std::string simulator : {"/nonexistent/helixmere-sim", "/bin/false", "/bin/echo"}) {
        ProgramRun run = RunToEnd({"--listen", "127.0.0.1:0", "--db", db, "--simulator", simulator});
        EXPECT_EQ(run.exitCode, 1) << simulator;
        EXPECT_NE(run.err.find("helixmere-ranking: cannot verify records: " + simulator +
                               " --rules-version did not print a rules version"),
                  std::string::npos)
            << run.err;
    }
}

TEST(RankingServerProgram, ServesUntilTerminatedWithTheDefaultDatabase) {
    TempDir dir;
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t pid = Start({"--listen", "127.0.0.1:0"}, {"XDG_DATA_HOME=" + dir.path().string(), "HOME=/nonexistent"},
                      pipeFds[1], dir.path() / "err");
    close(pipeFds[1]);
    ASSERT_GT(pid, 0);
    std::string line;
    char c;
    pollfd p{pipeFds[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0 && read(pipeFds[0], &c, 1) == 1) line += c;
    close(pipeFds[0]);

    std::smatch match;
    std::string database = (dir.path() / "helixmere" / "ranking.sqlite3").string();
    ASSERT_TRUE(
        std::regex_match(line, match,
                         std::regex("helixmere-ranking: serving http://127\\.0\\.0\\.1:([0-9]+) \\(ranking page "
                                    "http://127\\.0\\.0\\.1:\\1/home/quorral/ranking\\.html\\), database (.*)\n")))
        << line << ReadFile(dir.path() / "err");
    EXPECT_EQ(match[2].str(), database);
    int port = std::stoi(match[1].str());

    RankingEndpoint endpoint;
    endpoint.rankingHost = "localhost";
    endpoint.port = static_cast<uint16_t>(port);
    SubmitScore({4321, "prog&test", "", ""}, endpoint);
    std::string page;
    for (int i = 0; i < 100 && page.find("prog&amp;test") == std::string::npos; ++i) {
        page = rankingtest::Get(port, rankingserver::kRankingPath).body;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_NE(page.find("<td>prog&amp;test</td><td class=\"score\">4321</td>"), std::string::npos) << page;

    kill(pid, SIGTERM);
    EXPECT_EQ(Wait(pid), 0);
    EXPECT_TRUE(std::filesystem::exists(database));
}

}  // namespace
