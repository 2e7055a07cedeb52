#pragma once

// A picture the tests look at (a part of the screen, a back buffer read back): top-down RGBA
// rows, and a count of the pixels in a rectangle that pass a colour test.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

struct Picture {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;

    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    // Pixels inside [x0, x1) x [y0, y1), clipped to the picture, for which the test holds.
    template <typename Test>
    int Count(int x0, int y0, int x1, int y1, Test test) const {
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) n += test(At(x, y)) ? 1 : 0;
        return n;
    }
};

}  // namespace testsupport
