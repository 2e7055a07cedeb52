// The game program started in an empty folder: it finds none of its data, names each file it
// could not read with the folders it searched, shows the fatal box and exits with status 1;
// without sound it says so in one line, whatever the audio library would have printed. A copy of
// the program runs there, since the built one has the data linked beside it. Started from the
// build folder, the built one finds its data and waits at the title.
//
// Drawn offscreen with no X display, so that no real box can open: the boxes go to
// HELIXMERE_MESSAGE_LOG where the platform honours it, else to standard error.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/sim/ProgramRun.h"
#include "platform/audio/Loader.h"
#include "support/SimRun.h"
#include "text/DataFile.h"

namespace {

using testsupport::Quote;

const std::filesystem::path kGame = std::filesystem::path(HELIXMERE_BINARY_DIR) / "helixmere";

int CountOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// True when this machine has no sound card for ALSA to find.
bool NoSoundCard() {
    std::ifstream cards("/proc/asound/cards");
    std::string first;
    return !cards || !std::getline(cards, first) || first.find("no soundcards") != std::string::npos;
}

class GameStartUp : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testsupport::FreshTestDir("game-start-up");
        game = dir / "helixmere";
        std::filesystem::copy_file(kGame, game);
        for (const std::filesystem::path& d : ProgramDataDirectories(game))
            if (std::filesystem::exists(d / "mm.x")) GTEST_SKIP() << "the game finds its data in " << d;
    }

    // The game in the empty folder with `env` (NAME=value words) added to a clean set-up.
    programrun::Outcome RunGame(const std::string& env) {
        return programrun::RunIn(dir,
                                 "env -u HELIXMERE_MEDIA_DIR -u HELIXMERE_SOUNDFONT -u DISPLAY -u WAYLAND_DISPLAY "
                                 "SDL_VIDEODRIVER=offscreen HELIXMERE_MESSAGE_LOG=" +
                                     Quote((dir / "boxes.log").string()) + " " + env + " " + Quote(game.string()));
    }

    std::filesystem::path dir;
    std::filesystem::path game;
};

TEST_F(GameStartUp, WithoutItsDataTheGameReportsTheMissingMediaAndExitsWithStatusOne) {
    const programrun::Outcome o = RunGame("SDL_AUDIODRIVER=dummy");
    EXPECT_EQ(o.status, 1) << o.err;
    const std::string boxes = testsupport::Slurp(dir / "boxes.log");
    EXPECT_TRUE(boxes.find("Could not load required media.") != std::string::npos ||
                o.err.find("Could not load required media.") != std::string::npos)
        << "boxes: " << boxes << "\nstderr: " << o.err;
    EXPECT_EQ(o.out, "");

    // One line per file, each naming every folder searched, in order: the name's own folder
    // under the working directory, the working directory, then the program's data folders.
    std::string searched = "; searched " + (dir / "data").string() + ", " + dir.string();
    for (const std::filesystem::path& d : ProgramDataDirectories(game)) searched += ", " + d.string();
    std::vector<std::string> lines;
    std::istringstream err(o.err);
    for (std::string line; std::getline(err, line);)
        if (line.starts_with("helixmere: cannot read the data file ")) lines.push_back(line);
    ASSERT_FALSE(lines.empty()) << o.err;
    for (const std::string& line : lines) {
        EXPECT_TRUE(line.ends_with(searched)) << line << "\nexpected to end with " << searched;
        EXPECT_EQ(CountOf(o.err, line + "\n"), 1) << "named more than once: " << line;
    }
}

TEST_F(GameStartUp, FromTheBuildFolderTheBuiltGameFindsItsDataAndWaitsAtTheTitle) {
    // Stopped with SIGTERM after a while, it closes its window and ends with status 0; a load that
    // failed would have ended it with 1 and a box. The game draws with OpenGL, whose drivers leak
    // in ways a sanitizer build's leak check cannot excuse: that check is off for it.
    const programrun::Outcome o = programrun::RunIn(
        dir,
        "cd " + Quote(kGame.parent_path().string()) +
            " && env -u HELIXMERE_MEDIA_DIR -u DISPLAY -u WAYLAND_DISPLAY ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen "
            "SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=" +
            Quote(dir.string()) + " HELIXMERE_MESSAGE_LOG=" + Quote((dir / "boxes.log").string()) +
            " timeout --preserve-status -s TERM 4 ./helixmere");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err.find("cannot read the data file"), std::string::npos) << o.err;
    EXPECT_EQ(testsupport::Slurp(dir / "boxes.log"), "");
}

TEST_F(GameStartUp, WithoutSoundTheGameSaysSoOnceAndNothingElseOfTheAudioLibrary) {
    struct Case {
        std::string env;
        std::string line;  // the start of the one line about sound; empty: none
        bool run = true;
    };
    const std::vector<Case> cases{
        {"SDL_AUDIODRIVER=dummy HELIXMERE_SOUNDFONT=/nonexistent/gm.sf2",
         "helixmere: cannot read the soundfont /nonexistent/gm.sf2 (HELIXMERE_SOUNDFONT); running without sound\n"},
        {"SDL_AUDIODRIVER=no-such-driver", "helixmere: no audio device ("},
        {"SDL_AUDIODRIVER=alsa", "helixmere: no audio device (", NoSoundCard()},
        {"SDL_AUDIODRIVER=dummy", "", !audio::ChooseSoundFont().empty()},
    };
    for (const Case& c : cases) {
        if (!c.run) continue;
        const programrun::Outcome o = RunGame(c.env);
        EXPECT_EQ(o.status, 1) << c.env << ": " << o.err;
        EXPECT_EQ(CountOf(o.err, "running without sound"), c.line.empty() ? 0 : 1) << c.env << ": " << o.err;
        if (!c.line.empty()) {
            EXPECT_NE(o.err.find(c.line), std::string::npos) << c.env << ": " << o.err;
        }
        EXPECT_EQ(o.err.find("ALSA lib"), std::string::npos) << c.env << ": " << o.err;
    }
}

}  // namespace
