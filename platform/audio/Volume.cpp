#include "platform/audio/Volume.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstring>

namespace audio {
namespace {

int MixerVolume(int percent) { return std::clamp(percent, 0, 100) * MIX_MAX_VOLUME / 100; }

bool MusicCanBeHeard() {
    const char* driver = SDL_GetCurrentAudioDriver();
    return driver != nullptr && std::strcmp(driver, "dummy") != 0 && Mix_VolumeMusic(-1) > 0;
}

}  // namespace

void SetVolumes(int musicPercent, int effectsPercent) {
    Mix_VolumeMusic(MixerVolume(musicPercent));
    // The master volume covers every channel, also those allocated later.
    Mix_MasterVolume(MixerVolume(effectsPercent));
    HoldMusicWhileUnheard();
}

void HoldMusicWhileUnheard() {
    if (MusicCanBeHeard()) {
        Mix_ResumeMusic();
    } else {
        Mix_PauseMusic();
    }
}

}  // namespace audio
