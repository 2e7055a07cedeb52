#pragma once

// The port's own settings, around the game's rules, declared once in kPortSettings: each row
// names its key, the field it sets (and so the part of the program it reaches), its default as
// it is written in the file, the values it takes and a one-line description. The reader
// (app/PortSettingsReader.h), the environment names, --help and the documentation test all
// follow that table.
//
// To add a setting: the field in its part below (or in the part's own options), one row in
// kPortSettings, and its line in the README's table and the man page's SETTINGS.

#include <cctype>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/GameApp.h"
#include "platform/config/TextLines.h"
#include "platform/window/KeyBindings.h"
#include "platform/window/KeyState.h"
#include "platform/window/Platform.h"
#include "platform/window/PresentScaling.h"

// The parts the settings reach, besides the window's own options (wnd::SdlPlatformOptions:
// full screen, scaling, vsync and the key bindings).
struct CAudioSettings {
    int musicVolume = 100;    // percent
    int effectsVolume = 100;  // percent
    bool mute = false;
};

// What the game program itself does around the game.
struct CProgramSettings {
    bool soundEffects = false;  // the three clips played during play
    bool pauseOnFocusLoss = false;
    bool sendReplay = true;  // the best run's record goes with a score sent to the ranking
};

// All settings: each part's fields, so that a row's field says which part it reaches and the
// program hands each part on as it is (the window's and the game's options are the platform's
// and the game's own; only the fields a row names are settings).
struct CPortSettings : wnd::SdlPlatformOptions, CAudioSettings, CProgramSettings, CGameOptions {};

// One setting. `apply` sets the field from a value and returns why it cannot (the warning's
// text), or empty; `same` compares the field of two settings.
struct PortSetting {
    std::string_view key;
    std::string_view defaultValue;  // as written in the file
    std::string_view values;        // what the setting takes
    std::string_view description;
    std::string (*apply)(std::string_view value, CPortSettings* s);
    bool (*same)(const CPortSettings& a, const CPortSettings& b);
};

