#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "SoundFixtures.h"
#include "platform/audio/Loader.h"
#include "platform/window/ResourceTable.h"
#include "sound/SoundSystem.h"
#include "support/TempDir.h"

namespace {

using audio::SegmentKind;

// Two seconds of song: a loud note for the first half second, then quiet until it loops.
constexpr uint32_t kNoteTicks = 480;
constexpr uint32_t kSongTicks = 1920;

// The four sounds under their resource names, in the case the old resources stored them.
struct SoundFiles {
    std::vector<unsigned char> start = soundtest::MakeWave(1, 8, 22050, 2205);
    std::vector<unsigned char> hit = soundtest::MakeWave(1, 16, 22050, 1102);
    std::vector<unsigned char> move = soundtest::MakeWave(2, 16, 22050, 2205);
    std::vector<unsigned char> song = soundtest::MakeSong(kNoteTicks, kSongTicks);

    platform::ResourceTable Table() const {
        return platform::ResourceTable({
            {"WAVE", "START.WAV", start},
            {"WAVE", "HIT.WAV", hit},
            {"WAVE", "MOVE.WAV", move},
            {"MIDI", "BGM01.MID", song},
        });
    }
};

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
public:
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old != nullptr, old ? old : ""});
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->had) setenv(it->name.c_str(), it->value.c_str(), 1);
            else unsetenv(it->name.c_str());
        }
    }

private:
    struct Saved {
        std::string name;
        bool had;
        std::string value;
    };
    std::vector<Saved> saved_;
};

bool HaveSoundFont() { return !audio::ChooseSoundFont().empty(); }

std::vector<audio::Segment*> Fields(CSoundSystem& sound) {
    return {sound.startEffect.get(), sound.hitEffect.get(), sound.moveEffect.get(), sound.music.get()};
}

void ShutDown(CSoundSystem& sound) {
    EXPECT_TRUE(sound.UnloadSounds());
    EXPECT_TRUE(sound.CloseEngine());
    EXPECT_TRUE(sound.Uninitialize());
    for (audio::Segment* field : Fields(sound)) EXPECT_EQ(field, nullptr);
    EXPECT_EQ(sound.loader, nullptr);
    EXPECT_EQ(sound.performance, nullptr);
}

// Every later call leaves the missing objects alone.
void ExpectSilentGameRuns(CSoundSystem& sound, const platform::ResourceTable& table) {
    EXPECT_TRUE(sound.LoadSounds(table));
    for (audio::Segment* field : Fields(sound)) EXPECT_EQ(field, nullptr);
    sound.StartSegment(sound.music.get(), audio::kSegfBeat);
    sound.HaltSegment(sound.music.get());
    sound.StartSegment(sound.startEffect.get(), 0);
    ShutDown(sound);
}

TEST(SoundSystem, LifecycleOnTheDummyDevice) {
    if (!HaveSoundFont()) GTEST_SKIP() << "no General MIDI soundfont installed";
    ScopedEnv env;
    env.Set("SDL_AUDIODRIVER", "dummy");
    SoundFiles files;
    CSoundSystem sound;

    ASSERT_TRUE(sound.Initialize());
    ASSERT_NE(sound.performance, nullptr);
    ASSERT_NE(sound.loader, nullptr);
    EXPECT_TRUE(sound.performance->IsOpen());

    EXPECT_TRUE(sound.LoadSounds(files.Table()));
    for (audio::Segment* field : Fields(sound)) {
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(field->downloaded);
    }
    EXPECT_EQ(sound.startEffect->Kind(), SegmentKind::Clip);
    EXPECT_EQ(sound.hitEffect->Kind(), SegmentKind::Clip);
    EXPECT_EQ(sound.moveEffect->Kind(), SegmentKind::Clip);
    EXPECT_EQ(sound.music->Kind(), SegmentKind::Music);

    // A game: the song loops until the game is over; the clips never play.
    for (int game = 0; game < 2; ++game) {
        sound.music->SetLoopPoints(0, 0);
        sound.music->SetRepeats(audio::kRepeatInfinite);
        sound.StartSegment(sound.music.get(), audio::kSegfBeat);
        EXPECT_TRUE(sound.performance->IsPlaying(*sound.music)) << "game " << game;
        for (audio::Segment* clip : {sound.startEffect.get(), sound.hitEffect.get(), sound.moveEffect.get()})
            EXPECT_FALSE(sound.performance->IsPlaying(*clip));
        sound.HaltSegment(sound.music.get());
        EXPECT_FALSE(sound.performance->IsPlaying(*sound.music));
        sound.HaltSegment(sound.music.get());  // stopping a stopped song does nothing
    }
    ShutDown(sound);
}

