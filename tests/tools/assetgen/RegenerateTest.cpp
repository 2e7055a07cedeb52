// The committed data/ and resources/ files are exactly what the generator writes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>

#include "support/TempDir.h"
#include "tests/tools/assetgen/AssetFiles.h"

namespace fs = std::filesystem;
using namespace assetgen_test;

namespace {

// Runs the built generator once for the whole suite, into a temporary folder, and compares what it
// wrote with the repository's own tree. The suite setup leaves the folder and the exit status in
// static members, and SetUp stops each test before its body unless that status is 0. Files turns
// either tree into a set of relative paths, so the tests can compare the two trees in both
// directions.
class Regenerated : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
#ifdef HELIXMERE_ASSETGEN
        temp_ = std::make_unique<testsupport::TempDir>("helixmere-assetgen-test");
        ASSERT_TRUE(temp_->Made());
        dir_ = temp_->Path().string();
        // The single quotes keep a path with spaces as one shell word. Only standard output is
        // dropped, so the generator's errors still reach the test log.
        std::string cmd = std::string("'") + HELIXMERE_ASSETGEN + "' '" + dir_ + "' > /dev/null";
        status_ = std::system(cmd.c_str());
#endif
    }
    static void TearDownTestSuite() { temp_.reset(); }
    void SetUp() override {
#ifndef HELIXMERE_ASSETGEN
        FAIL() << "helixmere-assetgen was not built (it needs libsmf-dev and libsndfile1-dev)";
#endif
        ASSERT_EQ(status_, 0) << "the generator failed";
    }

    // Files under one top folder of a tree, relative to the tree.
    static std::set<std::string> Files(const fs::path& root, const std::string& top) {
        std::set<std::string> out;
        // Iterating a folder that does not exist would throw, so a missing top folder counts as
        // empty.
        if (!fs::exists(root / top)) return out;
        // Paths are made relative to the root with forward slashes: root/data/bomb.bmp becomes
        // "data/bomb.bmp" in either tree, so entries from both compare equal.
        for (const auto& e : fs::recursive_directory_iterator(root / top))
            if (e.is_regular_file()) out.insert(fs::relative(e.path(), root).generic_string());
        return out;
    }

    static std::unique_ptr<testsupport::TempDir> temp_;
    static std::string dir_;
    static int status_;
};

std::unique_ptr<testsupport::TempDir> Regenerated::temp_;
std::string Regenerated::dir_;
// Stays -1 if the suite setup stops before running the generator, which makes SetUp fail every
// test.
int Regenerated::status_ = -1;

TEST_F(Regenerated, EveryGeneratedFileMatchesTheCommittedOneByteForByte) {
    std::set<std::string> generated = Files(dir_, "data");
    for (const std::string& f : Files(dir_, "resources")) generated.insert(f);
    // Without this an empty output would pass, since the loop below would have nothing to compare.
    ASSERT_FALSE(generated.empty());
    for (const std::string& rel : generated) {
        std::vector<uint8_t> fresh = ReadAll((fs::path(dir_) / rel).string());
        std::vector<uint8_t> committed = ReadAll((fs::path(SourceDir()) / rel).string());
        EXPECT_FALSE(committed.empty()) << rel << " is generated but not committed";
        EXPECT_TRUE(fresh == committed) << rel << " differs from its committed copy: run helixmere-assetgen . "
                                        << "from the repository root and commit the result";
    }
}

TEST_F(Regenerated, DataHoldsNothingTheGeneratorDoesNotWrite) {
    std::set<std::string> generated = Files(dir_, "data");
    // Only data/ is checked in this direction; extra files in resources/ are not reported.
    for (const std::string& rel : Files(SourceDir(), "data"))
        EXPECT_TRUE(generated.count(rel)) << rel << " is committed but no longer generated";
}

TEST_F(Regenerated, EveryFileTheGameNamesIsWritten) {
    std::vector<std::string> names;
    for (const std::string& m : RequiredModels()) names.push_back("data/" + m);
    for (const char* f :
         {"data/minibomb.bmp", "data/bomb.bmp", "data/flash.bmp", "data/opening.bmp", "data/loading.bmp",
          "data/BG001.bmp", "data/hp.bmp", "data/Helixmere.vsh", "resources/bgm01.mid", "resources/start.wav",
          "resources/hit.wav", "resources/move.wav", "resources/icon.bmp"})
        names.push_back(f);
    for (const std::string& n : names) EXPECT_TRUE(fs::is_regular_file(fs::path(dir_) / n)) << n;
}

}  // namespace
