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
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->had)
                setenv(it->name.c_str(), it->value.c_str(), 1);
            else
                unsetenv(it->name.c_str());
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

// A sound system started on the dummy driver, which plays to nothing.
class DummyDeviceSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveSoundFont()) GTEST_SKIP() << "no General MIDI soundfont installed";
        env.Set("SDL_AUDIODRIVER", "dummy");
        ASSERT_TRUE(sound.Initialize());
    }

    ScopedEnv env;
    SoundFiles files;
    CSoundSystem sound;
};

TEST_F(DummyDeviceSoundTest, Lifecycle) {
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

// A song started on the dummy driver is held, so the synthesiser never runs.
TEST_F(DummyDeviceSoundTest, HoldsTheMusic) {
    ASSERT_TRUE(sound.LoadSounds(files.Table()));
    sound.SetVolumes(100, 100);
    sound.StartSegment(sound.music.get(), 0);
    EXPECT_TRUE(sound.performance->MusicHeld());
    EXPECT_TRUE(sound.performance->IsPlaying(*sound.music)) << "a held song counts as playing";
    sound.HaltSegment(sound.music.get());
    EXPECT_FALSE(sound.performance->IsPlaying(*sound.music));
    ShutDown(sound);
}

// The game's own four sounds, compiled into the executable.
TEST_F(DummyDeviceSoundTest, LoadsTheEmbeddedSounds) {
    EXPECT_TRUE(sound.LoadSounds());
    for (audio::Segment* field : Fields(sound)) {
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(field->downloaded);
    }
    EXPECT_EQ(sound.music->Kind(), SegmentKind::Music);
    EXPECT_EQ(sound.startEffect->Kind(), SegmentKind::Clip);
    ShutDown(sound);
}

TEST_F(DummyDeviceSoundTest, MissingOrBrokenSoundsStayEmpty) {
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
    // A clip whose data chunk announces 4 GiB (the mixer would allocate it before reading), and
    // a clip cut in half.
    std::vector<unsigned char> hugeData = files.hit;
    const auto data = std::search(hugeData.begin(), hugeData.end(), std::begin("data"), std::end("data") - 1);
    ASSERT_NE(data, hugeData.end());
    const unsigned char announced[] = {0x16, 0x20, 0x00, 0xFF};
    std::copy(std::begin(announced), std::end(announced), data + 4);
    std::vector<unsigned char> halfClip = files.hit;
    halfClip.resize(halfClip.size() / 2);
    const std::vector<unsigned char>* broken[] = {&truncatedSong, &notWave, &noTracks, &text, &hugeData, &halfClip};
    for (const std::vector<unsigned char>* bytes : broken) EXPECT_EQ(sound.loader->LoadSegment(*bytes), nullptr);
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

// The clips need only the audio device: with the soundfont missing they are still loaded (the
// test's and the game's own), and only the music stays empty.
TEST(SoundSystem, ClipsLoadWithoutASoundFont) {
    ScopedEnv env;
    env.Set("SDL_AUDIODRIVER", "dummy");
    env.Set("HELIXMERE_SOUNDFONT", "/nonexistent/soundfont.sf2");
    SoundFiles files;
    const platform::ResourceTable tables[] = {files.Table(), platform::ResourceTable::Executable()};
    for (const platform::ResourceTable& table : tables) {
        CSoundSystem sound;
        ASSERT_TRUE(sound.Initialize());
        ASSERT_NE(sound.performance, nullptr);
        EXPECT_TRUE(sound.performance->IsOpen());
        ASSERT_NE(sound.loader, nullptr);
        EXPECT_FALSE(sound.loader->BuildsSongs());

        EXPECT_TRUE(sound.LoadSounds(table));
        for (audio::Segment* clip : {sound.startEffect.get(), sound.hitEffect.get(), sound.moveEffect.get()}) {
            ASSERT_NE(clip, nullptr);
            EXPECT_EQ(clip->Kind(), SegmentKind::Clip);
            EXPECT_TRUE(clip->downloaded);
        }
        EXPECT_EQ(sound.music, nullptr);
        sound.StartSegment(sound.music.get(), audio::kSegfBeat);
        sound.HaltSegment(sound.music.get());
        ShutDown(sound);
    }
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

    // The first frame from `from` on (in frames since the device opened) that is not silent, or
    // -1 when the written sound has none.
    int64_t FirstSoundFrame(std::uintmax_t from) const {
        std::ifstream file(path_, std::ios::binary);
        file.seekg(static_cast<std::streamoff>(from * kBytesPerFrame));
        std::vector<char> frame(kBytesPerFrame);
        for (std::uintmax_t i = from; file.read(frame.data(), static_cast<std::streamsize>(frame.size())); ++i) {
            if (std::any_of(frame.begin(), frame.end(), [](char b) { return b != 0; })) return static_cast<int64_t>(i);
        }
        return -1;
    }

    static constexpr std::uintmax_t kFramesPerSecond = 44100;
    static constexpr std::uintmax_t kBytesPerFrame = 4;  // two 16-bit channels

private:
    static std::uintmax_t Bytes(double seconds) {
        return static_cast<std::uintmax_t>(seconds * kFramesPerSecond) * kBytesPerFrame;
    }
    std::filesystem::path path_;
};

// Starts the song as a game does and returns the frame it was cued for, checking that this is the
// first beat boundary after the moment of the call.
std::uintmax_t StartSongOnTheBeat(CSoundSystem& sound) {
    const uint64_t before = sound.performance->FramesMixed();
    sound.StartSegment(sound.music.get(), audio::kSegfBeat);
    const uint64_t after = sound.performance->FramesMixed();
    const uint64_t beat = sound.performance->CuedStart();
    EXPECT_EQ(beat % audio::Performance::kFramesPerBeat, 0u);
    EXPECT_GT(beat, before);
    EXPECT_LE(beat, audio::Performance::NextBeat(after));
    EXPECT_TRUE(sound.performance->IsPlaying(*sound.music)) << "a cued song counts as playing";
    return beat;
}

// What the disk driver heard, with the mixer's clock: frame 0 of the file is the device's first.
class DiskSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveSoundFont()) GTEST_SKIP() << "no General MIDI soundfont installed";
        ASSERT_TRUE(dir_.Made());
        env_.Set("SDL_AUDIODRIVER", "disk");
        env_.Set("SDL_DISKAUDIOFILE", out().c_str());
        ASSERT_TRUE(sound.Initialize());
        ASSERT_TRUE(sound.LoadSounds(files_.Table()));
        ASSERT_NE(sound.music, nullptr);
        sound.music->SetLoopPoints(0, 0);
        sound.music->SetRepeats(audio::kRepeatInfinite);
    }
    void TearDown() override {
        if (sound.performance) ShutDown(sound);
    }
    std::filesystem::path out() const { return dir_.Path() / "out.raw"; }
    static std::uintmax_t Bytes(std::uintmax_t frames) { return frames * DiskOutput::kBytesPerFrame; }

    static constexpr int kLoud = 1000;
    static constexpr uint64_t kBeat = audio::Performance::kFramesPerBeat;
    testsupport::TempDir dir_{"helixmere-sound"};
    ScopedEnv env_;
    SoundFiles files_;
    CSoundSystem sound;
};

