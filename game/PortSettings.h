#pragma once

// The port's own settings, around the game's rules: full screen, scaling, vsync, volumes, mute,
// pause on focus loss and the keyboard keys of the six game keys. Read from
// $XDG_CONFIG_HOME/helixmere/helixmere.conf (or ~/.config/helixmere/helixmere.conf), which never
// needs to exist; a variable HELIXMERE_<KEY> (the key in capitals) wins over the file's line. A
// bad line or value gives one warning and is left out; the rest still applies. Nothing is ever
// written back.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/KeyBindings.h"
#include "platform/window/PresentScaling.h"

struct CPortSettings {
    bool fullscreen = false;
    wnd::ScalingMode scaling = wnd::ScalingMode::Aspect;
    bool vsync = false;
    int musicVolume = 100;    // percent
    int effectsVolume = 100;  // percent
    bool mute = false;
    bool soundEffects = false;  // the three clips played during play
    bool pauseOnFocusLoss = false;
    bool sendReplay = true;  // the best run's record goes with a score sent to the ranking
    wnd::KeyBindings keys = wnd::KeyBindings::Defaults();
};

// The settings' keys, in the order the README lists them.
const std::vector<std::string>& PortSettingKeys();

// Reads the environment: the value of a variable, or nullptr when it is unset.
using EnvironmentLookup = std::function<const char*(const char*)>;

// The settings from a file's text (named `fileName` in warnings) and the environment. One line
// per warning in *warnings ("FILE:LINE: why: text", or "HELIXMERE_X: why").
CPortSettings ParsePortSettings(std::string_view text, const std::string& fileName, const EnvironmentLookup& env,
                                std::vector<std::string>* warnings);

// Where the settings file is looked for; empty when neither XDG_CONFIG_HOME nor HOME is set.
std::filesystem::path PortSettingsFile();

// Reads the settings file (when there is one) and the process environment.
CPortSettings LoadPortSettings(std::vector<std::string>* warnings);