namespace portsettings {

inline std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

inline std::optional<bool> ParseBool(std::string_view value) {
    const std::string v = Lower(value);
    if (v == "true" || v == "yes" || v == "on" || v == "1") return true;
    if (v == "false" || v == "no" || v == "off" || v == "0") return false;
    return std::nullopt;
}

inline std::optional<int> ParsePercent(std::string_view value) {
    int v = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    if (value.empty() || ec != std::errc() || end != value.data() + value.size() || v < 0 || v > 100)
        return std::nullopt;
    return v;
}

template <auto Field>
bool SameField(const CPortSettings& a, const CPortSettings& b) {
    return a.*Field == b.*Field;
}

template <auto Field>
std::string ApplySwitch(std::string_view value, CPortSettings* s) {
    const auto v = ParseBool(value);
    if (!v) return "expected true or false";
    s->*Field = *v;
    return {};
}

template <auto Field>
std::string ApplyPercent(std::string_view value, CPortSettings* s) {
    const auto v = ParsePercent(value);
    if (!v) return "expected a whole number from 0 to 100";
    s->*Field = *v;
    return {};
}

template <auto Field>
std::string ApplyScaling(std::string_view value, CPortSettings* s) {
    const auto mode = wnd::ScalingModeFromName(Lower(value));
    if (!mode) return "expected stretch, aspect or integer";
    s->*Field = *mode;
    return {};
}

// One or more SDL key names, separated by commas: "Left Shift, Right Shift".
template <int VirtualKey>
std::string ApplyKeys(std::string_view value, CPortSettings* s) {
    std::vector<int32_t> codes;
    std::string_view rest = value;
    while (true) {
        const size_t comma = rest.find(',');
        const std::string_view name = config::TrimBlanks(rest.substr(0, comma));
        const int32_t code = wnd::KeyCodeFromName(name);
        if (code == 0) return "unknown key name \"" + std::string(name) + "\" (use SDL's key names)";
        codes.push_back(code);
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    s->keys.Bind(VirtualKey, std::move(codes));
    return {};
}

template <int VirtualKey>
bool SameKeys(const CPortSettings& a, const CPortSettings& b) {
    return a.keys.KeysOf(VirtualKey) == b.keys.KeysOf(VirtualKey);
}

// The rows' kinds: a setting of each kind is written as Switch<&CPortSettings::field>(key,
// default, description).
template <auto Field>
constexpr PortSetting Switch(std::string_view key, std::string_view defaultValue, std::string_view description) {
    return {key, defaultValue, "true or false", description, &ApplySwitch<Field>, &SameField<Field>};
}

template <auto Field>
constexpr PortSetting Percent(std::string_view key, std::string_view defaultValue, std::string_view description) {
    return {key, defaultValue, "0 to 100", description, &ApplyPercent<Field>, &SameField<Field>};
}

template <auto Field>
constexpr PortSetting Scaling(std::string_view key, std::string_view defaultValue, std::string_view description) {
    return {key, defaultValue, "aspect, stretch or integer", description, &ApplyScaling<Field>, &SameField<Field>};
}

template <int VirtualKey>
constexpr PortSetting Keys(std::string_view key, std::string_view defaultValue, std::string_view description) {
    return {key,         defaultValue,           "SDL key names, separated by commas",
            description, &ApplyKeys<VirtualKey>, &SameKeys<VirtualKey>};
}

}  // namespace portsettings

// Every setting, in the order the README lists them.
inline constexpr PortSetting kPortSettings[] = {
    portsettings::Switch<&CPortSettings::fullscreen>("fullscreen", "false", "start in desktop full screen"),
    portsettings::Scaling<&CPortSettings::scaling>("scaling", "aspect", "how the picture fills the window"),
    portsettings::Switch<&CPortSettings::vsync>("vsync", "false", "presenting waits for the display's refresh"),
    portsettings::Percent<&CPortSettings::musicVolume>("music_volume", "100", "music loudness"),
    portsettings::Percent<&CPortSettings::effectsVolume>("effects_volume", "100", "sound clips' loudness"),
    portsettings::Switch<&CPortSettings::mute>("mute", "false", "no sound at all"),
    portsettings::Switch<&CPortSettings::soundEffects>("sound_effects", "false",
                                                       "play the start, hit and bomb clips under the music"),
    portsettings::Switch<&CPortSettings::pauseOnFocusLoss>("pause_on_focus_loss", "false",
                                                           "pause while another window has the keyboard"),
    portsettings::Switch<&CPortSettings::sendReplay>("send_replay", "true",
                                                     "send the best score's recorded run along with the score"),
    portsettings::Keys<wnd::VK_LEFT>("key_left", "Left", "the keys that steer left"),
    portsettings::Keys<wnd::VK_RIGHT>("key_right", "Right", "the keys that steer right"),
    portsettings::Keys<wnd::VK_UP>("key_up", "Up", "the keys that steer up"),
    portsettings::Keys<wnd::VK_DOWN>("key_down", "Down", "the keys that steer down"),
    portsettings::Keys<wnd::VK_SHIFT>("key_fire", "Left Shift, Right Shift", "the fire keys"),
    portsettings::Keys<wnd::VK_SPACE>("key_bomb", "Space", "the key that starts a game and launches the bomb"),
    portsettings::Keys<wnd::VK_PAUSE>("key_pause", "P, Pause",
                                      "the keys that pause the game and let it go on (the gamepad's Back button too)"),
};

// The row of `key`, or nullptr.
inline const PortSetting* FindPortSetting(std::string_view key) {
    for (const PortSetting& s : kPortSettings)
        if (s.key == key) return &s;
    return nullptr;
}

// The settings' keys, in the table's order.
inline const std::vector<std::string>& PortSettingKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k;
        for (const PortSetting& s : kPortSettings) k.emplace_back(s.key);
        return k;
    }();
    return keys;
}
