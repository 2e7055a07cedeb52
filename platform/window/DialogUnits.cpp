#include "platform/window/DialogUnits.h"

#include <imgui.h>

namespace wnd {

DialogUnits MeasureDialogUnits() {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const float width = ImGui::GetFont()->CalcTextSizeA(kDialogFontPixels, 1e9f, 0.0f, kLetters).x;
    // Rounded to whole pixels as a dialog manager does.
    const int meanWidth = (static_cast<int>(width) / 26 + 1) / 2;
    return {static_cast<float>(meanWidth) / 4.0f, kDialogFontPixels / 8.0f};
}

}  // namespace wnd
