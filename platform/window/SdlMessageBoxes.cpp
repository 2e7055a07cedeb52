/*
 * Shows a message in SDL's simple box, attached to the owner window while that is alive, and
 * prints it to stderr if the box fails.
 */
#include <SDL.h>

#include <cstdio>
#include <string>

#include "platform/window/MessageBox.h"
#include "platform/window/Window.h"

namespace wnd {
namespace {

class SdlMessageBoxes final : public MessageBoxes {
public:
    int Show(Window* owner, std::string_view text, std::string_view caption, MessageBoxIcon icon) override {
        Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
        if (icon == MessageBoxIcon::Error) flags = SDL_MESSAGEBOX_ERROR;
        if (icon == MessageBoxIcon::Warning) flags = SDL_MESSAGEBOX_WARNING;
        // A string_view need not end in a null character, but SDL takes C strings, hence the
        // copies.
        const std::string t(text), c(caption);
        SDL_Window* parent = nullptr;
        if (owner != nullptr && owner->IsAlive()) parent = static_cast<SDL_Window*>(owner->NativeHandle());
        if (SDL_ShowSimpleMessageBox(flags, c.c_str(), t.c_str(), parent) != 0) {
            // No box can be shown here (no display): the text still reaches the user.
            std::fprintf(stderr, "%s%s%s\n", c.c_str(), c.empty() ? "" : ": ", t.c_str());
        }
        // The simple box offers a single button, so closing it and failing to show it give the
        // same answer.
        return IDOK;
    }
};

}  // namespace

std::unique_ptr<MessageBoxes> CreateSdlMessageBoxes() { return std::make_unique<SdlMessageBoxes>(); }

}  // namespace wnd
