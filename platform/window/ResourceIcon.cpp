/*
 * Turns the embedded icon bitmap into plain pixels: the table's bytes are decoded by SDL,
 * converted to ARGB8888 and copied row by row into the caller's vector. The failing returns come
 * before the outputs are written, so a failed load leaves them as they were.
 */
#include "platform/window/ResourceIcon.h"

#include <SDL.h>

#include <algorithm>

#include "platform/window/ResourceTable.h"

namespace wnd {
namespace {

constexpr int kGameIconResource = 101;
constexpr const char* kGameIconFile = "icon.bmp";

}  // namespace

bool LoadResourceIcon(int resourceId, std::vector<uint32_t>* argb, int* width, int* height) {
    if (resourceId != kGameIconResource) return false;
    const auto bytes = platform::ResourceTable::Executable().Find("ICON", kGameIconFile);
    if (!bytes || bytes->empty()) return false;
    SDL_RWops* stream = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    if (stream == nullptr) return false;
    // The 1 hands the stream to SDL, which closes it even when decoding fails.
    SDL_Surface* loaded = SDL_LoadBMP_RW(stream, 1);
    if (loaded == nullptr) return false;
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (surface == nullptr) return false;
    argb->resize(static_cast<size_t>(surface->w) * static_cast<size_t>(surface->h));
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y) {
        // Pitch counts bytes and may include padding, while the vector is packed at w pixels per
        // row.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                            static_cast<size_t>(y) * surface->pitch);
        std::copy(row, row + surface->w, argb->begin() + static_cast<ptrdiff_t>(y) * surface->w);
    }
    SDL_UnlockSurface(surface);
    *width = surface->w;
    *height = surface->h;
    SDL_FreeSurface(surface);
    return true;
}

}  // namespace wnd
