// `cmake --install` of this build into a scratch prefix: the programs, the game's data, the
// desktop entry, the icons, the AppStream metainfo, the manual pages and the ranking server's
// systemd unit land where the desktop and systemd look for them and pass their validators; each
// install component holds its own share; the installed programs find their data when started
// from the root directory, with nothing but the installation to go on.

#include <gtest/gtest.h>
#include <stb_image.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDir.h"
#include "support/GameProcess.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string kAppId = HELIXMERE_APP_ID;

struct Ran {
    int status = -1;
    std::string out;
};

// Runs a shell command, its standard error joined to its output.
Ran RunCommand(const std::string& command) {
    Ran run;
    if (FILE* p = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, p)) run.out += buffer;
        const int status = pclose(p);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return run;
}

bool Have(const std::string& program) { return !testsupport::ShellOutput("command -v " + program).empty(); }

std::string Quote(const fs::path& path) { return "'" + path.string() + "'"; }

// One man page per installed program.
std::vector<fs::path> ManPages() {
    return {"share/man/man6/helixmere.6",           "share/man/man1/helixmere-ranking.1",
            "share/man/man1/helixmere-sim.1",       "share/man/man1/helixmere-xinfo.1",
            "share/man/man1/helixmere-stageplan.1", "share/man/man1/helixmere-assetgen.1"};
}

// Every regular file under `root`, relative to it, sorted.
std::vector<std::string> FilesUnder(const fs::path& root) {
    std::vector<std::string> files;
    if (fs::exists(root))
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), root).string());
    std::sort(files.begin(), files.end());
    return files;
}

class InstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(temp_.Path().empty());
        prefix_ = temp_.Path() / "prefix";
        const Ran install = RunCommand(std::string("'") + HELIXMERE_CMAKE_COMMAND + "' --install '" +
                                       HELIXMERE_BINARY_DIR + "' --prefix " + Quote(prefix_));
        ASSERT_EQ(install.status, 0) << install.out;
    }

    testsupport::TempDir temp_;
    fs::path prefix_;
};

TEST_F(InstallTest, LaysOutProgramsDataDesktopEntryIconsMetainfoAndManPages) {
    for (const char* program : {"helixmere", "helixmere-sim", "helixmere-xinfo", "helixmere-ranking",
                                "helixmere-assetgen", "helixmere-stageplan"}) {
        const fs::path path = prefix_ / "bin" / program;
        EXPECT_TRUE(fs::is_regular_file(path)) << path;
        EXPECT_NE(fs::status(path).permissions() & fs::perms::owner_exec, fs::perms::none) << path;
    }
    EXPECT_FALSE(fs::exists(prefix_ / "bin" / "helixmere-iconpng")) << "a build tool is not installed";

    // Every data file of the repository, byte for byte.
    const fs::path data = prefix_ / "share" / "helixmere" / "data";
    int files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(HELIXMERE_SOURCE_DIR "/data")) {
        ++files;
        const fs::path installed = data / entry.path().filename();
        ASSERT_TRUE(fs::is_regular_file(installed)) << installed;
        EXPECT_EQ(fs::file_size(installed), fs::file_size(entry.path())) << installed;
    }
    EXPECT_GT(files, 50);
    EXPECT_TRUE(fs::is_regular_file(data / "Helixmere.vsh"));

    EXPECT_TRUE(fs::is_regular_file(prefix_ / "share" / "applications" / (kAppId + ".desktop")));
    EXPECT_TRUE(fs::is_regular_file(prefix_ / "share" / "metainfo" / (kAppId + ".metainfo.xml")));
    for (const fs::path& page : ManPages()) EXPECT_TRUE(fs::is_regular_file(prefix_ / page)) << page;
    EXPECT_TRUE(fs::is_regular_file(prefix_ / "share" / "doc" / "helixmere" / "README.md"));
    EXPECT_TRUE(fs::is_regular_file(prefix_ / "lib" / "systemd" / "system" / "helixmere-ranking.service"));
    EXPECT_TRUE(fs::is_regular_file(prefix_ / "etc" / "default" / "helixmere-ranking"));

    // The icon, square PNGs of the theme's sizes, made from the program icon.
    int sourceWidth = 0, sourceHeight = 0, channels = 0;
    ASSERT_TRUE(stbi_info(HELIXMERE_SOURCE_DIR "/resources/icon.bmp", &sourceWidth, &sourceHeight, &channels));
    for (int size : {48, 128, 256}) {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        const fs::path png = prefix_ / "share" / "icons" / "hicolor" / dir / "apps" / (kAppId + ".png");
        std::ifstream in(png, std::ios::binary);
        std::string head(8, '\0');
        in.read(head.data(), 8);
        EXPECT_EQ(head, "\x89PNG\r\n\x1a\n") << png;
        int w = 0, h = 0, n = 0;
        ASSERT_TRUE(stbi_info(png.c_str(), &w, &h, &n)) << png;
        EXPECT_EQ(w, size) << png;
        EXPECT_EQ(h, size) << png;
    }
    // The whole multiple keeps every source pixel as a block: the 128 icon's first pixel is the
    // source's top-left pixel.
    int w = 0, h = 0, n = 0;
    stbi_uc* source = stbi_load(HELIXMERE_SOURCE_DIR "/resources/icon.bmp", &w, &h, &n, 4);
    const fs::path big = prefix_ / "share" / "icons" / "hicolor" / "128x128" / "apps" / (kAppId + ".png");
    stbi_uc* scaled = stbi_load(big.c_str(), &w, &h, &n, 4);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(source), 4), std::string(reinterpret_cast<char*>(scaled), 4));
    stbi_image_free(source);
    stbi_image_free(scaled);
}

