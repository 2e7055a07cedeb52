#pragma once

// What every Helixmere program does with its command line around its own options: --help
// prints the usage on standard output, --version prints "<program> <version>", both exit 0; a
// command line the program cannot use gets one line on standard error and exit status 2.
// Header-only, standard library only: the game, the tools and the ranking server share it.

#include <cstdio>
#include <string>
#include <string_view>

#include "HelixmereVersion.h"

namespace programflags {

inline constexpr int kExitBadUsage = 2;

// An argument split at its first '=' when it is a long option ("--frames=6"); any other
// argument is all name.
struct Argument {
    std::string name;
    std::string value;
    bool hasValue = false;
};

inline Argument SplitArgument(std::string_view arg) {
    Argument a;
    const size_t eq = arg.find('=');
    if (arg.substr(0, 2) == "--" && eq != std::string_view::npos) {
        a.name = arg.substr(0, eq);
        a.value = arg.substr(eq + 1);
        a.hasValue = true;
    } else {
        a.name = arg;
    }
    return a;
}

// True for an argument that names an option ("-x", "--name"), not an operand ("file", "-").
inline bool IsOption(std::string_view arg) { return arg.size() > 1 && arg.front() == '-'; }

// The value of option `a`: the one given inline ("--out=x") or else the next argument, which
// `i` then steps past. False when there is none or it is empty.
inline bool TakeValue(Argument& a, int argc, const char* const* argv, int& i) {
    if (!a.hasValue) {
        if (i + 1 >= argc) return false;
        a.value = argv[++i];
        a.hasValue = true;
    }
    return !a.value.empty();
}

inline std::string UnknownOption(std::string_view arg) { return "unknown option: " + std::string(arg); }

inline int PrintUsage(const char* usage) {
    std::fputs(usage, stdout);
    return 0;
}

inline int PrintVersion(const char* program) {
    std::printf("%s %s\n", program, kHelixmereVersion);
    return 0;
}

// "<program>: <why> (try --help)" on standard error; returns the exit status for it.
inline int BadUsage(const char* program, const std::string& why) {
    std::fprintf(stderr, "%s: %s (try --help)\n", program, why.c_str());
    return kExitBadUsage;
}

}  // namespace programflags
