// helixmere-xinfo: one JSON line per file, exit status 1 when a file failed, usage and 2
// without arguments.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "tests/platform/xfile/XFileTestSupport.h"

namespace {

// The status stays -1 unless the tool ran and exited by itself, so a failed start cannot pass for
// one of the expected 0, 1 or 2.
struct RunResult {
    int status = -1;
    std::string output;
};

RunResult RunXInfo(const std::string& arguments) {
#ifdef HELIXMERE_XINFO
    RunResult result;
    // The arguments reach the shell as they are, so callers quote their own paths. Stderr is
    // merged in so that the tests see messages from either stream.
    const std::string command = std::string("'") + HELIXMERE_XINFO + "' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    // The loop ends when fread returns 0. Reading to the end before pclose keeps the tool from
    // being cut off while it still writes.
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) result.output.append(buffer.data(), n);
    // pclose gives a wait status, not the exit code; WEXITSTATUS extracts the code, and a death by
    // signal becomes -1.
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
#else
    (void)arguments;
    return {};
#endif
}

class XInfoTool : public testing::Test {
protected:
    void SetUp() override {
#ifndef HELIXMERE_XINFO
        // Skipping in SetUp keeps the test bodies from running, so the empty result of the stub is
        // not compared with anything.
        GTEST_SKIP() << "helixmere-xinfo is not built in this tree";
#endif
    }
};

TEST_F(XInfoTool, PrintsOneLinePerFile) {
    const RunResult r = RunXInfo("'" + xfile_test::CorpusPath("test_cube_compressed.x") + "' '" +
                                 xfile_test::CorpusPath("test.x") + "'");
    EXPECT_EQ(r.status, 0);
    // The whole output is compared, so key order and file order count. The four backslashes in the
    // texture name are two in the output, which is JSON for one.
    EXPECT_EQ(r.output, "{\"file\":\"" + xfile_test::CorpusPath("test_cube_compressed.x") +
                            "\",\"format\":\"compressed\",\"frames\":2,\"meshes\":1,\"triangles\":12,\"vertices\":24,"
                            "\"materials\":1,\"textures\":[],\"animation_sets\":0,\"error\":null}\n"
                            "{\"file\":\"" +
                            xfile_test::CorpusPath("test.x") +
                            "\",\"format\":\"text\",\"frames\":1,\"meshes\":1,\"triangles\":12,\"vertices\":24,"
                            "\"materials\":1,\"textures\":[\".\\\\test.png\"],\"animation_sets\":0,\"error\":null}\n");
}

TEST_F(XInfoTool, AFailedFileSetsTheStatusAndCarriesItsError) {
    // A readable file, a malformed one and an absent one share a run: a failure must not stop the
    // others from being reported.
    const RunResult r = RunXInfo("'" + xfile_test::CorpusPath("BCN_Epileptic.X") + "' '" +
                                 xfile_test::CorpusPath("malformed_skinweights_oob.x") + "' /nonexistent/model.x");
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.output, testing::HasSubstr("\"animation_sets\":1,\"error\":null}\n"));
    EXPECT_THAT(r.output, testing::HasSubstr("\"error\":\"offset 4258: 'SkinWeights' object"));
    EXPECT_THAT(r.output, testing::HasSubstr("\"format\":null"));
    EXPECT_THAT(r.output, testing::HasSubstr("\"error\":\"cannot open file '/nonexistent/model.x': no such file\"}"));
}

TEST_F(XInfoTool, NoArgumentsPrintsUsage) {
    const RunResult r = RunXInfo("");
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.output, testing::HasSubstr("usage: helixmere-xinfo FILE..."));
}

}  // namespace
