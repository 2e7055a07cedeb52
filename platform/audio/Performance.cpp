#include "platform/audio/Performance.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <climits>

#include "platform/audio/Decoded.h"
#include "platform/audio/Volume.h"

namespace audio {

namespace {

// The beat (22050 frames) is a whole number of chunks only at this rate, so the device may not
// change it (SDL converts for a device that runs at another).
constexpr int kFrequency = 44100;
static_assert(Performance::kFramesPerBeat % Performance::kFramesPerChunk == 0);

// The mixer's loop count for a segment: plays in all, or -1 for ever.
int PlayCount(uint32_t repeats) {
    if (repeats == kRepeatInfinite || repeats >= static_cast<uint32_t>(INT_MAX)) return -1;
    return static_cast<int>(repeats) + 1;
}

}  // namespace

bool StartAudio() { return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0; }

void StopAudio() { SDL_QuitSubSystem(SDL_INIT_AUDIO); }

std::unique_ptr<Performance> Performance::Create() {
    const bool midi = (Mix_Init(MIX_INIT_MID) & MIX_INIT_MID) != 0;
    return std::unique_ptr<Performance>(new Performance(midi));
}

Performance::~Performance() { CloseDown(); }

bool Performance::InitAudio(uint32_t channels, std::string* why) {
    if (open_) return true;
    // Muted until the device is closed again: restoring ALSA's handler while the audio thread
    // runs would race with it.
    alsaMuted_ = std::make_unique<AlsaMessagesMuted>();
    if (Mix_OpenAudioDevice(kFrequency, MIX_DEFAULT_FORMAT, 2, static_cast<int>(kFramesPerChunk), nullptr,
                            SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
        if (why != nullptr) *why = Mix_GetError();
        alsaMuted_.reset();
        return false;
    }
    int frequency = 0;
    Uint16 format = 0;
    int outputChannels = 0;
    Mix_QuerySpec(&frequency, &format, &outputChannels);
    bytesPerFrame_ = std::max(1, static_cast<int>(SDL_AUDIO_BITSIZE(format)) / 8 * outputChannels);
    framesMixed_ = 0;
    open_ = true;
    Mix_AllocateChannels(static_cast<int>(channels));
    Mix_SetPostMix(&Performance::AfterMix, this);
    return true;
}

void Performance::AfterMix(void* self, uint8_t* /*stream*/, int bytes) {
    auto* performance = static_cast<Performance*>(self);
    const uint64_t next =
        performance->framesMixed_.fetch_add(static_cast<uint64_t>(bytes / performance->bytesPerFrame_)) +
        static_cast<uint64_t>(bytes / performance->bytesPerFrame_);
    std::lock_guard lock(performance->songMutex_);
    Cue& cue = performance->cue_;
    if (cue.music == nullptr || next < cue.frame) return;
    // The mixer's lock is this thread's already; the song is mixed from the next chunk on.
    auto* music = static_cast<Mix_Music*>(cue.music);
    performance->currentMusic_ = Mix_PlayMusic(music, cue.plays) == 0 ? music : nullptr;
    HoldMusicWhileUnheard();
    cue = {};
}

bool Performance::Forget(const void* music) {
    std::lock_guard lock(songMutex_);
    if (music == nullptr || cue_.music == music) cue_ = {};
    const bool current = currentMusic_ != nullptr && (music == nullptr || currentMusic_ == music);
    if (current) currentMusic_ = nullptr;
    return current;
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

void Performance::PlaySegment(Segment& segment, uint32_t flags) {
    if (!open_ || !segment.downloaded) return;
    if (segment.Kind() == SegmentKind::Music) {
        // One song at a time: a new start replaces what is cued.
        {
            std::lock_guard lock(songMutex_);
            cue_ = {};
        }
        // The synthesiser keeps its place in the song when halted: a song played again is
        // rebuilt from its bytes so that it starts from the beginning.
        if (segment.started) {
            Forget(segment.GetDecoded().music);
            if (auto fresh = DecodeMusic(segment.Bytes())) segment.ReplaceDecoded(std::move(fresh));
        }
        Mix_Music* music = segment.GetDecoded().music;
        if (!music) return;
        const int plays = PlayCount(segment.Repeats());
        if ((flags & kSegfBeat) != 0) {
            std::lock_guard lock(songMutex_);
            cue_ = {music, plays, NextBeat(framesMixed_.load())};
            cuedStart_ = cue_.frame;
        } else if (Mix_PlayMusic(music, plays) == 0) {
            HoldMusicWhileUnheard();
            std::lock_guard lock(songMutex_);
            currentMusic_ = music;
        }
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
        if (segment.GetDecoded().music != nullptr && Forget(segment.GetDecoded().music)) Mix_HaltMusic();
        return;
    }
    const int count = Mix_AllocateChannels(-1);
    for (int channel = 0; channel < count; ++channel)
        if (Mix_GetChunk(channel) == segment.GetDecoded().chunk) Mix_HaltChannel(channel);
}

void Performance::StopAll() {
    if (!open_) return;
    Forget(nullptr);
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
}

bool Performance::IsPlaying(const Segment& segment) const {
    if (!open_) return false;
    if (segment.Kind() == SegmentKind::Music) {
        const void* music = segment.GetDecoded().music;
        if (music == nullptr) return false;
        bool cued = false, current = false;
        {
            std::lock_guard lock(songMutex_);
            cued = cue_.music == music;
            current = currentMusic_ == music;
        }
        // A song held while it cannot be heard still counts as playing.
        return cued || (current && (Mix_PlayingMusic() != 0 || Mix_PausedMusic() != 0));
    }
    const int count = Mix_AllocateChannels(-1);
    for (int channel = 0; channel < count; ++channel)
        if (Mix_Playing(channel) && Mix_GetChunk(channel) == segment.GetDecoded().chunk) return true;
    return false;
}

bool Performance::MusicHeld() const { return open_ && Mix_PausedMusic() != 0; }

void Performance::CloseDown() {
    if (!open_) return;
    StopAll();
    Mix_SetPostMix(nullptr, nullptr);
    Mix_CloseAudio();
    framesMixed_ = 0;
    cuedStart_ = 0;
    open_ = false;
    alsaMuted_.reset();
}

}  // namespace audio
