// helixmere-iconpng: writes the program icon as a square PNG of a given size, for the icon
// theme. Run at build time on resources/icon.bmp.
//   helixmere-iconpng INPUT SIZE OUTPUT.png

#include <stb_image.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Lets unique_ptr hand the pixels back to stb_image, which allocated them, on each way out of
// main.
struct FreeImage {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

// Whole multiples keep the pixel art sharp; other sizes are filtered.
std::vector<unsigned char> Scale(const stbi_uc* rgba, int width, int height, int size) {
    // Widened before multiplying; four bytes per RGBA pixel.
    std::vector<unsigned char> out(static_cast<std::size_t>(size) * size * 4);
    // Both sides must divide the size. Going from 16 to 48, output column 5 reads source column 5
    // * 16 / 48 = 1, so each source pixel becomes a 3 by 3 block.
    if (size % width == 0 && size % height == 0) {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                std::memcpy(&out[(static_cast<std::size_t>(y) * size + x) * 4],
                            &rgba[(static_cast<std::size_t>(y * height / size) * width + x * width / size) * 4], 4);
        return out;
    }
    // A stride of 0 means tightly packed rows. An empty result is how main learns that the resize
    // failed.
    if (stbir_resize_uint8(rgba, width, height, 0, out.data(), size, size, 0, 4) == 0) out.clear();
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: helixmere-iconpng INPUT SIZE OUTPUT.png\n");
        // Exit status 2 stands for bad arguments, 1 for a failure to read, scale or write.
        return 2;
    }
    int size = 0;
    const char* sizeText = argv[2];
    const auto [end, error] = std::from_chars(sizeText, sizeText + std::strlen(sizeText), size);
    // from_chars stops at the first character it cannot use, so "64px" parses as 64 and is
    // rejected because end is not at the terminator.
    if (error != std::errc() || *end != '\0' || size < 1 || size > 4096) {
        std::fprintf(stderr, "helixmere-iconpng: bad size \"%s\" (1 to 4096)\n", sizeText);
        return 2;
    }
    int width = 0, height = 0, channels = 0;
    // The final 4 forces RGBA whatever the file holds, which Scale and the PNG writer rely on.
    const std::unique_ptr<stbi_uc, FreeImage> rgba(stbi_load(argv[1], &width, &height, &channels, 4));
    if (!rgba) {
        std::fprintf(stderr, "helixmere-iconpng: cannot read %s: %s\n", argv[1], stbi_failure_reason());
        return 1;
    }
    const std::vector<unsigned char> scaled = Scale(rgba.get(), width, height, size);
    if (scaled.empty()) {
        std::fprintf(stderr, "helixmere-iconpng: cannot scale %s to %d\n", argv[1], size);
        return 1;
    }
    if (stbi_write_png(argv[3], size, size, 4, scaled.data(), size * 4) == 0) {
        std::fprintf(stderr, "helixmere-iconpng: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
