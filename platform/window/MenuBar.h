#pragma once

// Draws a window's menu bar with Dear ImGui inside the current ImGui frame: bar entries left to
// right, blank spacers as narrow commands of their own, drop-downs with their items, grayed items
// drawn disabled. A chosen command is handed to `onCommand`.

#include <cstdint>
#include <functional>

#include "platform/window/Menu.h"

namespace wnd {

// `enabled` false draws the whole bar disabled (while a modal runs).
void DrawMenuBar(const Menu& menu, bool enabled, const std::function<void(uint16_t id)>& onCommand);

}  // namespace wnd
