// Recorded runs: the recorder's compact spans and header, read back as the simulator reads them.

#include <gtest/gtest.h>

#include <sstream>

#include "platform/window/KeyScript.h"
#include "platform/window/KeyState.h"
#include "platform/window/RecordedRun.h"

namespace {

using Held = std::array<bool, 6>;  // left, right, up, down, shift, space

TEST(RecordedRunTest, SpansOfEqualKeysAreOneLineAndFramesWithoutKeysAreLeftOut) {
    std::ostringstream out;
    wnd::KeyScriptRecorder recorder(out, 1234);
    // The flags follow the order given at Held, so leftFire is left (index 0) together with shift
    // (index 4).
    const Held none{}, space{false, false, false, false, false, true}, leftFire{true, false, false, false, true, false};
    for (int64_t f = 0; f < 3; ++f) recorder.Frame(f, space);
    for (int64_t f = 3; f < 5; ++f) recorder.Frame(f, none);
    for (int64_t f = 5; f < 9; ++f) recorder.Frame(f, leftFire);
    recorder.Frame(9, space);
    recorder.Frame(9, none);  // a frame given twice is ignored
    recorder.Finish();
    recorder.Frame(10, space);  // nothing after the end
    // Both ends of a span are inclusive, and frames 3 and 4 show only as the gap between spans.
    // The closing count is the last frame plus one, 9 + 1 = 10, so it also covers trailing frames
    // without keys.
    EXPECT_EQ(out.str(), "seed:1234\n0-2:space\n5-8:left,shift\n9-9:space\nframes:10\n");
}

TEST(RecordedRunTest, ARecordInMemoryIsTheSameTextWithItsRulesVersionAndKeepsItsCapacity) {
    std::ostringstream out;
    std::string text = "left over from the last run";
    text.reserve(4096);
    // The buffer's address stands for its capacity: if recording had to reallocate, the address
    // would normally change. The old text must be cleared without giving up the reserved memory.
    const char* const capacityBefore = text.data();
    wnd::KeyScriptRecorder toStream(out, 42, 3u), toText(&text, 42, 3u);
    const Held all{true, true, true, true, true, true}, up{false, false, true, false, false, false};
    for (int64_t f = 0; f < 300; ++f) {
        // The pattern repeats every 21 frames: 0-6 all keys, 7-13 up, 14-20 none, then all again
        // from 21.
        const Held& h = (f / 7) % 3 == 0 ? all : (f / 7) % 3 == 1 ? up : Held{};
        toStream.Frame(f, h);
        toText.Frame(f, h);
    }
    toStream.Finish();
    toText.Finish();
    EXPECT_EQ(text, out.str());
    EXPECT_EQ(text.rfind("seed:42\nrules:3\n0-6:left,right,up,down,shift,space\n7-13:up\n", 0), 0u) << text;
    EXPECT_EQ(text.data(), capacityBefore) << "the reserved text was reallocated";
}

TEST(RecordedRunTest, TheRecordReadsBackAsTheSameKeysSeedAndLength) {
    std::ostringstream out;
    // The largest 32-bit seed, which a signed type on the way out or back would spoil.
    wnd::KeyScriptRecorder recorder(out, 4294967295u);
    std::vector<Held> frames;
    for (int f = 0; f < 50; ++f) {
        Held h{};
        // Key k flips every 3 + k frames: left is first held in frames 3-5, space (k = 5) in
        // frames 8-15. The changes overlap, so spans begin and end with many different key sets.
        for (size_t k = 0; k < h.size(); ++k) h[k] = ((f / (3 + static_cast<int>(k))) % 2) == 1;
        frames.push_back(h);
        recorder.Frame(f, h);
    }
    recorder.Finish();

    wnd::RecordHeader header;
    std::string script, error;
    // Reading takes two steps: the header lines are split off first, and only the remaining spans
    // go to KeyScript::Parse.
    ASSERT_TRUE(wnd::SplitRecordHeader(out.str(), &header, &script, &error)) << error;
    EXPECT_EQ(header.seed, 4294967295u);
    EXPECT_EQ(header.frames, 50);
    wnd::KeyScript keys;
    ASSERT_TRUE(wnd::KeyScript::Parse(script, &keys, &error)) << error;
    // kTrackedKeys has to list the keys in the same order as Held, since one index k is used for
    // both.
    for (int f = 0; f < 50; ++f)
        for (size_t k = 0; k < 6; ++k) EXPECT_EQ(keys.IsHeld(wnd::kTrackedKeys[k], f), frames[f][k]) << f << " " << k;
}

TEST(RecordedRunTest, HeaderLinesAreCheckedAndTheRestIsLeftToTheKeyScript) {
    struct Case {
        const char* text;
        bool ok;
        // An empty optional means that the record has no such line, which is different from a
        // value of 0.
        std::optional<uint32_t> seed;
        std::optional<int64_t> frames;
        const char* rest;
        std::optional<uint32_t> rules = {};
    };
    // A semicolon separates lines just as a newline does, and each line left over comes back
    // ending in a newline. Header lines may stand after spans. 4294967296 is one more than 32 bits
    // hold and is refused, as is a repeated header line, even with the same value.
    const Case cases[] = {
        {"0-3:left", true, {}, {}, "0-3:left\n"},
        {"seed:7;0-3:left", true, 7u, {}, "0-3:left\n"},
        {" seed : 7 \nframes:12\n1-2:shift\n", true, 7u, 12, "1-2:shift\n"},
        {"seed:", false, {}, {}, ""},
        {"seed:-1", false, {}, {}, ""},
        {"seed:4294967296", false, {}, {}, ""},
        {"seed:1;seed:2", false, {}, {}, ""},
        {"frames:x", false, {}, {}, ""},
        {"bogus:3", true, {}, {}, "bogus:3\n"},  // the key script reports it
        {"seed:7\nrules:12\n0-1:up\nframes:2", true, 7u, 2, "0-1:up\n", 12u},
        {"rules:4294967295", true, {}, {}, "", 4294967295u},
        {"rules:4294967296", false, {}, {}, ""},
        {"rules:1;rules:1", false, {}, {}, ""},
        {"rules:v2", false, {}, {}, ""},
    };
    for (const Case& c : cases) {
        wnd::RecordHeader header;
        std::string rest, error;
        EXPECT_EQ(wnd::SplitRecordHeader(c.text, &header, &rest, &error), c.ok) << c.text;
        // After a failure only the error text is checked; the header and the rest are not relied
        // on.
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(header.seed, c.seed) << c.text;
        EXPECT_EQ(header.frames, c.frames) << c.text;
        EXPECT_EQ(header.rules, c.rules) << c.text;
        EXPECT_EQ(rest, c.rest) << c.text;
    }
}

}  // namespace
