#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HelixmereDataDirs.h"
#include "support/TempDir.h"
#include "text/DataFile.h"

namespace fs = std::filesystem;

namespace {

// Runs each case in a fresh directory tree:
//   <root>/work        the current directory, holding data/inner.x and bare.x
//   <root>/media       the media directory, holding media.x
//   <root>/bin/data, <root>/share/helixmere/data, <root>/installed
//                      the program's own data folders, empty
class FindDataFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.Made());
        root_ = dir_.Path();
        fs::create_directories(root_ / "work" / "data");
        fs::create_directories(root_ / "media");
        Touch(root_ / "work" / "data" / "inner.x");
        Touch(root_ / "work" / "bare.x");
        Touch(root_ / "media" / "media.x");
        fs::create_directories(root_ / "work" / "data" / "folder.x");
        for (const fs::path& dir : ProgramDirs()) fs::create_directories(dir);
        oldCwd_ = fs::current_path();
        fs::current_path(root_ / "work");
        unsetenv("HELIXMERE_MEDIA_DIR");
    }
    void TearDown() override {
        fs::current_path(oldCwd_);
        unsetenv("HELIXMERE_MEDIA_DIR");
    }
    static void Touch(const fs::path& p) { std::ofstream(p) << "x"; }
    std::string Work(const char* rel) const { return (root_ / "work" / rel).string(); }
    // As for a program at <root>/bin/helixmere installed under <root>.
    std::vector<fs::path> ProgramDirs() const {
        return {root_ / "bin" / "data", root_ / "share" / "helixmere" / "data", root_ / "installed"};
    }

    testsupport::TempDir dir_{"helixmere-datafile"};
    fs::path root_;
    fs::path oldCwd_;
};

TEST_F(FindDataFileTest, SearchOrder) {
    setenv("HELIXMERE_MEDIA_DIR", (root_ / "media").c_str(), 1);
    struct Case {
        const char* name;
        std::string expected;
        gfx::Result result;
    };
    const Case cases[] = {
        // Found under its own path: the full path.
        {"data/inner.x", Work("data/inner.x"), gfx::kOk},
        {".\\data\\inner.x", Work("data/inner.x"), gfx::kOk},
        {"./data/../data/inner.x", Work("data/inner.x"), gfx::kOk},
        // Not at its path, but its bare name is in the current directory: the bare name.
        {"data/bare.x", "bare.x", gfx::kOk},
        {".\\data\\bare.x", "bare.x", gfx::kOk},
        // Only in the media directory.
        {"data/media.x", (root_ / "media" / "media.x").string(), gfx::kOk},
        // Nowhere: the name unchanged. A directory is not a file.
        {".\\data\\missing.x", ".\\data\\missing.x", gfx::kFail},
        {"data/folder.x", "data/folder.x", gfx::kFail},
    };
    for (const Case& c : cases) {
        char path[kPathBufferSize];
        EXPECT_EQ(FindDataFile(path, c.name), c.result) << c.name;
        EXPECT_EQ(std::string(path), c.expected) << c.name;
    }
}

// A file no place has is kept with the folders searched, in order, once however often it is
// asked for; a file found is not kept.
TEST_F(FindDataFileTest, AMissingFileIsKeptOnceWithTheFoldersSearchedInOrder) {
    setenv("HELIXMERE_MEDIA_DIR", (root_ / "media").c_str(), 1);
    const std::vector<fs::path> dirs = ProgramDirs();
    char path[kPathBufferSize];
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(FindDataFileIn(path, ".\\data\\kept-missing.x", sizeof path, dirs), gfx::kFail);
    EXPECT_EQ(FindDataFileIn(path, "data/inner.x", sizeof path, dirs), gfx::kOk);
    const fs::path work = fs::current_path();
    std::vector<MissingDataFile> kept;
    for (const MissingDataFile& m : MissingDataFiles())
        if (m.name.find("kept-missing.x") != std::string::npos || m.name.find("inner.x") != std::string::npos)
            kept.push_back(m);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].name, ".\\data\\kept-missing.x");
    const std::vector<std::string> searched{(work / "data").string(), work.string(),    (root_ / "media").string(),
                                            dirs[0].string(),         dirs[1].string(), dirs[2].string()};
    EXPECT_EQ(kept[0].searched, searched);
    EXPECT_EQ(MissingDataFileLine(kept[0]), "cannot read the data file .\\data\\kept-missing.x; searched " +
                                                searched[0] + ", " + searched[1] + ", " + searched[2] + ", " +
                                                searched[3] + ", " + searched[4] + ", " + searched[5]);
}

TEST_F(FindDataFileTest, FullPathIsPreferredOverBareNameAndMedia) {
    Touch(root_ / "work" / "inner.x");
    Touch(root_ / "media" / "inner.x");
    setenv("HELIXMERE_MEDIA_DIR", (root_ / "media").c_str(), 1);
    char path[kPathBufferSize];
    ASSERT_EQ(FindDataFile(path, "data/inner.x"), gfx::kOk);
    EXPECT_EQ(std::string(path), Work("data/inner.x"));
    fs::remove(root_ / "work" / "data" / "inner.x");
    ASSERT_EQ(FindDataFile(path, "data/inner.x"), gfx::kOk);
    EXPECT_EQ(std::string(path), "inner.x");
}

TEST_F(FindDataFileTest, MediaDirectoryIsEmptyByDefaultAndGetsASlash) {
    EXPECT_EQ(SdkMediaDirectory(), "");
    char path[kPathBufferSize];
    EXPECT_EQ(FindDataFile(path, "media.x"), gfx::kFail);
    setenv("HELIXMERE_MEDIA_DIR", "", 1);
    EXPECT_EQ(SdkMediaDirectory(), "");
    setenv("HELIXMERE_MEDIA_DIR", "/some/where", 1);
    EXPECT_EQ(SdkMediaDirectory(), "/some/where/");
    setenv("HELIXMERE_MEDIA_DIR", "/some/where/", 1);
    EXPECT_EQ(SdkMediaDirectory(), "/some/where/");
}

