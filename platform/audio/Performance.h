#pragma once

// The playback engine: the open audio device with its mixer. Songs play on the mixer's music
// stream, clips on its channels. Segments are downloaded before they can play.
//
// The engine keeps time as the number of sample frames mixed since the device opened. With
// nothing playing that could set another, its tempo is 120 beats a minute, so a beat is half a
// second and the beats fall on every 22050th frame. The mixer works in chunks of 1050 frames, 21
// to a beat, so a song cued for the next beat starts on the beat's very frame.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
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
    // Never nullptr; without a MIDI synthesiser in the mixer, songs cannot be built (clips can).
    static std::unique_ptr<Performance> Create();
    ~Performance();
    Performance(const Performance&) = delete;
    Performance& operator=(const Performance&) = delete;

    // Opens the audio device (44.1 kHz, 16-bit stereo) with `channels` clip channels; false when
    // there is no device, with the audio library's reason in *why when given. ALSA's own
    // messages stay quiet from here until CloseDown.
    bool InitAudio(uint32_t channels, std::string* why = nullptr);
    bool IsOpen() const { return open_; }
    bool SynthesisesMidi() const { return midi_; }

    // The engine's clock: frames mixed since the device opened (0 while it is closed), and the
    // length of a beat in frames.
    uint64_t FramesMixed() const { return framesMixed_.load(); }
    static constexpr uint64_t kFramesPerBeat = 22050;
    static constexpr uint64_t kFramesPerChunk = 1050;  // frames the mixer mixes at a time
    // The first beat boundary after `frame`. The chunk from FramesMixed() on may already be in
    // the mixer, so a song cued now can start on NextBeat(FramesMixed()) at the earliest.
    static uint64_t NextBeat(uint64_t frame) { return (frame / kFramesPerBeat + 1) * kFramesPerBeat; }
    // The frame the last song cued for a beat starts (or started) on; 0 before any.
    uint64_t CuedStart() const {
        std::lock_guard lock(songMutex_);
        return cuedStart_;
    }

    bool Download(Segment& segment);
    void Unload(Segment& segment);

    // Plays a downloaded segment from its beginning, Repeats() times again after the first.
    // A song already playing is replaced. With kSegfBeat a song starts on the next beat boundary
    // (the one at NextBeat(FramesMixed())) and counts as playing from now; clips start at once.
    void PlaySegment(Segment& segment, uint32_t flags);
    void StopSegment(Segment& segment);
    void StopAll();
    bool IsPlaying(const Segment& segment) const;
    // Whether the music is held because none of it can be heard (see HoldMusicWhileUnheard):
    // a held song is not synthesised and keeps its place.
    bool MusicHeld() const;

    // Stops everything and closes the device. Idempotent.
    void CloseDown();

private:
    // A song waiting for its beat: the mixer's song, its play count and the frame it starts on.
    struct Cue {
        void* music = nullptr;
        int plays = 0;
        uint64_t frame = 0;
    };

    explicit Performance(bool midi) : midi_(midi) {}
    // Runs on the audio thread after each chunk is mixed: advances the clock and starts a cued
    // song when the next chunk begins on its beat.
    static void AfterMix(void* self, uint8_t* stream, int bytes);
    // Forgets the cue and the current song when they are `music` (any when nullptr); true when
    // `music` was the current song.
    bool Forget(const void* music);

    const bool midi_;
    bool open_ = false;
    std::unique_ptr<AlsaMessagesMuted> alsaMuted_;  // while the device is open (or being opened)
    int bytesPerFrame_ = 4;
    std::atomic<uint64_t> framesMixed_{0};
    // Guards the cue and the current song between the caller's thread and the audio thread. The
    // audio thread takes it while holding the mixer's own lock, so the caller's thread makes no
    // mixer call while it holds this one.
    mutable std::mutex songMutex_;
    Cue cue_;
    uint64_t cuedStart_ = 0;
    const void* currentMusic_ = nullptr;
};

}  // namespace audio
