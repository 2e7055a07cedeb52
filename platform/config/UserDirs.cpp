/*
 * Resolves each directory from its own variable, then from HOME, through one shared helper that
 * only builds paths and touches no disk.
 */
#include "platform/config/UserDirs.h"

#include <cstdlib>

namespace config {
namespace {

std::filesystem::path FromEnvironment(const char* variable, const char* underHome) {
    const char* value = std::getenv(variable);
    // An empty variable counts as unset; any other value is returned unchanged, even a relative
    // one.
    if (value != nullptr && *value != '\0') return value;
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return std::filesystem::path(home) / underHome;
    return {};
}

}  // namespace

std::filesystem::path ConfigHome() { return FromEnvironment("XDG_CONFIG_HOME", ".config"); }

std::filesystem::path DataHome() { return FromEnvironment("XDG_DATA_HOME", ".local/share"); }

std::filesystem::path PicturesDir() { return FromEnvironment("XDG_PICTURES_DIR", "Pictures"); }

}  // namespace config