TEST_F(InstallTest, DesktopEntryAndMetainfoPassTheirValidators) {
    if (!Have("desktop-file-validate") || !Have("appstreamcli"))
        GTEST_SKIP() << "desktop-file-validate (desktop-file-utils) and appstreamcli (appstream) are needed";
    const Ran desktop =
        RunCommand("desktop-file-validate " + Quote(prefix_ / "share" / "applications" / (kAppId + ".desktop")));
    EXPECT_EQ(desktop.status, 0) << desktop.out;
    EXPECT_EQ(desktop.out, "");
    const Ran metainfo = RunCommand("appstreamcli validate --no-net --strict " +
                                    Quote(prefix_ / "share" / "metainfo" / (kAppId + ".metainfo.xml")));
    EXPECT_EQ(metainfo.status, 0) << metainfo.out;
}

TEST_F(InstallTest, ManPagesFormatWithoutWarnings) {
    if (!Have("groff")) GTEST_SKIP() << "groff (groff-base) is needed";
    for (const fs::path& relative : ManPages()) {
        const fs::path page = prefix_ / relative;
        const Ran check = RunCommand("LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z " + Quote(page));
        EXPECT_EQ(check.status, 0) << page;
        EXPECT_EQ(check.out, "") << page;
        const Ran text = RunCommand("LC_ALL=C.UTF-8 groff -man -Tutf8 -P-c " + Quote(page));
        EXPECT_FALSE(std::regex_search(text.out, std::regex("@[A-Z_]+@"))) << "an unconfigured placeholder in " << page;
    }
    const Ran game = RunCommand("LC_ALL=C.UTF-8 groff -man -Tutf8 -P-cbu " +
                                Quote(prefix_ / "share" / "man" / "man6" / "helixmere.6"));
    for (const char* named : {"HELIXMERE_RANKING_HOST", "HELIXMERE_RANKING_PAGE", "HELIXMERE_HOME_PAGE",
                              "HELIXMERE_MEDIA_DIR", "HELIXMERE_SOUNDFONT", "Shift", "Space", "share/helixmere/data"})
        EXPECT_NE(game.out.find(named), std::string::npos) << named;
}

