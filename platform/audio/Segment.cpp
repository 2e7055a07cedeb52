/*
 * Opens encoded bytes as in-memory streams, has the mixer decode them, and ties the result to an
 * owner that frees it. The stream refers to the bytes without copying them, so a song's bytes must
 * outlive its decoded form.
 */
#include "platform/audio/Segment.h"

#include <climits>
#include <cstddef>
#include <utility>

#include "platform/audio/Decoded.h"

namespace audio {

Decoded::~Decoded() {
    if (music) Mix_FreeMusic(music);
    if (chunk) Mix_FreeChunk(chunk);
}

namespace {

SDL_RWops* OpenMemory(std::span<const unsigned char> bytes) {
    // SDL takes the size as an int, so a larger one could not be passed on intact.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
    return SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace

std::unique_ptr<Decoded> DecodeMusic(std::span<const unsigned char> bytes) {
    SDL_RWops* rw = OpenMemory(bytes);
    if (!rw) return nullptr;
    // The final 1 gives the stream to the mixer, which closes it on failure too, so the early
    // return has nothing to free.
    Mix_Music* music = Mix_LoadMUSType_RW(rw, MUS_MID, 1);
    if (!music) return nullptr;
    auto decoded = std::make_unique<Decoded>();
    decoded->music = music;
    return decoded;
}

std::unique_ptr<Decoded> DecodeClip(std::span<const unsigned char> bytes) {
    SDL_RWops* rw = OpenMemory(bytes);
    if (!rw) return nullptr;
    Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
    if (!chunk) return nullptr;
    auto decoded = std::make_unique<Decoded>();
    decoded->chunk = chunk;
    return decoded;
}

Segment::Segment(SegmentKind kind, std::vector<unsigned char> bytes, std::unique_ptr<Decoded> decoded)
    : kind_(kind), bytes_(std::move(bytes)), decoded_(std::move(decoded)) {}

Segment::~Segment() = default;

// The assignment frees the old song or clip, so pointers to it must be dropped beforehand, as
// PlaySegment does through Forget.
void Segment::ReplaceDecoded(std::unique_ptr<Decoded> decoded) { decoded_ = std::move(decoded); }

}  // namespace audio
