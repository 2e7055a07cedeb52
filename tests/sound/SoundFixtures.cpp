/*
 * Builds a MIDI song and a PCM wave file byte by byte. The helpers append to a growing vector:
 * MIDI numbers go in with the high byte first, RIFF numbers with the low byte first. Track events
 * are collected before the track is written, because its header states their length.
 */
#include "SoundFixtures.h"

#include <string_view>

namespace soundtest {

namespace {

// At most 4 bytes, or the shift would reach the width of the value. 480 in 2 bytes gives 01 E0.
void PutBig(std::vector<unsigned char>& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void PutLittle(std::vector<unsigned char>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void PutTag(std::vector<unsigned char>& out, std::string_view tag) { out.insert(out.end(), tag.begin(), tag.end()); }

// Writes a MIDI variable-length number: seven bits a byte, high group first, with the top bit set
// on all but the last. 480 splits into 0x60 and 3 and comes out as 83 60. Zero still gives one
// byte, and five groups hold any 32-bit value.
void PutDelta(std::vector<unsigned char>& out, uint32_t ticks) {
    unsigned char groups[5];
    int n = 0;
    do {
        groups[n++] = static_cast<unsigned char>(ticks & 0x7F);
        ticks >>= 7;
    } while (ticks != 0);
    while (n-- > 0) out.push_back(static_cast<unsigned char>(groups[n] | (n > 0 ? 0x80 : 0)));
}

void PutTrack(std::vector<unsigned char>& out, const std::vector<unsigned char>& events) {
    PutTag(out, "MTrk");
    PutBig(out, static_cast<uint32_t>(events.size()), 4);
    out.insert(out.end(), events.begin(), events.end());
}

}  // namespace

std::vector<unsigned char> MakeSong(uint32_t noteTicks, uint32_t endTicks) {
    std::vector<unsigned char> tempo;
    PutDelta(tempo, 0);
    tempo.insert(tempo.end(), {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});  // 500000 us a beat
    PutDelta(tempo, endTicks);
    tempo.insert(tempo.end(), {0xFF, 0x2F, 0x00});

    std::vector<unsigned char> notes;
    PutDelta(notes, 0);
    notes.insert(notes.end(), {0xC0, 16});  // drawbar organ: sounds at once, stops soon
    PutDelta(notes, 0);
    notes.insert(notes.end(), {0xB0, 7, 127});
    PutDelta(notes, 0);
    notes.insert(notes.end(), {0x90, 60, 127});
    PutDelta(notes, noteTicks);
    notes.insert(notes.end(), {0x80, 60, 0});
    // Deltas count from the previous event: 480 and 1920 give 1440. endTicks must not be less than
    // noteTicks, or the unsigned difference wraps.
    PutDelta(notes, endTicks - noteTicks);
    notes.insert(notes.end(), {0xFF, 0x2F, 0x00});

    std::vector<unsigned char> out;
    PutTag(out, "MThd");
    PutBig(out, 6, 4);
    PutBig(out, 1, 2);    // format 1
    PutBig(out, 2, 2);    // two tracks
    PutBig(out, 480, 2);  // ticks per quarter note
    PutTrack(out, tempo);
    PutTrack(out, notes);
    return out;
}

std::vector<unsigned char> MakeWave(uint16_t channels, uint16_t bitsPerSample, uint32_t rate, uint32_t frames) {
    const uint32_t blockAlign = channels * (bitsPerSample / 8u);
    const uint32_t dataSize = frames * blockAlign;
    std::vector<unsigned char> out;
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field: 44 header bytes less 8 is 36.
    PutLittle(out, 36 + dataSize, 4);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutLittle(out, 16, 4);
    PutLittle(out, 1, 2);  // PCM
    PutLittle(out, channels, 2);
    PutLittle(out, rate, 4);
    PutLittle(out, rate * blockAlign, 4);
    PutLittle(out, blockAlign, 2);
    PutLittle(out, bitsPerSample, 2);
    PutTag(out, "data");
    PutLittle(out, dataSize, 4);
    for (uint32_t frame = 0; frame < frames; ++frame) {
        // 25 frames high, then 25 low: a period of 50 frames, or 441 Hz at a rate of 22050.
        const bool high = (frame / 25) % 2 == 0;
        for (uint16_t c = 0; c < channels; ++c) {
            // 8-bit samples are unsigned around 0x80, 16-bit ones signed around 0, so 0xC000 is
            // the low level there.
            if (bitsPerSample == 8)
                out.push_back(high ? 0xC0 : 0x40);
            else
                PutLittle(out, high ? 0x4000u : 0xC000u, 2);
        }
    }
    return out;
}

}  // namespace soundtest
