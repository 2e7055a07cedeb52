#pragma once

// The XDG base and user directories the game uses: where its settings file lives, where
// saved runs and screenshots go. Read from the environment; an unset or empty variable falls back to the
// conventional place under $HOME. Empty when neither is known.

#include <filesystem>

namespace config {

// $XDG_CONFIG_HOME, else ~/.config.
std::filesystem::path ConfigHome();
// $XDG_DATA_HOME, else ~/.local/share.
std::filesystem::path DataHome();
// $XDG_PICTURES_DIR, else ~/Pictures.
std::filesystem::path PicturesDir();

}  // namespace config