// Each component installs on its own, and together they install everything once: a package
// of one component holds no file of another.
TEST_F(InstallTest, ComponentsInstallTheirOwnFilesAndTogetherAll) {
    struct Case {
        const char* component;
        std::vector<std::string> holds;
    };
    const std::vector<Case> cases = {
        {"game",
         {"bin/helixmere", "share/man/man6/helixmere.6", "share/applications/" + kAppId + ".desktop",
          "share/metainfo/" + kAppId + ".metainfo.xml", "share/icons/hicolor/48x48/apps/" + kAppId + ".png",
          "share/doc/helixmere/README.md"}},
        {"data", {"share/helixmere/data/Helixmere.vsh", "share/helixmere/data/mm.x"}},
        {"server",
         {"bin/helixmere-ranking", "share/man/man1/helixmere-ranking.1", "lib/systemd/system/helixmere-ranking.service",
          "etc/default/helixmere-ranking"}},
        {"tools",
         {"bin/helixmere-sim", "bin/helixmere-xinfo", "bin/helixmere-stageplan", "bin/helixmere-assetgen",
          "share/man/man1/helixmere-sim.1", "share/man/man1/helixmere-xinfo.1", "share/man/man1/helixmere-stageplan.1",
          "share/man/man1/helixmere-assetgen.1"}},
    };
    std::vector<std::string> together;
    for (const Case& c : cases) {
        const fs::path part = temp_.Path() / c.component;
        const Ran install =
            RunCommand(std::string("'") + HELIXMERE_CMAKE_COMMAND + "' --install '" + HELIXMERE_BINARY_DIR +
                       "' --component " + c.component + " --prefix " + Quote(part));
        ASSERT_EQ(install.status, 0) << install.out;
        const std::vector<std::string> files = FilesUnder(part);
        for (const std::string& file : c.holds)
            EXPECT_TRUE(std::binary_search(files.begin(), files.end(), file)) << c.component << " lacks " << file;
        together.insert(together.end(), files.begin(), files.end());
    }
    std::sort(together.begin(), together.end());
    EXPECT_EQ(std::adjacent_find(together.begin(), together.end()), together.end()) << "a file in two components";
    EXPECT_EQ(together, FilesUnder(prefix_)) << "the components together differ from the whole installation";
}

