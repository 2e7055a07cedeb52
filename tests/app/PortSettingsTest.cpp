// The port's settings: the file's lines, bad lines and unknown keys warned about one by one,
// the environment winning over the file, every row of the table read both ways, and a rebound
// fire key that fires.

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "app/PortSettingsReader.h"
#include "platform/window/KeyScript.h"
#include "platform/window/KeyState.h"
#include "support/SimRun.h"

namespace {

using Env = std::map<std::string, std::string>;

CPortSettings Parse(const std::string& text, const Env& env, std::vector<std::string>* warnings) {
    return ParsePortSettings(
        text, "helixmere.conf",
        [&env](const char* name) -> const char* {
            const auto found = env.find(name);
            return found == env.end() ? nullptr : found->second.c_str();
        },
        warnings);
}

TEST(PortSettingsTest, EachLineAppliesOrGivesOneWarningNamingItAndTheRestStillApplies) {
    struct Case {
        std::string text;
        Env env;
        // What the case looks at, and the warnings' beginnings, in order.
        std::function<bool(const CPortSettings&)> check;
        std::vector<std::string> warnings;
    };
    const int32_t x = wnd::KeyCodeFromName("X"), z = wnd::KeyCodeFromName("Z");
    const Case cases[] = {
        {"",
         {},
         [](const CPortSettings& s) {
             return !s.fullscreen && s.scaling == wnd::ScalingMode::Aspect && !s.vsync && s.musicVolume == 100 &&
                    s.effectsVolume == 100 && !s.mute && !s.pauseOnFocusLoss && !s.soundEffects && s.sendReplay;
         },
         {}},
        {"sound_effects = on\n", {}, [](const CPortSettings& s) { return s.soundEffects; }, {}},
        {"sound_effects = on\n",
         {{"HELIXMERE_SOUND_EFFECTS", "no"}},
         [](const CPortSettings& s) { return !s.soundEffects; },
         {}},
        {"fullscreen = yes\nscaling = integer\nvsync=on\nmusic_volume = 40\neffects_volume=0\nmute = true\n"
         "pause_on_focus_loss = 1\n# a comment\n",
         {},
         [](const CPortSettings& s) {
             return s.fullscreen && s.scaling == wnd::ScalingMode::Integer && s.vsync && s.musicVolume == 40 &&
                    s.effectsVolume == 0 && s.mute && s.pauseOnFocusLoss;
         },
         {}},
        {"scaling = STRETCH\nkey_fire = X, Z\n",
         {},
         [&](const CPortSettings& s) {
             return s.scaling == wnd::ScalingMode::Stretch && s.keys.VirtualKeyOf(x) == wnd::VK_SHIFT &&
                    s.keys.VirtualKeyOf(z) == wnd::VK_SHIFT &&
                    s.keys.VirtualKeyOf(wnd::KeyCodeFromName("Left Shift")) == 0;
         },
         {}},
        // Bad lines: each one warning with its line, the good lines around them still apply.
        {"music_volume = 101\nfullscreen = maybe\nthis is no setting\nscaling = fit\nkey_left = Nowhere\n"
         "vsync = true\n",
         {},
         [](const CPortSettings& s) {
             return s.musicVolume == 100 && !s.fullscreen && s.scaling == wnd::ScalingMode::Aspect && s.vsync &&
                    s.keys.VirtualKeyOf(wnd::KeyCodeFromName("Left")) == wnd::VK_LEFT;
         },
         {"helixmere.conf:1: expected a whole number from 0 to 100", "helixmere.conf:2: expected true or false",
          "helixmere.conf:3: expected key = value", "helixmere.conf:4: expected stretch, aspect or integer",
          "helixmere.conf:5: unknown key name \"Nowhere\""}},
        // The pause key: P and Pause by default; a key named replaces both.
        {"",
         {},
         [](const CPortSettings& s) {
             return s.keys.VirtualKeyOf(wnd::KeyCodeFromName("P")) == wnd::VK_PAUSE &&
                    s.keys.VirtualKeyOf(wnd::KeyCodeFromName("Pause")) == wnd::VK_PAUSE;
         },
         {}},
        {"key_pause = F1\n",
         {},
         [](const CPortSettings& s) {
             return s.keys.VirtualKeyOf(wnd::KeyCodeFromName("F1")) == wnd::VK_PAUSE &&
                    s.keys.VirtualKeyOf(wnd::KeyCodeFromName("P")) == 0 &&
                    s.keys.VirtualKeyOf(wnd::KeyCodeFromName("Space")) == wnd::VK_SPACE;
         },
         {}},
        // An unknown key is warned about and left out.
        {"colour = blue\nmute = on\n",
         {},
         [](const CPortSettings& s) { return s.mute; },
         {"helixmere.conf:1: unknown setting: colour = blue"}},
        // The environment wins over the file; an empty variable counts as unset; a bad one is named.
        {"scaling = stretch\nmute = on\nmusic_volume = 10\n",
         {{"HELIXMERE_SCALING", "integer"},
          {"HELIXMERE_MUTE", ""},
          {"HELIXMERE_MUSIC_VOLUME", "loud"},
          {"HELIXMERE_KEY_BOMB", "B"}},
         [](const CPortSettings& s) {
             return s.scaling == wnd::ScalingMode::Integer && s.mute && s.musicVolume == 10 &&
                    s.keys.VirtualKeyOf(wnd::KeyCodeFromName("B")) == wnd::VK_SPACE;
         },
         {"HELIXMERE_MUSIC_VOLUME: expected a whole number from 0 to 100"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> warnings;
        const CPortSettings s = Parse(c.text, c.env, &warnings);
        EXPECT_TRUE(c.check(s));
        ASSERT_EQ(warnings.size(), c.warnings.size());
        for (size_t i = 0; i < warnings.size(); ++i) EXPECT_EQ(warnings[i].rfind(c.warnings[i], 0), 0u) << warnings[i];
    }
}

// A value of the setting's kind other than its default, so that reading it shows.
std::string OtherValue(const PortSetting& setting) {
    const CPortSettings defaults;
    for (const char* value : {"true", "false", "37", "stretch", "integer", "F7"}) {
        CPortSettings s;
        if (setting.apply(value, &s).empty() && !setting.same(s, defaults)) return value;
    }
    return {};
}

// Every row: its default is what its part starts with, and a value other than the default is
// read from the file and from HELIXMERE_<KEY>, which wins over the file; a bad value is named
// in either place, and nothing else changes.
TEST(PortSettingsTest, EverySettingIsReadFromTheFileAndFromItsVariable) {
    const CPortSettings defaults;
    for (const PortSetting& setting : kPortSettings) {
        const std::string key(setting.key);
        SCOPED_TRACE(key);
        CPortSettings fromDefault;
        EXPECT_EQ(setting.apply(setting.defaultValue, &fromDefault), "");
        EXPECT_TRUE(setting.same(fromDefault, defaults)) << "the table's default is not the part's";

        const std::string other = OtherValue(setting);
        ASSERT_FALSE(other.empty());
        CPortSettings expected;
        ASSERT_EQ(setting.apply(other, &expected), "");
        const std::string variable = PortSettingVariable(key);
        const auto others = [&](const CPortSettings& s) {
            for (const PortSetting& o : kPortSettings)
                if (o.key != setting.key && !o.same(s, defaults)) return std::string(o.key);
            return std::string();
        };
        struct Way {
            std::string text;
            Env env;
        };
        const Way ways[] = {{key + " = " + other + "\n", {}},
                            {"", {{variable, other}}},
                            {key + " = " + std::string(setting.defaultValue) + "\n", {{variable, " " + other + " "}}}};
        for (const Way& way : ways) {
            std::vector<std::string> warnings;
            const CPortSettings s = Parse(way.text, way.env, &warnings);
            EXPECT_TRUE(warnings.empty()) << warnings.front();
            EXPECT_TRUE(setting.same(s, expected)) << way.text;
            EXPECT_EQ(others(s), "") << way.text;
        }
        std::vector<std::string> warnings;
        const CPortSettings s = Parse(key + " = ~~\n", {{variable, "~~"}}, &warnings);
        ASSERT_EQ(warnings.size(), 2u);
        EXPECT_EQ(warnings[0].rfind("helixmere.conf:1: ", 0), 0u) << warnings[0];
        EXPECT_NE(warnings[0].find(key + " = ~~"), std::string::npos) << warnings[0];
        EXPECT_EQ(warnings[1].rfind(variable + ": ", 0), 0u) << warnings[1];
        EXPECT_TRUE(setting.same(s, defaults));
    }
}

TEST(PortSettingsTest, TheFileLivesUnderTheConfigHome) {
    setenv("XDG_CONFIG_HOME", "/tmp/somewhere", 1);
    EXPECT_EQ(PortSettingsFile(), "/tmp/somewhere/helixmere/helixmere.conf");
    setenv("XDG_CONFIG_HOME", "", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(PortSettingsFile(), "/home/player/.config/helixmere/helixmere.conf");
    unsetenv("XDG_CONFIG_HOME");
}

// "key_fire = X": the X key stands for the fire key, and holding that key fires in the
// simulator (the main shots fly), while the old Shift key no longer does anything.
TEST(PortSettingsTest, AReboundFireKeyFiresInTheSimulator) {
    std::vector<std::string> warnings;
    const CPortSettings s = Parse("key_fire = X\n", {}, &warnings);
    ASSERT_TRUE(warnings.empty());
    const int fire = s.keys.VirtualKeyOf(wnd::KeyCodeFromName("X"));
    ASSERT_EQ(fire, wnd::VK_SHIFT);
    EXPECT_EQ(s.keys.VirtualKeyOf(wnd::KeyCodeFromName("Right Shift")), 0);
    std::string name;
    for (const auto& [keyName, vk] : wnd::KeyScript::KeyNames())
        if (vk == fire) name = keyName;
    ASSERT_FALSE(name.empty());

    const std::filesystem::path dir = testsupport::FreshTestDir("port-settings");
    ASSERT_EQ(testsupport::RunSim({"--frames", "30", "--keys", "0-29:" + name, "--trace"}, dir), 0)
        << testsupport::Slurp(dir / "err");
    const std::string trace = testsupport::Slurp(dir / "out");
    const std::regex shots(R"("shots":\[(\d+),)");
    int most = 0;
    for (auto it = std::sregex_iterator(trace.begin(), trace.end(), shots); it != std::sregex_iterator(); ++it)
        most = std::max(most, std::stoi((*it)[1]));
    EXPECT_GT(most, 0) << "no main shot flew";
}

}  // namespace

// A file of many long bad lines gives twenty short warnings and one line counting the rest.
TEST(PortSettingsTest, ManyBadLinesGiveTwentyShortWarningsAndACount) {
    std::string text;
    for (int i = 0; i < 50; ++i) text += "no equals sign here " + std::string(1000, 'x') + "\n";
    std::vector<std::string> warnings;
    Parse(text, {}, &warnings);
    ASSERT_EQ(warnings.size(), 21u);
    for (size_t i = 0; i < 20; ++i) EXPECT_LT(warnings[i].size(), 160u) << warnings[i];
    EXPECT_EQ(warnings.back(), "... and 30 more lines that could not be used");
}
