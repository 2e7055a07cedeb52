/*
 * Turns argv into a GameCommandLine in one pass and stops at the first argument it cannot accept,
 * with the reason in *error. Nothing is printed or opened here: help and version are only flags
 * for the caller, while CGameProgram later opens the record and trace files by the names kept
 * here. An empty file name stands for an option that was not given.
 */
#pragma once

// The game's command line: --help, --version, --record FILE, --replay FILE and --trace FILE. An option of its
// own goes into GameCommandLine, kGameUsage and one branch of ParseGameCommandLine.
// Header-only: the game program is built from app/main.cpp alone.

#include <string>

#include "tools/common/ProgramFlags.h"

inline constexpr const char* kGameProgram = "helixmere";

// The keys named here are the defaults of the key_ rows in kPortSettings, so a changed default
// there needs this text changed too. The settings list it mentions is not part of this string;
// PortSettingsHelp() builds one.
inline constexpr const char* kGameUsage =
    "usage: helixmere [--record FILE | --replay FILE] [--trace FILE] [--help] [--version]\n"
    "Helixmere, a 3D shoot-'em-up. Settings: ~/.config/helixmere/helixmere.conf and environment\n"
    "variables: see helixmere(6) and the list below. \"Send Score\" says \"Send OK!\" only when the ranking server\n"
    "took the score; otherwise it says why, and the score can be sent again. With send_replay = true\n"
    "(the default) the best score's recorded run goes along, so that the ranking can verify and show\n"
    "it. Every game is recorded in memory: F9 saves the best score's run to\n"
    "$XDG_DATA_HOME/helixmere/runs/ (~/.local/share/helixmere/runs/), F12 a screenshot.\n"
    "Keys: arrows steer, Shift fires, Space starts and bombs, P or Pause pauses and goes on\n"
    "(setting key_pause), F9 saves the best run, F11 full screen, F12 screenshot.\n"
    "  --record FILE  write the run's seed and keys to FILE (replay: helixmere-sim --keys FILE --trace)\n"
    "  --replay FILE  watch a recorded run (--record, F9 or the ranking's download): Space pauses,\n"
    "                 Right arrow (or the pad's right shoulder) held runs four times faster\n"
    "  --trace FILE   write one JSON line per frame to FILE, as helixmere-sim --trace prints them\n"
    "  --help         show this help and exit\n"
    "  --version      show the version and exit\n";

struct GameCommandLine {
    bool help = false;
    bool version = false;
    // When set, GameOptionsOf also fixes the seed up front, because the recorder writes it out.
    std::string recordFile;
    std::string replayFile;
    std::string traceFile;
};

// False with the reason in *error on an option the game does not know or an argument it does
// not take.
inline bool ParseGameCommandLine(int argc, const char* const* argv, GameCommandLine* commandLine, std::string* error) {
    // Filled apart from *commandLine, so a failed parse leaves the caller's values untouched.
    GameCommandLine c;
    for (int i = 1; i < argc; ++i) {
        programflags::Argument arg = programflags::SplitArgument(argv[i]);
        // Tested before the branches below, which would otherwise accept the flag and silently
        // drop its value.
        if ((arg.name == "--help" || arg.name == "-h" || arg.name == "--version") && arg.hasValue) {
            *error = arg.name + " takes no value";
            return false;
        }
        if (arg.name == "--help" || arg.name == "-h") {
            c.help = true;
        } else if (arg.name == "--version") {
            c.version = true;
        } else if (arg.name == "--record" || arg.name == "--replay" || arg.name == "--trace") {
            // A repeated option overwrites the earlier name: --trace a --trace b leaves b.
            if (!programflags::TakeValue(arg, argc, argv, i)) {
                *error = arg.name + " needs a file";
                return false;
            }
            (arg.name == "--record" ? c.recordFile : arg.name == "--replay" ? c.replayFile : c.traceFile) = arg.value;
        } else if (programflags::IsOption(arg.name)) {
            *error = programflags::UnknownOption(argv[i]);
            return false;
        } else {
            *error = "unexpected argument '" + arg.name + "'";
            return false;
        }
    }
    // Checked after the loop, so the order of the two options does not matter; --trace goes with
    // either.
    if (!c.recordFile.empty() && !c.replayFile.empty()) {
        *error = "--record and --replay cannot be used together";
        return false;
    }
    *commandLine = c;
    return true;
}