// The ranking server's unit, pointed at the installed program, passes systemd's checks and its
// sandbox rates OK (exposure 2.0 or lower).
TEST_F(InstallTest, RankingServiceUnitVerifiesAndIsSandboxed) {
    if (!Have("systemd-analyze")) GTEST_SKIP() << "systemd-analyze (systemd) is needed";
    std::ifstream in(prefix_ / "lib" / "systemd" / "system" / "helixmere-ranking.service");
    std::string unit((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The unit names the configured prefix; this test installed to another.
    const std::string configured = "ExecStart=";
    const size_t at = unit.find(configured);
    ASSERT_NE(at, std::string::npos) << unit;
    const size_t end = unit.find(' ', at);
    unit.replace(at, end - at, configured + (prefix_ / "bin" / "helixmere-ranking").string());
    for (const char* line :
         {"DynamicUser=yes", "StateDirectory=helixmere-ranking", "ProtectSystem=strict", "ProtectHome=yes",
          "NoNewPrivileges=yes", "PrivateTmp=yes", "RestrictAddressFamilies=AF_INET AF_INET6 AF_UNIX",
          "SystemCallFilter=@system-service", "%S/helixmere-ranking/ranking.sqlite3"})
        EXPECT_NE(unit.find(line), std::string::npos) << line;
    const fs::path copy = temp_.Path() / "units" / "helixmere-ranking.service";
    fs::create_directories(copy.parent_path());
    std::ofstream(copy) << unit;

    // The man page it names is checked with the installed packages (its MANPATH is not this one).
    const Ran verify = RunCommand("systemd-analyze verify --man=no " + Quote(copy));
    EXPECT_EQ(verify.status, 0) << verify.out;
    EXPECT_EQ(verify.out, "") << verify.out;
    const Ran security = RunCommand("systemd-analyze security --offline=yes --threshold=20 " + Quote(copy));
    EXPECT_EQ(security.status, 0) << security.out;
    const size_t level = security.out.find("Overall exposure level for helixmere-ranking.service: ");
    ASSERT_NE(level, std::string::npos) << security.out;
    const double exposure = std::stod(security.out.substr(level + 55));
    EXPECT_LE(exposure, 2.0) << security.out;
    EXPECT_NE(security.out.find(" OK", level), std::string::npos) << security.out;
}

// The installed simulator started from / runs the same game as the one built here from the
// repository: every model, texture and the shader come from the installed data directory.
TEST_F(InstallTest, InstalledSimulatorStartedFromRootFindsItsData) {
    const std::string args = " --frames 300 --keys '0-299:shift;50-120:left' --trace";
    const Ran reference =
        RunCommand("cd '" HELIXMERE_SOURCE_DIR "' && '" HELIXMERE_BINARY_DIR "/tools/sim/helixmere-sim'" + args);
    ASSERT_EQ(reference.status, 0) << reference.out.substr(0, 2000);
    const Ran installed =
        RunCommand("cd / && env -u HELIXMERE_MEDIA_DIR " + Quote(prefix_ / "bin" / "helixmere-sim") + args);
    ASSERT_EQ(installed.status, 0) << installed.out.substr(0, 2000);
    EXPECT_TRUE(installed.out == reference.out) << "the installed simulator's trace differs";

    // Moved away from its data it says so and fails.
    fs::rename(prefix_ / "share" / "helixmere", temp_.Path() / "moved");
    const Ran lost =
        RunCommand("cd / && env -u HELIXMERE_MEDIA_DIR " + Quote(prefix_ / "bin" / "helixmere-sim") + args);
    EXPECT_NE(lost.status, 0);
    EXPECT_NE(lost.out.find("Could not load required media."), std::string::npos) << lost.out.substr(0, 2000);
    // The media directory rescues it.
    const Ran rescued = RunCommand("cd / && HELIXMERE_MEDIA_DIR=" + Quote(temp_.Path() / "moved" / "data") + " " +
                                   Quote(prefix_ / "bin" / "helixmere-sim") + args);
    ASSERT_EQ(rescued.status, 0) << rescued.out.substr(0, 2000);
    EXPECT_TRUE(rescued.out == reference.out) << "the rescued simulator's trace differs";
}

// The installed game in a real X window, started from /: it shows its window, takes space, fire
// and steering without a complaint and ends with status 0 on a quit request. Its message boxes
// go to a log instead of the screen.
class XvfbInstallTest : public InstallTest {};

TEST_F(XvfbInstallTest, InstalledGamePlaysFromRoot) {
    const std::string display = testsupport::SharedXvfbDisplay();
    if (display.empty()) GTEST_SKIP() << "HELIXMERE_XVFB_DISPLAY is not set (test.sh starts Xvfb and sets it)";
    if (!Have("xdotool")) GTEST_SKIP() << "xdotool is needed";
    testsupport::GameProcess game(display);
    testsupport::GameProcess::Launch launch;
    launch.program = (prefix_ / "bin" / "helixmere").string();
    launch.workingDirectory = "/";
    launch.environment = {{"HELIXMERE_MEDIA_DIR", ""}};
    game.Start(launch);
    const std::string window = game.WaitForWindow(20s);
    ASSERT_FALSE(window.empty()) << "the game window did not appear; messages: " << game.Messages();
    // Keys go to the window under the pointer (there is no window manager).
    testsupport::Xdotool(display, "mousemove --window " + window + " 240 300");
    std::this_thread::sleep_for(3s);  // loading, then the title picture
    for (int i = 0; i < 3; ++i) {
        testsupport::HoldKey(display, "space", 200ms);
        std::this_thread::sleep_for(500ms);
    }
    testsupport::Xdotool(display, "keydown shift");
    testsupport::HoldKey(display, "Left", 500ms);
    testsupport::HoldKey(display, "Right", 500ms);
    testsupport::Xdotool(display, "keyup shift");
    EXPECT_FALSE(game.Exited()) << "the game ended while playing; messages: " << game.Messages();
    game.Signal(SIGTERM);  // SDL turns it into a quit request
    EXPECT_EQ(game.WaitForExit(10s), 0);

    const std::string boxes = game.Messages();
    EXPECT_EQ(boxes.find("Could not load required media."), std::string::npos) << boxes;
    EXPECT_EQ(boxes.find("Error"), std::string::npos) << boxes;
}

}  // namespace
