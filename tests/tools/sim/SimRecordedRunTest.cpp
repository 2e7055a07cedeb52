// A recorded run given to --keys: its seed and length are used unless --seed and --frames say
// otherwise, and its key lines replay as any key script does.

#include <gtest/gtest.h>

#include <fstream>

#include "support/SimRun.h"

namespace {

using testsupport::RunSim;
using testsupport::Slurp;

TEST(SimRecordedRunTest, TheRecordsSeedAndLengthApplyUnlessTheCommandLineGivesThem) {
    const std::filesystem::path dir = testsupport::FreshTestDir("sim-recorded-run");
    const std::filesystem::path record = dir / "run.txt";
    std::ofstream(record) << "seed:77\n0-5:space\n3-9:left,shift\nframes:12\n";
    const std::filesystem::path plain = dir / "plain";
    std::filesystem::create_directories(plain);

    ASSERT_EQ(RunSim({"--keys", record.string(), "--trace"}, dir), 0) << Slurp(dir / "err");
    const std::string fromRecord = Slurp(dir / "out");
    ASSERT_EQ(RunSim({"--keys", "0-5:space;3-9:left,shift", "--seed", "77", "--frames", "12", "--trace"}, plain), 0);
    EXPECT_EQ(fromRecord, Slurp(plain / "out"));
    EXPECT_EQ(std::count(fromRecord.begin(), fromRecord.end(), '\n'), 12);

    // --seed and --frames win, wherever they stand.
    ASSERT_EQ(RunSim({"--seed", "5", "--keys", record.string(), "--frames", "4", "--trace"}, dir), 0);
    const std::string overridden = Slurp(dir / "out");
    ASSERT_EQ(RunSim({"--keys", "0-5:space;3-9:left,shift", "--seed", "5", "--frames", "4", "--trace"}, plain), 0);
    EXPECT_EQ(overridden, Slurp(plain / "out"));

    // The header's lines may also be given inline.
    ASSERT_EQ(RunSim({"--keys", "seed:77;frames:12;0-5:space;3-9:left,shift", "--trace"}, dir), 0);
    EXPECT_EQ(Slurp(dir / "out"), fromRecord);
}

TEST(SimRecordedRunTest, ABadHeaderLineIsNamedAndExitsTwo) {
    const std::filesystem::path dir = testsupport::FreshTestDir("sim-recorded-run");
    for (const char* keys : {"seed:x;0-1:left", "seed:1;seed:2", "frames:-3"}) {
        EXPECT_EQ(RunSim({"--keys", keys}, dir), 2) << keys;
        EXPECT_NE(Slurp(dir / "err").find("--keys"), std::string::npos) << keys;
    }
}

}  // namespace
