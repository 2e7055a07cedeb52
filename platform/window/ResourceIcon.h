#pragma once

// Icons from the executable's compiled-in resources, decoded for drawing.

#include <cstdint>
#include <vector>

namespace wnd {

// The image of icon `resourceId` from the executable's resources (32-bit ARGB, rows top down);
// false when there is none or it cannot be decoded. Fits SdlWindowSystem::SetIconLoader too.
bool LoadResourceIcon(int resourceId, std::vector<uint32_t>* argb, int* width, int* height);

}  // namespace wnd