// The game's own four sounds, compiled into the executable.
TEST(SoundSystem, LoadsTheEmbeddedSounds) {
    if (!HaveSoundFont()) GTEST_SKIP() << "no General MIDI soundfont installed";
    ScopedEnv env;
    env.Set("SDL_AUDIODRIVER", "dummy");
    CSoundSystem sound;
    ASSERT_TRUE(sound.Initialize());
    EXPECT_TRUE(sound.LoadSounds());
    for (audio::Segment* field : Fields(sound)) {
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(field->downloaded);
    }
    EXPECT_EQ(sound.music->Kind(), SegmentKind::Music);
    EXPECT_EQ(sound.startEffect->Kind(), SegmentKind::Clip);
    ShutDown(sound);
}

TEST(SoundSystem, MissingOrBrokenSoundsStayEmpty) {
    if (!HaveSoundFont()) GTEST_SKIP() << "no General MIDI soundfont installed";
    ScopedEnv env;
    env.Set("SDL_AUDIODRIVER", "dummy");
    SoundFiles files;
    const std::vector<unsigned char> notMidi = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    const std::vector<unsigned char> text = {'h', 'e', 'l', 'l', 'o'};
    // start.wav is not a WAVE file, move.wav is missing, the song is truncated, and the song's
    // bytes under the clip type do not count as the song.
    const platform::ResourceTable table({
        {"WAVE", "start.wav", text},
        {"WAVE", "hit.wav", files.hit},
        {"WAVE", "bgm01.mid", files.song},
        {"MIDI", "bgm01.mid", notMidi},
    });
    CSoundSystem sound;
    ASSERT_TRUE(sound.Initialize());
    EXPECT_TRUE(sound.LoadSounds(table));
    EXPECT_EQ(sound.startEffect, nullptr);
    ASSERT_NE(sound.hitEffect, nullptr);
    EXPECT_TRUE(sound.hitEffect->downloaded);
    EXPECT_EQ(sound.moveEffect, nullptr);
    EXPECT_EQ(sound.music, nullptr);
    sound.StartSegment(sound.music.get(), audio::kSegfBeat);
    sound.HaltSegment(sound.music.get());

    // More broken files the loader turns down.
    std::vector<unsigned char> truncatedSong = files.song;
    truncatedSong.resize(truncatedSong.size() - 5);
    std::vector<unsigned char> notWave = files.hit;
    notWave[11] = 'X';
    std::vector<unsigned char> noTracks = files.song;
    noTracks[10] = noTracks[11] = 0;
    const std::vector<unsigned char>* broken[] = {&truncatedSong, &notWave, &noTracks, &text};
    for (const std::vector<unsigned char>* bytes : broken)
        EXPECT_EQ(sound.loader->LoadSegment(*bytes), nullptr);
    ShutDown(sound);
}

TEST(SoundSystem, NoAudioDeviceRunsSilently) {
    ScopedEnv env;
    env.Set("SDL_AUDIODRIVER", "no-such-driver");
    SoundFiles files;
    CSoundSystem sound;
    EXPECT_FALSE(sound.Initialize());
    EXPECT_EQ(sound.loader, nullptr);
    if (sound.performance) {
        EXPECT_FALSE(sound.performance->IsOpen());
    }
    ExpectSilentGameRuns(sound, files.Table());

    // The next start with a device works again.
    if (!HaveSoundFont()) return;
    env.Set("SDL_AUDIODRIVER", "dummy");
    CSoundSystem again;
    EXPECT_TRUE(again.Initialize());
    ShutDown(again);
}

TEST(SoundSystem, NoSoundFontRunsSilently) {
    ScopedEnv env;
    env.Set("SDL_AUDIODRIVER", "dummy");
    env.Set("HELIXMERE_SOUNDFONT", "/nonexistent/soundfont.sf2");
    SoundFiles files;
    CSoundSystem sound;
    EXPECT_FALSE(sound.Initialize());
    EXPECT_NE(sound.performance, nullptr);
    EXPECT_EQ(sound.loader, nullptr);
    ExpectSilentGameRuns(sound, files.Table());
}

TEST(SoundSystem, SoundFontChoice) {
    ScopedEnv env;
    const std::string chosen = std::string(HELIXMERE_SOURCE_DIR) + "/CMakeLists.txt";
    env.Set("HELIXMERE_SOUNDFONT", chosen.c_str());
    EXPECT_EQ(audio::ChooseSoundFont(), chosen);
    env.Set("HELIXMERE_SOUNDFONT", "/nonexistent/soundfont.sf2");
    EXPECT_EQ(audio::ChooseSoundFont(), "");
    env.Set("HELIXMERE_SOUNDFONT", nullptr);
    const std::string found = audio::ChooseSoundFont();
    if (!found.empty()) {
        EXPECT_TRUE(std::filesystem::exists(found)) << found;
    }
}

