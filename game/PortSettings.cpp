/*
 * Builds one CPortSettings from the struct's defaults, the settings file and the environment, each
 * overwriting the one before. LoadPortSettings finds and reads the file, then ParsePortSettings
 * sends the file's entries and after them the variables through the same Apply, so both sources
 * obey the same value rules. Apply returns its complaint as text and leaves the setting alone; the
 * caller adds the file and line or the variable's name and carries on with the next setting.
 */
#include "game/PortSettings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/config/KeyValueFile.h"
#include "platform/config/SmallTextFile.h"
#include "platform/config/TextLines.h"
#include "platform/config/UserDirs.h"
#include "platform/window/KeyState.h"

namespace {

struct KeySetting {
    const char* key;
    int virtualKey;
};
// Both Apply and PortSettingKeys read this table, so a new row is accepted in the file and as an
// environment variable without further changes.
constexpr KeySetting kKeySettings[] = {{"key_left", wnd::VK_LEFT}, {"key_right", wnd::VK_RIGHT},
                                       {"key_up", wnd::VK_UP},     {"key_down", wnd::VK_DOWN},
                                       {"key_fire", wnd::VK_SHIFT}, {"key_bomb", wnd::VK_SPACE}};

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char is needed because tolower is undefined for negative char values,
    // which bytes above 127 can be.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::optional<bool> ParseBool(std::string_view value) {
    const std::string v = Lower(value);
    if (v == "true" || v == "yes" || v == "on" || v == "1") return true;
    if (v == "false" || v == "no" || v == "off" || v == "0") return false;
    return std::nullopt;
}

std::optional<int> ParsePercent(std::string_view value) {
    int v = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    // The whole text must be the number: "80" gives 80, while "80%" stops before the end and is
    // refused, as are "+80", "101" and an empty value.
    if (value.empty() || ec != std::errc() || end != value.data() + value.size() || v < 0 || v > 100)
        return std::nullopt;
    return v;
}

// Applies one setting; the reason it cannot, or empty.
std::string Apply(const std::string& key, std::string_view value, CPortSettings* s) {
    // The field is written only after the value has parsed, so a bad value keeps what an earlier
    // source or the default put there.
    const auto boolean = [&](bool* field) -> std::string {
        const auto v = ParseBool(value);
        if (!v) return "expected true or false";
        *field = *v;
        return {};
    };
    const auto percent = [&](int* field) -> std::string {
        const auto v = ParsePercent(value);
        if (!v) return "expected a whole number from 0 to 100";
        *field = *v;
        return {};
    };
    if (key == "fullscreen") return boolean(&s->fullscreen);
    if (key == "vsync") return boolean(&s->vsync);
    if (key == "mute") return boolean(&s->mute);
    if (key == "sound_effects") return boolean(&s->soundEffects);
    if (key == "pause_on_focus_loss") return boolean(&s->pauseOnFocusLoss);
    if (key == "send_replay") return boolean(&s->sendReplay);
    if (key == "music_volume") return percent(&s->musicVolume);
    if (key == "effects_volume") return percent(&s->effectsVolume);
    if (key == "scaling") {
        const auto mode = wnd::ScalingModeFromName(Lower(value));
        if (!mode) return "expected stretch, aspect or integer";
        s->scaling = *mode;
        return {};
    }
    for (const KeySetting& k : kKeySettings) {
        if (key != k.key) continue;
        // One or more SDL key names, separated by commas: "Left Shift, Right Shift".
        std::vector<int32_t> codes;
        std::string_view rest = value;
        while (true) {
            // For "Left Shift, Right Shift" the comma is at 10, giving "Left Shift" and then "
            // Right Shift", trimmed. Without a comma, substr takes all that remains and the loop
            // ends after this name.
            const size_t comma = rest.find(',');
            const std::string_view name = config::TrimBlanks(rest.substr(0, comma));
            const int32_t code = wnd::KeyCodeFromName(name);
            if (code == 0) return "unknown key name \"" + std::string(name) + "\" (use SDL's key names)";
            codes.push_back(code);
            if (comma == std::string_view::npos) break;
            rest = rest.substr(comma + 1);
        }
        // Reached only when every name in the list resolved; one unknown name returns earlier and
        // leaves the bindings as they were.
        s->keys.Bind(k.virtualKey, std::move(codes));
        return {};
    }
    return "unknown setting";
}

