#pragma once

// The game's background music and its three sound clips, all four compiled into the executable.
// Only the music is ever played; the clips are loaded and held.

#include <cstdint>
#include <memory>

#include "platform/audio/Loader.h"
#include "platform/audio/Performance.h"
#include "platform/audio/Segment.h"

namespace platform {
class ResourceTable;
}

class CSoundSystem {
public:
    // Handed over by the game before Initialize; the audio set-up needs no window.
    void* window = nullptr;
    std::unique_ptr<audio::Performance> performance;
    std::unique_ptr<audio::Loader> loader;
    std::unique_ptr<audio::Segment> startEffect;
    std::unique_ptr<audio::Segment> hitEffect;
    std::unique_ptr<audio::Segment> moveEffect;
    std::unique_ptr<audio::Segment> music;

    // Opens the audio device and the loader; false (and the loader left empty) when there is no
    // audio device. Without a MIDI synthesiser or a soundfont the loader still builds the clips
    // but not the music. Either way the game then runs silently, and says so in one line.
    bool Initialize();
    // Loads the four sounds from the executable's resources and downloads them. Always true; a
    // sound that cannot be found or built stays empty.
    bool LoadSounds();
    bool LoadSounds(const platform::ResourceTable& resources);
    // Do nothing for an empty segment.
    void StartSegment(audio::Segment* segment, uint32_t flags);
    void HaltSegment(audio::Segment* segment);
    bool UnloadSounds();
    bool CloseEngine();
    bool Uninitialize();
    // Music and clip loudness in percent (the player's settings); nothing without a device.
    void SetVolumes(int musicPercent, int effectsPercent);
};