// The disk driver writes what is heard, in real time, as 16-bit stereo at 44.1 kHz.
class DiskOutput {
public:
    explicit DiskOutput(std::filesystem::path path) : path_(std::move(path)) {}

    std::uintmax_t Size() const {
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(path_, ec);
        return ec ? 0 : size;
    }

    // Waits until `seconds` of sound after `from` have been written.
    void WaitPast(std::uintmax_t from, double seconds) const {
        const std::uintmax_t target = from + Bytes(seconds);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Size() < target && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_GE(Size(), target) << "the disk driver stopped writing";
    }

    // The loudest sample between `from + begin` and `from + end` seconds.
    int Peak(std::uintmax_t from, double begin, double end) const {
        std::ifstream file(path_, std::ios::binary);
        const std::uintmax_t a = from + Bytes(begin);
        const std::uintmax_t b = from + Bytes(end);
        std::vector<char> bytes(b - a);
        file.seekg(static_cast<std::streamoff>(a));
        file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        int peak = 0;
        for (std::size_t i = 0; i + 1 < static_cast<std::size_t>(file.gcount()); i += 2) {
            const int16_t sample = static_cast<int16_t>(static_cast<unsigned char>(bytes[i]) |
                                                        (static_cast<unsigned char>(bytes[i + 1]) << 8));
            peak = std::max(peak, std::abs(static_cast<int>(sample)));
        }
        return peak;
    }

private:
    static constexpr std::uintmax_t kFramesPerSecond = 44100;
    static constexpr std::uintmax_t kBytesPerFrame = 4;  // two 16-bit channels

    static std::uintmax_t Bytes(double seconds) {
        return static_cast<std::uintmax_t>(seconds * kFramesPerSecond) * kBytesPerFrame;
    }
    std::filesystem::path path_;
};

TEST(SoundSystem, MusicIsHeardLoopsStopsAndRestartsFromItsBeginning) {
    if (!HaveSoundFont()) GTEST_SKIP() << "no General MIDI soundfont installed";
    const testsupport::TempDir dir("helixmere-sound");
    ASSERT_TRUE(dir.Made());
    const std::filesystem::path out = dir.Path() / "out.raw";
    ScopedEnv env;
    env.Set("SDL_AUDIODRIVER", "disk");
    env.Set("SDL_DISKAUDIOFILE", out.c_str());
    SoundFiles files;
    CSoundSystem sound;
    ASSERT_TRUE(sound.Initialize());
    ASSERT_TRUE(sound.LoadSounds(files.Table()));
    ASSERT_NE(sound.music, nullptr);
    const DiskOutput disk(out);
    constexpr int kLoud = 1000;

    // Before the game: silence.
    disk.WaitPast(0, 0.3);
    EXPECT_EQ(disk.Peak(0, 0.0, 0.25), 0);

    sound.music->SetLoopPoints(0, 0);
    sound.music->SetRepeats(audio::kRepeatInfinite);
    sound.StartSegment(sound.music.get(), audio::kSegfBeat);
    const std::uintmax_t started = disk.Size();
    disk.WaitPast(started, 2.5);
    EXPECT_GT(disk.Peak(started, 0.15, 0.4), kLoud) << "the note at the song's start";
    EXPECT_LT(disk.Peak(started, 1.3, 1.85), kLoud) << "the quiet end of the song";
    EXPECT_GT(disk.Peak(started, 2.15, 2.4), kLoud) << "the song loops to its start";

    // Game over while the song is in its quiet part.
    disk.WaitPast(started, 3.5);
    sound.HaltSegment(sound.music.get());
    const std::uintmax_t halted = disk.Size();
    disk.WaitPast(halted, 0.5);
    EXPECT_EQ(disk.Peak(halted, 0.15, 0.5), 0) << "silent after the halt";

    // The next game starts the song from its beginning, not where it stopped.
    sound.StartSegment(sound.music.get(), audio::kSegfBeat);
    const std::uintmax_t restarted = disk.Size();
    disk.WaitPast(restarted, 0.5);
    EXPECT_GT(disk.Peak(restarted, 0.15, 0.4), kLoud);

    ShutDown(sound);
    std::filesystem::remove(out);
}

}  // namespace