TEST_F(FindDataFileTest, NeverWritesPastTheBuffer) {
    // The full path does not fit a small buffer, so the bare name is the answer.
    Touch(root_ / "work" / "inner.x");
    char buffer[16 + 8];
    std::memset(buffer, '#', sizeof(buffer));
    ASSERT_EQ(FindDataFile(buffer, "data/inner.x", 16), gfx::kOk);
    EXPECT_STREQ(buffer, "inner.x");
    // Not found and too long: the name cut to fit, terminated, nothing written after.
    std::memset(buffer, '#', sizeof(buffer));
    EXPECT_EQ(FindDataFile(buffer, "data/a-very-long-missing-name.x", 16), gfx::kFail);
    EXPECT_EQ(std::string(buffer, 15), std::string("data/a-very-lon"));
    EXPECT_EQ(buffer[15], '\0');
    for (size_t i = 16; i < sizeof(buffer); ++i) EXPECT_EQ(buffer[i], '#');
    // A name longer than any full path allows.
    const std::string huge(2000, 'a');
    char path[kPathBufferSize];
    EXPECT_EQ(FindDataFile(path, huge.c_str()), gfx::kFail);
    EXPECT_EQ(std::strlen(path), kPathBufferSize - 1);
}

TEST_F(FindDataFileTest, NullPointers) {
    char path[kPathBufferSize];
    EXPECT_EQ(FindDataFile(nullptr, "bare.x"), gfx::kInvalidArg);
    EXPECT_EQ(FindDataFile(path, nullptr), gfx::kInvalidArg);
}

// The program's data folders come after the working directory and the media directory, in
// their own order; each case puts one file in the places named and expects the first.
TEST_F(FindDataFileTest, ProgramDataFoldersComeAfterWorkingAndMediaDirectories) {
    setenv("HELIXMERE_MEDIA_DIR", (root_ / "media").c_str(), 1);
    const std::vector<fs::path> program = ProgramDirs();
    enum Place { kCwd, kMedia, kBesideExe, kShare, kInstalled };
    const fs::path places[] = {root_ / "work", root_ / "media", program[0], program[1], program[2]};
    struct Case {
        std::vector<Place> in;
        Place expected;
    };
    const Case cases[] = {
        {{kCwd, kMedia, kBesideExe, kShare, kInstalled}, kCwd},
        {{kMedia, kBesideExe, kShare, kInstalled}, kMedia},
        {{kBesideExe, kShare, kInstalled}, kBesideExe},
        {{kShare, kInstalled}, kShare},
        {{kInstalled}, kInstalled},
        {{kBesideExe, kInstalled}, kBesideExe},
        {{kCwd, kInstalled}, kCwd},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string file = "order" + std::to_string(n++) + ".x";
        for (Place place : c.in) Touch(places[place] / file);
        const std::string expected = c.expected == kCwd ? file : (places[c.expected] / file).string();
        for (const std::string& name : {".\\data\\" + file, "data/" + file, file}) {
            char path[kPathBufferSize];
            EXPECT_EQ(FindDataFileIn(path, name.c_str(), sizeof path, program), gfx::kOk) << name;
            // A bare name in the working directory is found there as its full path.
            EXPECT_EQ(std::string(path), name == file && c.expected == kCwd ? Work(file.c_str()) : expected) << name;
        }
    }
    // Found nowhere: the name unchanged, as before.
    char path[kPathBufferSize];
    EXPECT_EQ(FindDataFileIn(path, ".\\data\\none.x", sizeof path, program), gfx::kFail);
    EXPECT_STREQ(path, ".\\data\\none.x");
}

TEST_F(FindDataFileTest, ProgramDataFoldersFollowTheExecutable) {
    const std::vector<fs::path> dirs = ProgramDataDirectories("/opt/hx/bin/helixmere");
    ASSERT_EQ(dirs.size(), 3u);
    EXPECT_EQ(dirs[0], fs::path("/opt/hx/bin/data"));
    EXPECT_EQ(dirs[1], (fs::path("/opt/hx/bin") / kDataDirFromBinDir).lexically_normal());
    EXPECT_EQ(dirs[2], fs::path(kInstalledDataDir));
    EXPECT_TRUE(fs::path(kInstalledDataDir).is_absolute());
    EXPECT_EQ(fs::path(kInstalledDataDir).filename(), "data");

    // The running program: its own folder's data/ first.
    const std::vector<fs::path> own = ProgramDataDirectories();
    ASSERT_EQ(own.size(), 3u);
    EXPECT_EQ(own[0], fs::read_symlink("/proc/self/exe").parent_path() / "data");
    EXPECT_EQ(ProgramDataDirectories(fs::path()), std::vector<fs::path>{fs::path(kInstalledDataDir)});
}

TEST_F(FindDataFileTest, ProgramDataFolderOfTheRunningExecutableIsSearched) {
    // The real lookup reads the executable's place itself.
    const fs::path besideExe = fs::read_symlink("/proc/self/exe").parent_path() / "data";
    const bool made = fs::create_directories(besideExe);
    const fs::path file = besideExe / "helixmere-datafile-test-beside.x";
    Touch(file);
    char path[kPathBufferSize];
    EXPECT_EQ(FindDataFile(path, ".\\data\\helixmere-datafile-test-beside.x"), gfx::kOk);
    EXPECT_EQ(std::string(path), file.string());
    fs::remove(file);
    if (made) fs::remove(besideExe);
}

}  // namespace