// For example, music_volume becomes HELIXMERE_MUSIC_VOLUME.
std::string EnvironmentName(const std::string& key) {
    std::string name = "HELIXMERE_";
    for (char c : key) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

// Built once, on the first call. ParsePortSettings looks up variables for these keys alone, so a
// key added to Apply but not here could be set only from the file.
const std::vector<std::string>& PortSettingKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k{"fullscreen", "scaling", "vsync", "music_volume", "effects_volume", "mute",
                                   "sound_effects", "pause_on_focus_loss", "send_replay"};
        for (const KeySetting& s : kKeySettings) k.emplace_back(s.key);
        return k;
    }();
    return keys;
}

CPortSettings ParsePortSettings(std::string_view text, const std::string& fileName, const EnvironmentLookup& env,
                                std::vector<std::string>* warnings) {
    CPortSettings settings;
    const config::KeyValueText parsed = config::ParseKeyValueText(text);
    // The file's warnings in line order.
    std::vector<std::pair<int, std::string>> fileWarnings;
    for (const config::BadLine& bad : parsed.bad) fileWarnings.emplace_back(bad.line, bad.why + ": " + config::Excerpt(bad.text));
    for (const config::Entry& e : parsed.entries) {
        const std::string why = Apply(e.key, e.value, &settings);
        if (!why.empty()) fileWarnings.emplace_back(e.line, why + ": " + config::Excerpt(e.key + " = " + e.value));
    }
    // Malformed lines and refused values were gathered in two passes; sorting by line merges them,
    // and the stable sort keeps the gathering order within a line.
    std::stable_sort(fileWarnings.begin(), fileWarnings.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [line, text] : fileWarnings) warnings->push_back(fileName + ":" + std::to_string(line) + ": " + text);
    // Given as a variable, a setting wins over the file's line; an empty variable counts as unset.
    for (const std::string& key : PortSettingKeys()) {
        const std::string name = EnvironmentName(key);
        // An empty lookup function is allowed and means that no variable is set.
        const char* value = env ? env(name.c_str()) : nullptr;
        if (value == nullptr || *value == '\0') continue;
        // A refused variable leaves the value from the file or the default in force.
        const std::string why = Apply(key, config::TrimBlanks(value), &settings);
        if (!why.empty()) warnings->push_back(name + ": " + why + ": " + config::Excerpt(value));
    }
    // Done after both sources, so the cap covers the file's and the variables' warnings together.
    config::CapWarnings(warnings);
    return settings;
}

std::filesystem::path PortSettingsFile() {
    const std::filesystem::path home = config::ConfigHome();
    // An empty home is passed on as it is; appending to it would give a path relative to the
    // working directory.
    return home.empty() ? home : home / "helixmere" / "helixmere.conf";
}

CPortSettings LoadPortSettings(std::vector<std::string>* warnings) {
    const std::filesystem::path file = PortSettingsFile();
    std::string text;
    std::error_code ec;
    // With the error code exists does not throw, and a path that cannot be examined counts as
    // absent, without a warning.
    if (!file.empty() && std::filesystem::exists(file, ec)) {
        std::string why;
        if (!config::ReadSmallTextFile(file, &text, &why)) {
            warnings->push_back(file.string() + ": cannot be read (" + why + "); using the defaults");
        }
    }
    // Runs even when there is no file: the text is then empty, and the variables apply on top of
    // the defaults.
    return ParsePortSettings(text, file.string(), [](const char* name) { return std::getenv(name); }, warnings);
}
