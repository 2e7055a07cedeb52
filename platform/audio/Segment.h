#pragma once

// A piece of sound built from bytes in memory: a song (Standard MIDI File, synthesised with the
// loader's soundfont) or a clip (RIFF WAVE PCM). Built by audio::Loader, played by
// audio::Performance.

#include <cstdint>
#include <memory>
#include <vector>

namespace audio {

// Repeat count that loops until the segment is stopped.
constexpr uint32_t kRepeatInfinite = 0xFFFFFFFFu;
// Play flag: start on the next beat boundary of the performance's clock.
constexpr uint32_t kSegfBeat = 0x1000u;

enum class SegmentKind { Music, Clip };

struct Decoded;  // the back end's decoded form

class Segment {
public:
    Segment(SegmentKind kind, std::vector<unsigned char> bytes, std::unique_ptr<Decoded> decoded);
    ~Segment();
    Segment(const Segment&) = delete;
    Segment& operator=(const Segment&) = delete;

    SegmentKind Kind() const { return kind_; }

    // The back end loops whole songs only: any loop points play the song from its start to its
    // end; they are kept for the caller's reference.
    void SetLoopPoints(uint32_t start, uint32_t end) {
        loopStart_ = start;
        loopEnd_ = end;
    }
    uint32_t LoopStart() const { return loopStart_; }
    uint32_t LoopEnd() const { return loopEnd_; }

    // How many times the segment plays again after the first time (kRepeatInfinite: for ever).
    void SetRepeats(uint32_t repeats) { repeats_ = repeats; }
    uint32_t Repeats() const { return repeats_; }

    // The bytes the segment was built from (a song is rebuilt from them to restart it).
    const std::vector<unsigned char>& Bytes() const { return bytes_; }

    Decoded& GetDecoded() { return *decoded_; }
    const Decoded& GetDecoded() const { return *decoded_; }
    void ReplaceDecoded(std::unique_ptr<Decoded> decoded);

    // Set by the performance the segment is downloaded to.
    bool downloaded = false;
    // Set once the segment has been played; a song played again is rebuilt first.
    bool started = false;

private:
    SegmentKind kind_;
    std::vector<unsigned char> bytes_;
    std::unique_ptr<Decoded> decoded_;
    uint32_t loopStart_ = 0;
    uint32_t loopEnd_ = 0;
    uint32_t repeats_ = 0;
};

}  // namespace audio
