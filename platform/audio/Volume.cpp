#include "platform/audio/Volume.h"

#include <SDL_mixer.h>

#include <algorithm>

namespace audio {
namespace {

int MixerVolume(int percent) { return std::clamp(percent, 0, 100) * MIX_MAX_VOLUME / 100; }

}  // namespace

void SetVolumes(int musicPercent, int effectsPercent) {
    Mix_VolumeMusic(MixerVolume(musicPercent));
    // The master volume covers every channel, also those allocated later.
    Mix_MasterVolume(MixerVolume(effectsPercent));
}

}  // namespace audio
