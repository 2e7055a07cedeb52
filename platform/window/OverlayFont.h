#pragma once

// The face the menu bar and dialogs are drawn with: a Japanese proportional Gothic (IPAPGothic,
// the metric match of the dialogs' face), found through fontconfig.

#include <string>

namespace wnd {

// The font file of IPAPGothic, or of another face that covers Japanese; empty when there is none.
std::string FindOverlayFontFile();

// Pixel size of the overlay text; the menu bar is this plus its frame padding high.
constexpr float kOverlayFontPixels = 14.0f;

}  // namespace wnd