// The song's first note is at its very start, so the first sound after the call is the song: it
// begins on the next beat boundary, not when it is asked for, also when asked mid-beat.
TEST_F(DiskSoundTest, TheSongsFirstNoteLandsOnTheNextBeat) {
    const DiskOutput disk(out());
    for (int game = 0; game < 2; ++game) {
        // Ask in the middle of a beat, where starting at once would be told apart.
        while (sound.performance->FramesMixed() % kBeat < kBeat / 4 ||
               sound.performance->FramesMixed() % kBeat > kBeat / 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const uint64_t asked = sound.performance->FramesMixed();
        const std::uintmax_t beat = StartSongOnTheBeat(sound);
        disk.WaitPast(Bytes(beat), 0.3);
        const int64_t first = disk.FirstSoundFrame(asked);
        ASSERT_GE(first, 0) << "game " << game << ": nothing heard";
        // The device may write a chunk or two of silence before the mixer's first, so the file can
        // run ahead of the mixer's clock by whole chunks. The synthesiser's note sounds within a
        // few frames of the song's start.
        const int64_t late = first - static_cast<int64_t>(beat);
        constexpr int64_t kChunk = audio::Performance::kFramesPerChunk;
        EXPECT_GE(late, 0) << "game " << game << ": sound before the beat";
        EXPECT_LT(late % kChunk, 220) << "game " << game << ": the song did not start on a beat";
        EXPECT_LT(late, 3 * kChunk) << "game " << game << ": the song started a beat late";
        EXPECT_GT(disk.Peak(Bytes(beat), 0.05, 0.3), kLoud) << "game " << game;
        sound.HaltSegment(sound.music.get());
        EXPECT_FALSE(sound.performance->IsPlaying(*sound.music));
        disk.WaitPast(disk.Size(), 0.3);  // the halted song's tail is mixed out
    }
}

// Muted, the song is held from its cued beat on; turned up, it goes on from where it was held
// (here its first note, since it was held from the start).
TEST_F(DiskSoundTest, MutedMusicIsHeldAndGoesOnWhenTurnedUp) {
    const DiskOutput disk(out());
    sound.SetVolumes(0, 100);
    const std::uintmax_t beat = Bytes(StartSongOnTheBeat(sound));
    disk.WaitPast(beat, 0.3);
    EXPECT_TRUE(sound.performance->MusicHeld());
    EXPECT_TRUE(sound.performance->IsPlaying(*sound.music));
    EXPECT_EQ(disk.Peak(beat, 0.0, 0.25), 0);
    sound.SetVolumes(100, 100);
    EXPECT_FALSE(sound.performance->MusicHeld());
    const std::uintmax_t turnedUp = disk.Size();
    disk.WaitPast(turnedUp, 0.6);
    EXPECT_GT(disk.Peak(turnedUp, 0.0, 0.6), kLoud) << "the held song's first note";
}

// Halted while cued, the song never starts.
TEST_F(DiskSoundTest, ASongHaltedBeforeItsBeatStaysSilent) {
    const DiskOutput disk(out());
    const std::uintmax_t beat = StartSongOnTheBeat(sound);
    sound.HaltSegment(sound.music.get());
    EXPECT_FALSE(sound.performance->IsPlaying(*sound.music));
    disk.WaitPast(Bytes(beat), 0.5);
    EXPECT_EQ(disk.FirstSoundFrame(0), -1);
}

TEST_F(DiskSoundTest, MusicIsHeardLoopsStopsAndRestartsFromItsBeginning) {
    const DiskOutput disk(out());

    // Before the game: silence.
    disk.WaitPast(0, 0.3);
    EXPECT_EQ(disk.Peak(0, 0.0, 0.25), 0);

    const std::uintmax_t started = Bytes(StartSongOnTheBeat(sound));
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
    const std::uintmax_t restarted = Bytes(StartSongOnTheBeat(sound));
    disk.WaitPast(restarted, 0.5);
    EXPECT_GT(disk.Peak(restarted, 0.15, 0.4), kLoud);
}

}  // namespace
