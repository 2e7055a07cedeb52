#include "platform/audio/Volume.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace audio {
namespace {

int MixerVolume(int percent) { return std::clamp(percent, 0, 100) * MIX_MAX_VOLUME / 100; }

// The mixer's music volume is FluidSynth's gain (full volume is a gain of 1). At that gain the
// song, with the General MIDI soundfont the game installs, sums past full scale on its loudest
// beats; full music volume is this much below it, so that the song plays near -16 LUFS with
// its true peak under -1 dBTP.
constexpr double kMusicGainAtFull = 0.70;

int MusicVolume(int percent) {
    return static_cast<int>(std::lround(std::clamp(percent, 0, 100) * kMusicGainAtFull * MIX_MAX_VOLUME / 100.0));
}

bool MusicCanBeHeard() {
    const char* driver = SDL_GetCurrentAudioDriver();
    return driver != nullptr && std::strcmp(driver, "dummy") != 0 && Mix_VolumeMusic(-1) > 0;
}

}  // namespace

void SetVolumes(int musicPercent, int effectsPercent) {
    Mix_VolumeMusic(MusicVolume(musicPercent));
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
