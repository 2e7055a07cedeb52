// bgm01.mid: a driving 150 bpm track in A minor for the stage, 96 bars (153.6 s) that loop back
// to the start without a gap. The lead is in from the third bar, since every game starts the
// song again; the sections change drum groove and bass line and build toward two climaxes. General MIDI: sawtooth lead, square double, square arpeggio, synth
// strings, synth bass and drums on channel 10. Written with libsmf as format 1, 480 ticks per
// quarter note, one track per part after a conductor track.
// smf.h includes glib inside extern "C"; glib must come first.
#include <glib.h>
#include <smf.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "Assets.h"

namespace assetgen {

namespace {

// Lengths come out as whole ticks: a sixteenth is 120, a bar 1920 and the song 96 * 1920 = 184320.
// Code below multiplies before it divides, so these stay exact.
constexpr int kPpq = 480;
constexpr int kSixteenth = kPpq / 4;
constexpr int kBar = kPpq * 4;
constexpr int kBars = 96;
constexpr int kSongEnd = kBars * kBar;

// One raw MIDI message at an absolute tick. Parts collect events in the order they are composed,
// not in time order; ComposeMusic sorts them before writing.
struct Event {
    int tick;
    int order;  // note-offs before everything else at the same tick, note-ons last
    std::vector<uint8_t> bytes;
};

// Everything one track needs: the settings sent at tick 0 and the notes. The channel counts from 0
// and is OR-ed into the status byte, so it must stay within 0 to 15.
struct Part {
    std::string name;
    int channel;
    int program;  // -1: drums
    int volume, pan, reverb;
    std::vector<Event> events;

