// libFuzzer target: the sound loader (Standard MIDI songs and RIFF WAVE clips) on arbitrary
// bytes, with SDL's silent audio driver. Any input may be refused; none may crash or read out
// of bounds.

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/audio/Loader.h"

namespace {

// The mixer and the loader, opened once for the whole run.
const audio::Loader* OpenLoader() {
    static std::unique_ptr<audio::Loader> loader = [] {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (SDL_Init(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
            std::abort();  // no mixer: nothing here could be tested
        }
        Mix_Init(MIX_INIT_MID);
        return audio::Loader::Create();
    }();
    return loader.get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const audio::Loader* loader = OpenLoader();
    if (loader == nullptr) return 0;
    auto segment = loader->LoadSegment({data, size});
    (void)segment;
    return 0;
}
