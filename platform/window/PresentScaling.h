#pragma once

// Where the back buffer goes in the window: the rectangle of the area below the menu bar that
// the picture fills, by the scaling mode, and the filter that keeps it sharp. Bars around the
// rectangle are black.

#include <optional>
#include <string_view>

namespace wnd {

enum class ScalingMode {
    Stretch,  // the whole area, whatever its shape
    Aspect,   // as large as fits with the picture's shape kept
    Integer,  // the largest whole multiple that fits (1x when even that does not)
};

// "stretch", "aspect", "integer"; nothing for any other name.
std::optional<ScalingMode> ScalingModeFromName(std::string_view name);

struct PresentRect {
    int x = 0, y = 0, width = 0, height = 0;  // inside the area, origin at its lower left
    bool nearest = false;                     // whole multiples: nearest filtering, else linear
};

// The picture of `pictureWidth` x `pictureHeight` in an area of `areaWidth` x `areaHeight`.
PresentRect PlacePicture(ScalingMode mode, int pictureWidth, int pictureHeight, int areaWidth, int areaHeight);

// True when the picture is shown at whole multiples of its size on both axes.
bool IsWholeMultiple(int pictureWidth, int pictureHeight, int width, int height);

}  // namespace wnd
