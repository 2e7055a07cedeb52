#pragma once

// Dialog units of the dialogs drawn with Dear ImGui over the game's window: positions and sizes
// given in units of the dialogs' 9-point face, as a dialog template gives them.

namespace wnd {

// Text size of the dialogs' 9-point face.
constexpr float kDialogFontPixels = 12.0f;

// Pixels per dialog unit, from the face as a dialog manager measures it: a quarter of the mean
// width of the Latin letters across (in whole pixels), an eighth of the text height down.
struct DialogUnits {
    float x = 1.5f, y = 1.5f;
    float X(int units) const { return static_cast<float>(units) * x; }
    float Y(int units) const { return static_cast<float>(units) * y; }
};

// Needs a current ImGui context.
DialogUnits MeasureDialogUnits();

}  // namespace wnd
