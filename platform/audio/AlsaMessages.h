#pragma once

// While an AlsaMessagesMuted lives, ALSA's library (when SDL's audio runs on it) does not write
// its diagnostics to standard error. Opening the audio device on a machine without a sound card
// makes it print a screenful of them; the game says in one line that it runs without sound.

namespace audio {

class AlsaMessagesMuted {
public:
    AlsaMessagesMuted();
    ~AlsaMessagesMuted();
    AlsaMessagesMuted(const AlsaMessagesMuted&) = delete;
    AlsaMessagesMuted& operator=(const AlsaMessagesMuted&) = delete;

private:
    void* library_ = nullptr;  // ALSA's library, when it is already loaded
};

}  // namespace audio
