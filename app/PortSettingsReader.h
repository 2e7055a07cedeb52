#pragma once

// Reads the settings of kPortSettings (app/PortSettings.h) from
// $XDG_CONFIG_HOME/helixmere/helixmere.conf (or ~/.config/helixmere/helixmere.conf), which never
// needs to exist; a variable HELIXMERE_<KEY> (the key in capitals) wins over the file's line. A
// bad line or value gives one warning and is left out; the rest still applies. Nothing is ever
// written back.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/PortSettings.h"
#include "platform/config/KeyValueFile.h"
#include "platform/config/SmallTextFile.h"
#include "platform/config/TextLines.h"
#include "platform/config/UserDirs.h"

// Applies one setting; the reason it cannot (the warning's text), or empty.
inline std::string ApplyPortSetting(std::string_view key, std::string_view value, CPortSettings* settings) {
    const PortSetting* setting = FindPortSetting(key);
    return setting == nullptr ? "unknown setting" : setting->apply(value, settings);
}

// The variable that gives a setting: HELIXMERE_ and the key in capitals.
inline std::string PortSettingVariable(std::string_view key) {
    std::string name = "HELIXMERE_";
    for (char c : key) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// Reads the environment: the value of a variable, or nullptr when it is unset.
using EnvironmentLookup = std::function<const char*(const char*)>;

// The settings from a file's text (named `fileName` in warnings) and the environment. One line
// per warning in *warnings ("FILE:LINE: why: text", or "HELIXMERE_X: why: text").
inline CPortSettings ParsePortSettings(std::string_view text, const std::string& fileName, const EnvironmentLookup& env,
                                       std::vector<std::string>* warnings) {
    CPortSettings settings;
    const config::KeyValueText parsed = config::ParseKeyValueText(text);
    // The file's warnings in line order.
    std::vector<std::pair<int, std::string>> fileWarnings;
    for (const config::BadLine& bad : parsed.bad)
        fileWarnings.emplace_back(bad.line, bad.why + ": " + config::Excerpt(bad.text));
    for (const config::Entry& e : parsed.entries) {
        const std::string why = ApplyPortSetting(e.key, e.value, &settings);
        if (!why.empty()) fileWarnings.emplace_back(e.line, why + ": " + config::Excerpt(e.key + " = " + e.value));
    }
    std::stable_sort(fileWarnings.begin(), fileWarnings.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [line, why] : fileWarnings)
        warnings->push_back(fileName + ":" + std::to_string(line) + ": " + why);
    // Given as a variable, a setting wins over the file's line; an empty variable counts as unset.
    for (const PortSetting& setting : kPortSettings) {
        const std::string name = PortSettingVariable(setting.key);
        const char* value = env ? env(name.c_str()) : nullptr;
        if (value == nullptr || *value == '\0') continue;
        const std::string why = setting.apply(config::TrimBlanks(value), &settings);
        if (!why.empty()) warnings->push_back(name + ": " + why + ": " + config::Excerpt(value));
    }
    config::CapWarnings(warnings);
    return settings;
}

// Where the settings file is looked for; empty when neither XDG_CONFIG_HOME nor HOME is set.
inline std::filesystem::path PortSettingsFile() {
    const std::filesystem::path home = config::ConfigHome();
    return home.empty() ? home : home / "helixmere" / "helixmere.conf";
}

// Reads the settings file (when there is one) and the process environment.
inline CPortSettings LoadPortSettings(std::vector<std::string>* warnings) {
    const std::filesystem::path file = PortSettingsFile();
    std::string text;
    std::error_code ec;
    if (!file.empty() && std::filesystem::exists(file, ec)) {
        std::string why;
        if (!config::ReadSmallTextFile(file, &text, &why)) {
            warnings->push_back(file.string() + ": cannot be read (" + why + "); using the defaults");
        }
    }
    return ParsePortSettings(
        text, file.string(), [](const char* name) { return std::getenv(name); }, warnings);
}

// The settings part of --help: each key with its default, what it does and what it takes.
inline std::string PortSettingsHelp() {
    std::string help = "Settings, as KEY = VALUE lines in the settings file or as variables HELIXMERE_KEY:\n";
    for (const PortSetting& s : kPortSettings) {
        help += "  " + std::string(s.key) + " = " + std::string(s.defaultValue) + "\n";
        help += "      " + std::string(s.description) + " (" + std::string(s.values) + ")\n";
    }
    return help;
}
