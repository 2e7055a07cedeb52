// The music, the clips and the pictures have the formats the game and its libraries expect.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/tools/assetgen/AssetFiles.h"
#include "tests/tools/assetgen/MidiFile.h"

using namespace assetgen_test;

namespace {

// Reads the song, the sound clips, the bitmaps and the vertex shader from under SourceDir() and
// holds them to fixed header values, sizes and text. ReadMidi turns the song into a summary, while
// the clip and picture tests pick fields straight out of the raw bytes at fixed offsets. Size
// checks there use ASSERT, so a short file stops the test before the reads that rely on them, and
// EXPECT lets a test go on to report further mismatches.
TEST(Music, IsAFormatOneSongAt480TicksThatLoopsWholeBarsForAMinuteOrMore) {
    MidiSummary m = ReadMidi(ReadAll(SourceDir() + "/resources/bgm01.mid"));
    ASSERT_EQ(m.error, "");
    EXPECT_EQ(m.format, 1u);
    EXPECT_EQ(m.division, 480u);
    EXPECT_GE(m.tracks, 5u);
    ASSERT_EQ(m.tempoEvents, 1);
    ASSERT_EQ(m.trackEnds.size(), m.tracks);
    uint32_t end = m.trackEnds[0];
    for (uint32_t e : m.trackEnds) EXPECT_EQ(e, end) << "every track ends at the loop point";
    EXPECT_EQ(end % (4 * 480), 0u) << "the loop point is on a bar line";
    // One tempo can stand for the whole song because exactly one tempo event was required above.
    // At 500000 microseconds a quarter note, 57600 ticks are 120 quarters, or 60 seconds.
    double seconds = static_cast<double>(end) / 480.0 * m.tempo / 1e6;
    EXPECT_GE(seconds, 60.0);
    // No gap at the loop: notes start at once and sound up to the loop point, none left hanging.
    EXPECT_EQ(m.firstNoteOn, 0u);
    EXPECT_EQ(m.lastNoteOff, end);
    EXPECT_EQ(m.hangingNotes, 0);
    EXPECT_TRUE(m.noteChannels.count(9)) << "drums on channel 10";
    EXPECT_GE(m.noteChannels.size(), 4u) << "drums, bass, lead and harmony";
}

TEST(Clips, AreUncompressedPcmWaveFilesOfTheirFormats) {
    struct Case {
        const char* file;
        uint32_t channels, bits;
    };
    for (const Case& c : {Case{"start.wav", 1, 8}, Case{"hit.wav", 1, 16}, Case{"move.wav", 2, 16}}) {
        SCOPED_TRACE(c.file);
        std::vector<uint8_t> b = ReadAll(SourceDir() + "/resources/" + c.file);
        ASSERT_GE(b.size(), 44u);
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
        EXPECT_EQ(Le32(b, 4), b.size() - 8);
        EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(Le16(b, 20), 1u) << "PCM";
        EXPECT_EQ(Le16(b, 22), c.channels);
        EXPECT_EQ(Le32(b, 24), 22050u);
        EXPECT_EQ(Le16(b, 34), c.bits);
        EXPECT_EQ(Le32(b, 28), 22050u * c.channels * c.bits / 8) << "byte rate";
        // The data chunk must directly follow the fmt chunk: 12 bytes of RIFF header, 8 of chunk
        // header, then the fmt length. A 16-byte fmt puts it at offset 36.
        size_t data = 12 + 8 + Le32(b, 16);
        ASSERT_LE(data + 8, b.size());
        EXPECT_EQ(std::string(b.begin() + static_cast<long>(data), b.begin() + static_cast<long>(data) + 4), "data");
        uint32_t bytes = Le32(b, data + 4);
        // The samples must run to the end of the file, so no chunk may follow them.
        EXPECT_EQ(data + 8 + bytes, b.size());
        // Bytes are turned into frames first. A move.wav frame takes 4 bytes, so that clip needs
        // at least 2206 frames, or 8824 bytes.
        EXPECT_GT(bytes / (c.channels * c.bits / 8), 22050u / 10) << "at least a tenth of a second";
    }
}

TEST(Pictures, AreUncompressed24BitBitmapsOfTheirSizes) {
    struct Case {
        const char* file;
        uint32_t width, height;
    };
    for (const Case& c :
         {Case{"data/flash.bmp", 512, 512}, Case{"data/opening.bmp", 512, 512}, Case{"data/loading.bmp", 512, 384},
          Case{"data/hp.bmp", 256, 80}, Case{"data/minibomb.bmp", 32, 32}, Case{"data/bomb.bmp", 64, 64},
          Case{"data/BG001.bmp", 32, 32}, Case{"resources/icon.bmp", 32, 32}}) {
        SCOPED_TRACE(c.file);
        std::vector<uint8_t> b = ReadAll(SourceDir() + "/" + c.file);
        ASSERT_GE(b.size(), 54u);
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(Le32(b, 2), b.size());
        EXPECT_EQ(Le32(b, 18), c.width);
        EXPECT_EQ(Le32(b, 22), c.height);
        EXPECT_EQ(Le16(b, 28), 24u);
        EXPECT_EQ(Le32(b, 30), 0u);
        // Bitmap rows are padded to a multiple of 4 bytes. A row of 32 pixels takes 96 bytes and
        // needs no padding, so 32 rows add 3072 bytes to the pixel offset.
        EXPECT_EQ(Le32(b, 10) + ((c.width * 3 + 3) & ~3u) * c.height, b.size());
    }
}

// Sprites drawn with the colour key must be transparent (pure black) around their edges, or
// every spark would show as a square.
TEST(Pictures, KeyedSpritesHaveBlackBorders) {
    for (const char* f : {"minibomb.bmp", "bomb.bmp", "flash.bmp"}) {
        SCOPED_TRACE(f);
        std::vector<uint8_t> b = ReadAll(SourceDir() + "/data/" + f);
        ASSERT_GE(b.size(), 54u);
        uint32_t w = Le32(b, 18), h = Le32(b, 22), row = (w * 3 + 3) & ~3u, off = Le32(b, 10);
        for (uint32_t x = 0; x < w; ++x)
            for (uint32_t y : {0u, h - 1}) {
                size_t p = off + y * row + x * 3;
                // The OR is zero only when blue, green and red are all zero.
                ASSERT_EQ(b[p] | b[p + 1] | b[p + 2], 0) << "pixel " << x << "," << y;
            }
    }
}

TEST(Shader, IsGlsl330WithTheRegisterInterface) {
    std::vector<uint8_t> b = ReadAll(SourceDir() + "/data/Helixmere.vsh");
    std::string s(b.begin(), b.end());
    // Searching back from position 0 can match only at the very start of the text.
    EXPECT_EQ(s.rfind("#version 330 core", 0), 0u);
    // These are matched as exact text, so even a change of spacing in the shader fails the test.
    for (const char* needle : {"layout(location = 0) in vec4 v0;", "layout(location = 1) in vec4 v1;",
                               "layout(location = 2) in vec4 v2;", "uniform vec4 c[96];", "out vec4 oD0;",
                               "gl_Position", "c[2].x * v0", "c[21]", "dot(p, c[4])", "dot(p, c[7])"})
        EXPECT_NE(s.find(needle), std::string::npos) << needle;
}

}  // namespace
