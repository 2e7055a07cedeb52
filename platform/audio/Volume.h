#pragma once

// The loudness of the music and of the clips, in percent of full (0 is silent). Holds for
// whatever plays from now on, while the audio device is open.

namespace audio {

void SetVolumes(int musicPercent, int effectsPercent);

}  // namespace audio
