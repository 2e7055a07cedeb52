#include "platform/audio/Performance.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <climits>

#include "platform/audio/Decoded.h"

namespace audio {

namespace {

constexpr int kFrequency = 44100;
constexpr int kChunkFrames = 1024;

// The mixer's loop count for a segment: plays in all, or -1 for ever.
int PlayCount(uint32_t repeats) {
    if (repeats == kRepeatInfinite || repeats >= static_cast<uint32_t>(INT_MAX)) return -1;
    return static_cast<int>(repeats) + 1;
}

}  // namespace

bool StartAudio() { return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0; }

void StopAudio() { SDL_QuitSubSystem(SDL_INIT_AUDIO); }

std::unique_ptr<Performance> Performance::Create() {
    if ((Mix_Init(MIX_INIT_MID) & MIX_INIT_MID) == 0) return nullptr;
    return std::unique_ptr<Performance>(new Performance());
}

Performance::~Performance() { CloseDown(); }

bool Performance::InitAudio(uint32_t channels, std::string* why) {
    if (open_) return true;
    // Muted until the device is closed again: restoring ALSA's handler while the audio thread
    // runs would race with it.
    alsaMuted_ = std::make_unique<AlsaMessagesMuted>();
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, 2, kChunkFrames) != 0) {
        if (why != nullptr) *why = Mix_GetError();
        alsaMuted_.reset();
        return false;
    }
    open_ = true;
    Mix_AllocateChannels(static_cast<int>(channels));
    return true;
}

bool Performance::Download(Segment& segment) {
    if (!open_) return false;
    segment.downloaded = true;
    return true;
}

void Performance::Unload(Segment& segment) {
    StopSegment(segment);
    segment.downloaded = false;
}

void Performance::PlaySegment(Segment& segment, uint32_t /*flags*/) {
    if (!open_ || !segment.downloaded) return;
    if (segment.Kind() == SegmentKind::Music) {
        // The synthesiser keeps its place in the song when halted: a song played again is
        // rebuilt from its bytes so that it starts from the beginning.
        if (segment.started) {
            if (auto fresh = DecodeMusic(segment.Bytes())) segment.ReplaceDecoded(std::move(fresh));
        }
        Mix_Music* music = segment.GetDecoded().music;
        if (!music) return;
        if (Mix_PlayMusic(music, PlayCount(segment.Repeats())) == 0) currentMusic_ = music;
    } else {
        Mix_Chunk* chunk = segment.GetDecoded().chunk;
        if (!chunk) return;
        const int count = PlayCount(segment.Repeats());
        Mix_PlayChannel(-1, chunk, count < 0 ? -1 : count - 1);
    }
    segment.started = true;
}

void Performance::StopSegment(Segment& segment) {
    if (!open_) return;
    if (segment.Kind() == SegmentKind::Music) {
        if (currentMusic_ != nullptr && currentMusic_ == segment.GetDecoded().music) {
            Mix_HaltMusic();
            currentMusic_ = nullptr;
        }
        return;
    }
    const int count = Mix_AllocateChannels(-1);
    for (int channel = 0; channel < count; ++channel)
        if (Mix_GetChunk(channel) == segment.GetDecoded().chunk) Mix_HaltChannel(channel);
}

void Performance::StopAll() {
    if (!open_) return;
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    currentMusic_ = nullptr;
}

bool Performance::IsPlaying(const Segment& segment) const {
    if (!open_) return false;
    if (segment.Kind() == SegmentKind::Music)
        return currentMusic_ != nullptr && currentMusic_ == segment.GetDecoded().music &&
               Mix_PlayingMusic() != 0;
    const int count = Mix_AllocateChannels(-1);
    for (int channel = 0; channel < count; ++channel)
        if (Mix_Playing(channel) && Mix_GetChunk(channel) == segment.GetDecoded().chunk) return true;
    return false;
}

void Performance::CloseDown() {
    if (!open_) return;
    StopAll();
    Mix_CloseAudio();
    open_ = false;
    alsaMuted_.reset();
}

}  // namespace audio
