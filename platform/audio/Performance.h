#pragma once

// The playback engine: the open audio device with its mixer. Songs play on the mixer's music
// stream, clips on its channels. Segments are downloaded before they can play.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/AlsaMessages.h"
#include "platform/audio/Segment.h"

namespace audio {

// Process-wide audio start and stop (counted: each start needs one stop). Start's result may be
// ignored: a failed start shows as a failing InitAudio.
bool StartAudio();
void StopAudio();

class Performance {
public:
    // nullptr when the mixer cannot synthesise Standard MIDI Files.
    static std::unique_ptr<Performance> Create();
    ~Performance();
    Performance(const Performance&) = delete;
    Performance& operator=(const Performance&) = delete;

    // Opens the audio device (44.1 kHz, 16-bit stereo) with `channels` clip channels; false when
    // there is no device, with the audio library's reason in *why when given. ALSA's own
    // messages stay quiet from here until CloseDown.
    bool InitAudio(uint32_t channels, std::string* why = nullptr);
    bool IsOpen() const { return open_; }

    bool Download(Segment& segment);
    void Unload(Segment& segment);

    // Plays a downloaded segment from its beginning, Repeats() times again after the first.
    // A song already playing is replaced. kSegfBeat starts at once.
    void PlaySegment(Segment& segment, uint32_t flags);
    void StopSegment(Segment& segment);
    void StopAll();
    bool IsPlaying(const Segment& segment) const;

    // Stops everything and closes the device. Idempotent.
    void CloseDown();

private:
    Performance() = default;
    bool open_ = false;
    std::unique_ptr<AlsaMessagesMuted> alsaMuted_;  // while the device is open (or being opened)
    const void* currentMusic_ = nullptr;
};

}  // namespace audio