    // Adds the note-on and its matching note-off together, so no note can be left hanging. Rests
    // (negative keys) and empty lengths add nothing. Key and velocity are cast to bytes unchecked,
    // so callers must keep them within 0 to 127.
    void Note(int tick, int length, int key, int velocity) {
        if (key < 0 || length <= 0) return;
        // A note may not ring past the end of the song, because the end-of-track event sits at
        // kSongEnd and must come last. Only the end is clipped, so the start must already lie
        // before it.
        int end = std::min(tick + length, kSongEnd);
        events.push_back(
            {tick,
             2,
             {static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(key), static_cast<uint8_t>(velocity)}});
        events.push_back({end, 0, {static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(key), 64}});
    }
};

// "A5" -> 81, "G#5" -> 80, "Bb4" -> 70, "-" -> rest.
int Key(const std::string& n) {
    if (n == "-") return -1;
    static const std::map<char, int> base = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
    int k = base.at(n[0]);
    size_t i = 1;
    if (n[i] == '#') {
        ++k;
        ++i;
    } else if (n[i] == 'b') {
        --k;
        ++i;
    }
    return k + 12 * (std::stoi(n.substr(i)) + 1);
}

// One note of a tune, or a rest, with its full length up to the next step; Melody shortens the
// part that sounds.
struct Step {
    const char* note;
    int sixteenths;
};

// Chords by bar: root (in octave 2) and the triad above it.
struct Chord {
    // A MIDI key. The roots run from D2 (38) to Bb2 (46), with C placed above them at C3 (48);
    // bass, strings and arpeggio all count up from here.
    int root;
    std::array<int, 3> triad;  // semitones above the root
};
// The table is built on the first call and reused. A chord name that is not in it throws
// std::out_of_range, so a new chord in the lists below needs an entry here first.
Chord Ch(const std::string& name) {
    static const std::map<std::string, Chord> chords = {
        {"Am", {Key("A2"), {0, 3, 7}}},  {"F", {Key("F2"), {0, 4, 7}}}, {"G", {Key("G2"), {0, 4, 7}}},
        {"Em", {Key("E2"), {0, 3, 7}}},  {"E", {Key("E2"), {0, 4, 7}}}, {"Dm", {Key("D2"), {0, 3, 7}}},
        {"Bb", {Key("Bb2"), {0, 4, 7}}}, {"C", {Key("C3"), {0, 4, 7}}},
    };
    return chords.at(name);
}

// The song's sections in order; the themes below are 8 bars each, the turnaround 4.
enum class Tune { None, ThemeA, ThemeB, Bridge, Turnaround };
// Picks the drum pattern; HalfTime also makes Compose play the strings louder.
enum class Groove { Straight, Driving, HalfTime, FourOnTheFloor };
enum class BassLine { Octaves, Syncopated, Long, Sixteenths };
// One row of the song plan. For a section with a tune, bars must equal the length of that tune and
// its chord list, since ChordOf indexes the list by bar without a check.
struct Section {
    int bars;
    Tune tune;
    int leadOctave;  // 0, or -12 for the quiet section
    bool twin;       // the square doubles the lead an octave down
    Groove groove;
    BassLine bass;
    float loudness;    // velocity scale at the section's start
    float loudnessTo;  // ... and at its end
};
// Rows play in this order, and their position alone decides the start bar. The loudness at the end
// (0.72) is close to that of the first bar (0.70), which keeps the loop point smooth.
constexpr Section kSections[] = {
    {2, Tune::None, 0, false, Groove::Straight, BassLine::Octaves, 0.70f, 0.78f},            // intro
    {8, Tune::ThemeA, 0, false, Groove::Straight, BassLine::Octaves, 0.80f, 0.84f},          // A
    {8, Tune::ThemeB, 0, false, Groove::Driving, BassLine::Syncopated, 0.85f, 0.88f},        // B
    {8, Tune::ThemeA, 0, true, Groove::Driving, BassLine::Octaves, 0.90f, 0.92f},            // A, doubled
    {8, Tune::Bridge, 0, false, Groove::HalfTime, BassLine::Long, 0.86f, 0.86f},             // bridge
    {8, Tune::ThemeB, -12, false, Groove::HalfTime, BassLine::Long, 0.62f, 0.66f},           // breakdown
    {8, Tune::ThemeA, 0, false, Groove::Straight, BassLine::Octaves, 0.70f, 1.00f},          // build
    {8, Tune::ThemeA, 0, true, Groove::FourOnTheFloor, BassLine::Sixteenths, 1.00f, 1.00f},  // climax
    {8, Tune::ThemeB, 0, true, Groove::Driving, BassLine::Syncopated, 0.95f, 0.95f},         // B
    {8, Tune::Bridge, 0, true, Groove::HalfTime, BassLine::Long, 0.88f, 0.92f},              // bridge
    {8, Tune::ThemeA, 0, true, Groove::FourOnTheFloor, BassLine::Sixteenths, 1.00f, 1.00f},  // climax
    {8, Tune::ThemeB, 0, false, Groove::Driving, BassLine::Syncopated, 0.95f, 0.92f},        // B
    {4, Tune::Turnaround, 0, false, Groove::Driving, BassLine::Octaves, 0.88f, 0.82f},       // turnaround
    {2, Tune::None, 0, false, Groove::Straight, BassLine::Octaves, 0.78f, 0.72f},            // back to the intro
};

// Must stay constexpr so that the assertion below can add up the bars at compile time: 2 + 11 * 8
// + 4 + 2 = 96.
constexpr int SectionBars() {
    int bars = 0;
    for (const Section& s : kSections) bars += s.bars;
    return bars;
}
static_assert(SectionBars() == kBars, "the sections fill the song");

// One chord for each bar. The last one is E major, the dominant of A minor, which pulls into an A
// minor chord.
const char* const kThemeAChords[8] = {"Am", "F", "G", "Em", "Am", "F", "G", "E"};
const char* const kThemeBChords[8] = {"F", "G", "Em", "Am", "F", "G", "E", "E"};
const char* const kBridgeChords[8] = {"Dm", "Am", "Bb", "C", "Dm", "Am", "E", "E"};
const char* const kTurnaroundChords[4] = {"Am", "F", "G", "E"};
// Used by both sections without a tune, so F and E lead into the first theme and also close the
// song before it loops.
const char* const kIntroChords[2] = {"F", "E"};

// The lengths must add up to 8 bars * 16 = 128 sixteenths. Nothing checks this: a shorter or
// longer list would leave a hole or run into the next section's tune. The first bar is 2 + 2 + 2 +
// 4 + 2 + 2 + 2 = 16.
const Step kThemeA[] = {
    {"E5", 2}, {"A5", 2}, {"B5", 2}, {"C6", 4}, {"B5", 2},  {"A5", 2}, {"E5", 2}, {"F5", 2}, {"A5", 2}, {"C6", 4},
    {"D6", 2}, {"C6", 2}, {"A5", 4}, {"G5", 2}, {"B5", 2},  {"D6", 4}, {"E6", 2}, {"D6", 2}, {"B5", 2}, {"G5", 2},
    {"E6", 6}, {"D6", 2}, {"B5", 4}, {"G5", 4}, {"E5", 2},  {"A5", 2}, {"B5", 2}, {"C6", 4}, {"B5", 2}, {"C6", 2},
    {"E6", 2}, {"F6", 4}, {"E6", 2}, {"C6", 2}, {"A5", 4},  {"C6", 4}, {"D6", 4}, {"B5", 2}, {"G5", 2}, {"D6", 2},
    {"E6", 2}, {"F6", 2}, {"D6", 2}, {"E6", 8}, {"G#5", 4}, {"B5", 4},
};
const Step kThemeB[] = {
    {"A5", 6}, {"G5", 2}, {"A5", 4}, {"C6", 4},  {"B5", 6}, {"A5", 2}, {"G5", 4}, {"D5", 4},  {"E5", 4}, {"G5", 4},
    {"B5", 4}, {"E6", 4}, {"C6", 8}, {"B5", 4},  {"A5", 4}, {"A5", 6}, {"G5", 2}, {"A5", 4},  {"C6", 4}, {"D6", 6},
    {"C6", 2}, {"B5", 4}, {"G5", 4}, {"G#5", 4}, {"B5", 4}, {"E6", 4}, {"D6", 4}, {"E6", 12}, {"-", 4},
};
const Step kBridge[] = {
    {"F5", 8}, {"A5", 8}, {"E5", 8},  {"C6", 8}, {"D6", 8}, {"F6", 8}, {"E6", 12}, {"G5", 4},  {"A5", 8}, {"D6", 8},
    {"C6", 8}, {"E6", 8}, {"G#5", 4}, {"B5", 4}, {"D6", 4}, {"E6", 4}, {"B5", 8},  {"G#5", 4}, {"E5", 4},
};
// Four bars, so 64 sixteenths; the closing rest counts toward them.
const Step kTurnaround[] = {
    {"A5", 12}, {"E5", 4}, {"A5", 8}, {"C6", 8}, {"B5", 8}, {"D6", 8}, {"E6", 8}, {"-", 8},
};

// Lays the steps end to end from the start of the bar. Time moves on by the full length while the
// note sounds only for the gate's share: two sixteenths at gate 0.9 take 240 ticks and sound for
// about 216, so repeated notes are heard apart.
int Melody(Part& p, int bar, const Step* steps, size_t count, int transpose, float loudness, int velocity, float gate) {
    int t = bar * kBar;
    for (size_t i = 0; i < count; ++i) {
        int len = steps[i].sixteenths * kSixteenth;
        int k = Key(steps[i].note);
        // The rest is tested before transposing, because -1 plus an upward transpose could turn
        // into a real key.
        if (k >= 0)
            p.Note(t, static_cast<int>(static_cast<float>(len) * gate), k + transpose,
                   static_cast<int>(static_cast<float>(velocity) * loudness));
        t += len;
    }
    return t;
}

// Sections without a tune alternate the two intro chords, whatever their length; the others read
// their own list.
const char* ChordOf(const Section& s, int barInSection) {
    switch (s.tune) {
        case Tune::ThemeA: return kThemeAChords[barInSection];
        case Tune::ThemeB: return kThemeBChords[barInSection];
        case Tune::Bridge: return kBridgeChords[barInSection];
        case Tune::Turnaround: return kTurnaroundChords[barInSection];
        case Tune::None: break;
    }
    return kIntroChords[barInSection % 2];
}

// Truncates, so 98 at 0.70 gives 68. The lower limit is 1 because MIDI treats a note-on with
// velocity 0 as a note-off.
int Scaled(int velocity, float loudness) {
    return std::clamp(static_cast<int>(static_cast<float>(velocity) * loudness), 1, 127);
}

// Writes one bar of bass from t0. The patterns use the root, fifth, octave and minor seventh but
// no third, so the same figures serve major and minor chords.
void Bass(Part& bass, int t0, const Chord& c, BassLine line, float loud) {
    const int root = c.root;  // octave 2
    switch (line) {
        case BassLine::Octaves: {
            // Semitones above the root for eight eighths. Each sounds for 240 * 4 / 5 = 192 ticks,
            // with the heavier velocity on the beat.
            const int steps[8] = {0, 0, 12, 0, 0, 12, 7, 12};
            for (int e = 0; e < 8; ++e)
                bass.Note(t0 + e * 2 * kSixteenth, 2 * kSixteenth * 4 / 5, root + steps[e],
                          Scaled(e % 2 ? 84 : 98, loud));
            break;
        }
        case BassLine::Syncopated: {
            // Start, length and interval are parallel arrays counted in sixteenths. The note at 13
            // is only one long because the next starts at 14.
            const int at[7] = {0, 3, 6, 8, 10, 13, 14};
            const int len[7] = {2, 2, 2, 2, 2, 1, 2};
            const int step[7] = {0, 0, 7, 12, 0, 10, 7};
            for (int i = 0; i < 7; ++i)
                bass.Note(t0 + at[i] * kSixteenth, len[i] * kSixteenth * 4 / 5, root + step[i],
                          Scaled(i == 0 ? 100 : 86, loud));
            break;
        }
        case BassLine::Long:
            // The four lengths, 6 + 2 + 6 + 2, fill the bar without gaps.
            bass.Note(t0, 6 * kSixteenth, root, Scaled(96, loud));
            bass.Note(t0 + 6 * kSixteenth, 2 * kSixteenth, root + 7, Scaled(80, loud));
            bass.Note(t0 + 8 * kSixteenth, 6 * kSixteenth, root + 12, Scaled(90, loud));
            bass.Note(t0 + 14 * kSixteenth, 2 * kSixteenth, root + 10, Scaled(78, loud));
            break;
        case BassLine::Sixteenths:
            // Alternates root and octave for three beats, then stays on the fifth for the last. At
            // s = 13 the sum is 12 + 7 - 12 = 7, the same as the 0 + 7 of the even steps.
            for (int s = 0; s < 16; ++s)
                bass.Note(t0 + s * kSixteenth, kSixteenth * 3 / 4,
                          root + (s % 2 ? 12 : 0) + (s >= 12 ? 7 - 12 * (s % 2) : 0),
                          Scaled(s % 4 == 0 ? 96 : 76, loud));
            break;
    }
}

// Walks one bar in sixteenths. A fill takes over the last beat: hats and backbeat drop out for the
// toms while the kick pattern carries on. The keys are those of the General MIDI drum map.
void Drums(Part& drums, int t0, Groove groove, bool fill, bool build, float loud) {
    const int kick = 36, snare = 38, clap = 39, hat = 42, openHat = 46, ride = 51, tomHi = 50, tomMid = 47, tomLow = 45;
    for (int s = 0; s < 16; ++s) {
        int t = t0 + s * kSixteenth;
        bool inFill = fill && s >= 12;
        // Hits last a full sixteenth, so a drum repeated on the next step ends and starts at the
        // same tick; this relies on note-offs being sorted first.
        auto hit = [&](int key, int velocity) { drums.Note(t, kSixteenth, key, Scaled(velocity, loud)); };
        switch (groove) {
            case Groove::Straight:
                if (s % 2 == 0 && !inFill) hit(hat, s % 4 == 0 ? 72 : 56);
                if (s == 0 || s == 8) hit(kick, 100);
                if ((s == 4 || s == 12) && !inFill) hit(snare, 92);
                break;
            case Groove::Driving:
                if (s % 2 == 0 && !inFill) hit(s == 14 ? openHat : hat, s % 4 == 0 ? 74 : 58);
                if (s == 0 || s == 6 || s == 8 || s == 11) hit(kick, s == 0 ? 98 : 90);
                if ((s == 4 || s == 12) && !inFill) hit(snare, 96);
                break;
            case Groove::HalfTime:
                if (!inFill) hit(s % 4 == 0 ? ride : hat, s % 4 == 0 ? 70 : 44);
                if (s == 0 || s == 10) hit(kick, 98);
                if (s == 8 && !inFill) hit(snare, 98);
                break;
            case Groove::FourOnTheFloor:
                if (!inFill) hit(s % 4 == 2 ? openHat : hat, s % 4 == 2 ? 70 : (s % 2 ? 48 : 62));
                if (s % 4 == 0) hit(kick, 92);
                if ((s == 4 || s == 12) && !inFill) hit(clap, 88);
                if (s == 14) hit(snare, 70);
                break;
        }
        // A snare roll that swells through the bar, from 43 at s = 1 to 85 at s = 15 before
        // scaling. It uses the odd steps, where no groove places a snare, so the two never double
        // a key.
        if (build && s % 2 == 1) hit(snare, 40 + (s * 3));
        if (inFill) {
            const int toms[4] = {snare, tomHi, tomMid, tomLow};
            // Snare, then high, middle and low tom, rising from 92 to 104 before scaling.
            hit(toms[s - 12], 92 + (s - 12) * 4);
        }
    }
}

// Goes through the plan once, with bar as the running position in the song. Each section first
// gets its whole tune, then its accompaniment bar by bar.
std::vector<Part> Compose() {
    // Program numbers count from 0, one below the General MIDI lists. The double is panned left
    // and the arpeggio right, leaving the middle to the lead. Drums use channel 9, which is
    // channel 10 counted from 1.
    Part lead{"Lead", 0, 81, 100, 64, 40, {}};
    Part twin{"Lead Double", 1, 80, 72, 40, 50, {}};
    Part arp{"Arpeggio", 2, 80, 64, 88, 60, {}};
    Part pad{"Strings", 3, 50, 70, 64, 80, {}};
    Part bass{"Bass", 4, 38, 100, 64, 20, {}};
    Part drums{"Drums", 9, -1, 100, 64, 30, {}};

    // The caller passes sizeof of the array itself, since inside the lambda s is only a pointer
    // and its size would be wrong.
    auto n = [](const Step* s, size_t bytes) { return bytes / sizeof(*s); };
    const int arpOrder[8] = {0, 1, 2, 3, 2, 1, 2, 3};
    const int crash = 49;
    int bar = 0;
    for (const Section& sec : kSections) {
        // The tune is written at the section's starting loudness; only the parts in the bar loop
        // follow the ramp.
        float loud = sec.loudness;
        switch (sec.tune) {
            case Tune::ThemeA:
                Melody(lead, bar, kThemeA, n(kThemeA, sizeof kThemeA), sec.leadOctave, loud, 100, 0.9f);
                if (sec.twin) Melody(twin, bar, kThemeA, n(kThemeA, sizeof kThemeA), -12, loud, 80, 0.8f);
                break;
            case Tune::ThemeB:
                Melody(lead, bar, kThemeB, n(kThemeB, sizeof kThemeB), sec.leadOctave, loud, 100, 0.95f);
                if (sec.twin) Melody(twin, bar, kThemeB, n(kThemeB, sizeof kThemeB), -12, loud, 76, 0.9f);
                break;
            case Tune::Bridge:
                Melody(lead, bar, kBridge, n(kBridge, sizeof kBridge), 0, loud, 96, 0.95f);
                if (sec.twin) Melody(twin, bar, kBridge, n(kBridge, sizeof kBridge), -12, loud, 72, 0.9f);
                break;
            case Tune::Turnaround:
                Melody(lead, bar, kTurnaround, n(kTurnaround, sizeof kTurnaround), 0, loud, 96, 0.9f);
                break;
            case Tune::None: break;
        }
        for (int i = 0; i < sec.bars; ++i, ++bar) {
            // A straight ramp that reaches loudnessTo in the last bar. In the build, the fourth
            // bar (i = 3) gets 0.70 + 0.30 * 3 / 7, about 0.83. The max avoids dividing by zero in
            // a one-bar section.
            loud = sec.loudness + (sec.loudnessTo - sec.loudness) * static_cast<float>(i) /
                                      static_cast<float>(std::max(1, sec.bars - 1));
            Chord c = Ch(ChordOf(sec, i));
            int t0 = bar * kBar;
            // Arpeggio in sixteenths over the chord, two octaves up from the root; thinner when quiet.
            for (int s = 0; s < 16; ++s) {
                // Dropping the odd steps halves the rate and leaves indices 0, 2, 2, 2: over Am
                // that is key 69, then 76 three times.
                if (loud < 0.75f && s % 2) continue;
                int idx = arpOrder[s % 8];
                // Index 3 stands for the octave above the arpeggio's root, so Am gives 69, 72, 76
                // and 81.
                int key = c.root + 24 + (idx < 3 ? c.triad[static_cast<size_t>(idx)] : 12);
                arp.Note(t0 + s * kSixteenth, kSixteenth / 2, key, Scaled(s % 4 == 0 ? 78 : 60, loud));
            }
            // Strings hold the triad for the whole bar, louder in the bridges and the quiet section.
            bool held = sec.groove == Groove::HalfTime;
            // The floor of 0.85 keeps the strings present when the rest fades: in the breakdown
            // they play at 72 * 0.85, so 61.
            for (int k : c.triad) pad.Note(t0, kBar, c.root + 12 + k, Scaled(held ? 72 : 56, std::max(loud, 0.85f)));
            Bass(bass, t0, c, sec.bass, loud);
            // The two-bar sections get no fill, so none sounds just before the loop point.
            bool fill = i == sec.bars - 1 && sec.bars >= 4;
            // Only the section rising from 0.70 to 1.00 passes the 0.2 test, and the roll covers
            // its last two bars.
            bool build = sec.loudnessTo - sec.loudness > 0.2f && i >= sec.bars - 2;
            Drums(drums, t0, sec.groove, fill, build, loud);
            // Marks the start of each section that has a tune.
            if (i == 0 && sec.tune != Tune::None) drums.Note(t0, kBar / 2, crash, Scaled(84, loud));
        }
    }
    return {lead, twin, arp, pad, bass, drums};
}

// The tick counts from the start of the song, not from the previous event. The bytes are copied
// first because libsmf takes a non-const pointer.
void AddEvent(smf_track_t* track, const std::vector<uint8_t>& bytes, int tick) {
    std::vector<uint8_t> copy = bytes;
    smf_event_t* e = smf_event_new_from_pointer(copy.data(), static_cast<int>(copy.size()));
    if (!e) throw std::runtime_error("libsmf refused an event");
    smf_track_add_event_pulses(track, e, tick);
}

// Meta event 0x03 is the track name. Its length is written as a single byte, so a name must stay
// under 128 characters.
void AddName(smf_track_t* track, const std::string& name) {
    std::vector<uint8_t> meta = {0xFF, 0x03, static_cast<uint8_t>(name.size())};
    meta.insert(meta.end(), name.begin(), name.end());
    AddEvent(track, meta, 0);
}

}  // namespace

// Builds the song in libsmf, conductor track first, and returns the bytes of the finished file.
// Failures it detects are thrown as std::runtime_error.
std::vector<uint8_t> ComposeMusic() {
    smf_t* smf = smf_new();
    if (!smf) throw std::runtime_error("libsmf cannot start a song");
    if (smf_set_ppqn(smf, kPpq) != 0 || smf_set_format(smf, 1) != 0) throw std::runtime_error("libsmf: bad header");

    smf_track_t* conductor = smf_track_new();
    // A track joins the song before it receives events, because libsmf works out their times from
    // the song's resolution and tempo.
    smf_add_track(smf, conductor);
    AddName(conductor, "Helixmere");
    const int usPerQuarter = 400000;  // 150 bpm
    // Tempo is stored as three bytes, high byte first: 400000 becomes 06 1A 80.
    AddEvent(conductor,
             {0xFF, 0x51, 0x03, static_cast<uint8_t>(usPerQuarter >> 16),
              static_cast<uint8_t>((usPerQuarter >> 8) & 0xFF), static_cast<uint8_t>(usPerQuarter & 0xFF)},
             0);
    // Time signature 4/4: the denominator is given as a power of two, so 2 means 4. Then come 24
    // clocks per metronome click and 8 thirty-seconds per quarter.
    AddEvent(conductor, {0xFF, 0x58, 0x04, 4, 2, 24, 8}, 0);
    // All tracks end at the same tick, so the file keeps its full 96 bars even where the last
    // notes stop earlier.
    if (smf_track_add_eot_pulses(conductor, kSongEnd) != 0) throw std::runtime_error("libsmf: end of track");

    for (Part& p : Compose()) {
        smf_track_t* track = smf_track_new();
        smf_add_track(smf, track);
        AddName(track, p.name);
        auto ch = static_cast<uint8_t>(p.channel);
        // Program and controllers go in ahead of the notes, so the sound is set before a note at
        // tick 0. Controllers 7, 10 and 91 are volume, pan and reverb send.
        if (p.program >= 0) AddEvent(track, {static_cast<uint8_t>(0xC0 | ch), static_cast<uint8_t>(p.program)}, 0);
        AddEvent(track, {static_cast<uint8_t>(0xB0 | ch), 7, static_cast<uint8_t>(p.volume)}, 0);
        AddEvent(track, {static_cast<uint8_t>(0xB0 | ch), 10, static_cast<uint8_t>(p.pan)}, 0);
        AddEvent(track, {static_cast<uint8_t>(0xB0 | ch), 91, static_cast<uint8_t>(p.reverb)}, 0);
        // At a shared tick the note-offs must come first. From Am to F the strings repeat keys 57
        // and 60 on the bar line; with the order reversed, the old note-off would silence the new
        // note.
        std::stable_sort(p.events.begin(), p.events.end(), [](const Event& a, const Event& b) {
            return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
        });
        for (const Event& e : p.events) AddEvent(track, e.bytes, e.tick);
        if (smf_track_add_eot_pulses(track, kSongEnd) != 0) throw std::runtime_error("libsmf: end of track");
    }

    // libsmf saves only to a named file: write a private temporary one and read it back.
    std::filesystem::path tmp = std::filesystem::temp_directory_path() /
                                ("helixmere-assetgen-" + std::to_string(static_cast<long>(getpid())) + ".mid");
    int rc = smf_save(smf, tmp.c_str());
    // Frees the tracks and events too, and runs before rc is tested so that a failed save also
    // releases them.
    smf_delete(smf);
    if (rc != 0) throw std::runtime_error("libsmf cannot save the song");
    std::ifstream in(tmp, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::filesystem::remove(tmp);
    // Also catches a file that could not be opened for reading, since that leaves the vector
    // empty.
    if (bytes.empty()) throw std::runtime_error("the saved song is empty");
    return bytes;
}

}  // namespace assetgen
