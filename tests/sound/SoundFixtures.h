#pragma once

// Small sound files built in memory for the sound tests.

#include <cstdint>
#include <vector>

namespace soundtest {

// A Standard MIDI File (format 1, 480 ticks per quarter note, 120 beats per minute: 960 ticks a
// second): one organ note, loud, from tick 0 to `noteTicks`, and the song ends at `endTicks`.
std::vector<unsigned char> MakeSong(uint32_t noteTicks, uint32_t endTicks);

// A RIFF WAVE PCM file holding a square wave.
std::vector<unsigned char> MakeWave(uint16_t channels, uint16_t bitsPerSample, uint32_t rate, uint32_t frames);

}  // namespace soundtest
