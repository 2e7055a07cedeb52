#pragma once

// The loudness of the music and of the clips, in percent of full (0 is silent). Holds for
// whatever plays from now on, while the audio device is open.

namespace audio {

void SetVolumes(int musicPercent, int effectsPercent);

// Pauses the mixer's music while none of it can be heard (SDL's dummy driver, or the music's
// volume at zero), so that the synthesiser does not run for nothing, and lets it go on
// otherwise. Starting a song lets the music go on, so it is called again after each start; the
// engine's clock runs on either way.
void HoldMusicWhileUnheard();

}  // namespace audio
