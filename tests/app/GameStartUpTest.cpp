// The game program started in an empty folder: it finds none of its data, shows the fatal box
// and exits with status 1; without sound it says so in one line, whatever the audio library
// would have printed.
//
// Drawn offscreen with no X display, so that no real box can open: the boxes go to
// HELIXMERE_MESSAGE_LOG where the platform honours it, else to standard error.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
        for (const std::filesystem::path& d : ProgramDataDirectories(kGame))
            if (std::filesystem::exists(d / "mm.x")) GTEST_SKIP() << "the game finds its data in " << d;
        dir = testsupport::FreshTestDir("game-start-up");
    }

    // The game in the empty folder with `env` (NAME=value words) added to a clean set-up.
    programrun::Outcome RunGame(const std::string& env) {
        return programrun::RunIn(dir, "env -u HELIXMERE_MEDIA_DIR -u HELIXMERE_SOUNDFONT -u DISPLAY -u WAYLAND_DISPLAY "
                                      "SDL_VIDEODRIVER=offscreen HELIXMERE_MESSAGE_LOG=" +
                                          Quote((dir / "boxes.log").string()) + " " + env + " " +
                                          Quote(kGame.string()));
    }

    std::filesystem::path dir;
};

TEST_F(GameStartUp, WithoutItsDataTheGameReportsTheMissingMediaAndExitsWithStatusOne) {
    const programrun::Outcome o = RunGame("SDL_AUDIODRIVER=dummy");
    EXPECT_EQ(o.status, 1) << o.err;
    const std::string boxes = testsupport::Slurp(dir / "boxes.log");
    EXPECT_TRUE(boxes.find("Could not load required media.") != std::string::npos ||
                o.err.find("Could not load required media.") != std::string::npos)
        << "boxes: " << boxes << "\nstderr: " << o.err;
    EXPECT_EQ(o.out, "");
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
