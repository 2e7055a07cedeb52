/*
 * Computes where a picture lands inside an area and whether it can be drawn unfiltered. Each mode
 * only chooses a size; centring and the filter choice then follow from that size in common code.
 * Nothing is kept between calls, and an empty picture or area gives an empty rectangle.
 */
#include "platform/window/PresentScaling.h"

#include <algorithm>
#include <cstdint>

namespace wnd {

std::optional<ScalingMode> ScalingModeFromName(std::string_view name) {
    if (name == "stretch") return ScalingMode::Stretch;
    if (name == "aspect") return ScalingMode::Aspect;
    if (name == "integer") return ScalingMode::Integer;
    return std::nullopt;
}

bool IsWholeMultiple(int pictureWidth, int pictureHeight, int width, int height) {
    return pictureWidth > 0 && pictureHeight > 0 && width > 0 && height > 0 && width % pictureWidth == 0 &&
           height % pictureHeight == 0;
}

PresentRect PlacePicture(ScalingMode mode, int pictureWidth, int pictureHeight, int areaWidth, int areaHeight) {
    PresentRect r;
    if (pictureWidth <= 0 || pictureHeight <= 0 || areaWidth <= 0 || areaHeight <= 0) return r;
    switch (mode) {
        case ScalingMode::Stretch:
            r.width = areaWidth;
            r.height = areaHeight;
            break;
        case ScalingMode::Aspect: {
            // Whichever side limits: compare areaWidth / areaHeight with the picture's ratio exactly.
            const int64_t wide = int64_t{areaWidth} * pictureHeight, tall = int64_t{areaHeight} * pictureWidth;
            // Cross products avoid rounding: 640x480 in 1920x1080 compares 921600 with 691200, so
            // the height limits and the picture becomes 1440x1080.
            if (wide >= tall) {
                r.height = areaHeight;
                // Adding half the divisor rounds to the nearest pixel.
                r.width = static_cast<int>((int64_t{areaHeight} * pictureWidth + pictureHeight / 2) / pictureHeight);
            } else {
                r.width = areaWidth;
                r.height = static_cast<int>((int64_t{areaWidth} * pictureHeight + pictureWidth / 2) / pictureWidth);
            }
            break;
        }
        case ScalingMode::Integer: {
            // 640x480 in 1920x1080 fits 3 times across and 2 times down, so the scale is 2.
            const int scale = std::max(1, std::min(areaWidth / pictureWidth, areaHeight / pictureHeight));
            r.width = pictureWidth * scale;
            r.height = pictureHeight * scale;
            break;
        }
    }
    // Centred; a picture larger than the area (integer mode at 1x) is cut evenly on both sides.
    r.x = (areaWidth - r.width) / 2;
    r.y = (areaHeight - r.height) / 2;
    // Tested on the final size, so stretch and aspect also get nearest filtering when they happen
    // to land on whole multiples.
    r.nearest = IsWholeMultiple(pictureWidth, pictureHeight, r.width, r.height);
    return r;
}

}  // namespace wnd
