/*
 * Brings up audio, loads four sounds from a resource table, passes start and stop requests to the
 * performance and tears it all down again. The performance, the loader and the segments are shared
 * state that the later methods test before use, so they can still be called after a failed start.
 * UnloadSounds must come before CloseEngine, which destroys the performance that unloading needs.
 */
#include "sound/SoundSystem.h"

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/audio/Volume.h"
#include "platform/window/ResourceTable.h"

namespace {

constexpr uint32_t kPerformanceChannels = 16;

// The one line the game prints when it goes on without sound. Only the music is ever played, so
// without it nothing is heard, though the clips may be loaded.
void SaySilent(const std::string& why) { std::fprintf(stderr, "helixmere: %s; running without sound\n", why.c_str()); }

}  // namespace

bool CSoundSystem::Initialize() {
    audio::StartAudio();
    performance = audio::Performance::Create();
    std::string why;
    if (!performance->InitAudio(kPerformanceChannels, &why)) {
        SaySilent("no audio device (" + why + ")");
        // With no loader, a later LoadSounds leaves all four fields empty and downloads nothing.
        return false;
    }
    // The clips need only the device; the music also needs a MIDI synthesiser and a soundfont.
    loader = audio::Loader::Create(&why);
    // The branches exclude each other, so at most one line is printed even when both the
    // synthesiser and song building are lacking. The result is still true, because the clips can
    // load without either.
    if (!performance->SynthesisesMidi()) {
        SaySilent("the mixer cannot play MIDI music");
    } else if (!loader->BuildsSongs()) {
        SaySilent(why);
    }
    return true;
}

void CSoundSystem::SetVolumes(int musicPercent, int effectsPercent) {
    if (performance) audio::SetVolumes(musicPercent, effectsPercent);
}

bool CSoundSystem::LoadSounds() { return LoadSounds(platform::ResourceTable::Executable()); }

bool CSoundSystem::LoadSounds(const platform::ResourceTable& resources) {
    struct Sound {
        std::unique_ptr<audio::Segment>* field;
        std::string_view type;
        std::string_view name;
    };
    const std::array<Sound, 4> sounds = {{
        {&startEffect, "WAVE", "start.wav"},
        {&hitEffect, "WAVE", "hit.wav"},
        {&moveEffect, "WAVE", "move.wav"},
        {&music, "MIDI", "bgm01.mid"},
    }};
    for (const Sound& sound : sounds) {
        // Emptying the field first means a sound that is not found ends up empty instead of
        // keeping an earlier segment.
        sound.field->reset();
        const auto bytes = resources.Find(sound.type, sound.name);
        if (bytes && loader) *sound.field = loader->LoadSegment(*bytes);
    }
    if (performance) {
        for (const Sound& sound : sounds)
            if (*sound.field) performance->Download(**sound.field);
    }
    return true;
}

void CSoundSystem::StartSegment(audio::Segment* segment, uint32_t flags) {
    if (segment && performance) performance->PlaySegment(*segment, flags);
}

void CSoundSystem::HaltSegment(audio::Segment* segment) {
    if (segment && performance) performance->StopSegment(*segment);
}

bool CSoundSystem::UnloadSounds() {
    if (performance) performance->StopAll();
    // Unload takes the segment itself, so the unloading has to finish before the fields are reset
    // below.
    for (auto* field : {&startEffect, &hitEffect, &moveEffect, &music}) {
        if (*field && performance) performance->Unload(**field);
    }
    for (auto* field : {&startEffect, &hitEffect, &moveEffect, &music}) field->reset();
    return true;
}

bool CSoundSystem::CloseEngine() {
    loader.reset();
    if (performance) {
        performance->CloseDown();
        performance.reset();
    }
    return true;
}

bool CSoundSystem::Uninitialize() {
    audio::StopAudio();
    return true;
}
