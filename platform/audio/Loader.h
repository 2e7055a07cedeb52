#pragma once

// Builds segments from bytes in memory and holds the General MIDI soundfont songs are
// synthesised with. Clips need no soundfont.

#include <memory>
#include <span>
#include <string>

#include "platform/audio/Segment.h"

namespace audio {

// The soundfont to use: HELIXMERE_SOUNDFONT when it is set (and only that file), else the first
// readable one of Debian's General MIDI soundfonts. Empty when there is none.
std::string ChooseSoundFont();

class Loader {
public:
    // Never nullptr. Without a readable soundfont (or when the mixer refuses it) the loader still
    // builds clips but no songs, and *why, when given, says why.
    static std::unique_ptr<Loader> Create(std::string* why = nullptr);

    // Empty when songs cannot be built.
    const std::string& SoundFont() const { return soundFont_; }
    bool BuildsSongs() const { return !soundFont_.empty(); }

    // A song from a Standard MIDI File ("MThd", only with a soundfont) or a clip from a RIFF WAVE
    // file; nullptr when the bytes are neither or cannot be decoded. The mixer must be open. The
    // bytes are copied.
    std::unique_ptr<Segment> LoadSegment(std::span<const unsigned char> bytes) const;

private:
    explicit Loader(std::string soundFont) : soundFont_(std::move(soundFont)) {}
    std::string soundFont_;
};

}  // namespace audio
