#pragma once

// The mixer's objects behind a segment. Only the audio back end includes this header.

#include <SDL2/SDL_mixer.h>

#include <memory>
#include <span>

namespace audio {

struct Decoded {
    Mix_Music* music = nullptr;
    Mix_Chunk* chunk = nullptr;

    Decoded() = default;
    Decoded(const Decoded&) = delete;
    Decoded& operator=(const Decoded&) = delete;
    ~Decoded();
};

// Decodes a Standard MIDI File into a song for the open mixer; nullptr on failure.
std::unique_ptr<Decoded> DecodeMusic(std::span<const unsigned char> bytes);
// Decodes a RIFF WAVE file into a clip for the open mixer; nullptr on failure.
std::unique_ptr<Decoded> DecodeClip(std::span<const unsigned char> bytes);

}  // namespace audio
