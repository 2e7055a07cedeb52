// bgm01.mid: a driving 150 bpm track in A minor for the stage, 40 bars (64 s) that loop back to
// the start without a gap. General MIDI: sawtooth lead, square double, square arpeggio, synth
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

constexpr int kPpq = 480;
constexpr int kSixteenth = kPpq / 4;
constexpr int kBar = kPpq * 4;
constexpr int kBars = 40;
constexpr int kSongEnd = kBars * kBar;

struct Event {
  int tick;
  int order;  // note-offs before everything else at the same tick, note-ons last
  std::vector<uint8_t> bytes;
};

struct Part {
  std::string name;
  int channel;
  int program;  // -1: drums
  int volume, pan, reverb;
  std::vector<Event> events;

  void Note(int tick, int length, int key, int velocity) {
    if (key < 0 || length <= 0) return;
    int end = std::min(tick + length, kSongEnd);
    events.push_back({tick, 2, {static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(key), static_cast<uint8_t>(velocity)}});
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

struct Step {
  const char* note;
  int sixteenths;
};

// Chords by bar: root (in octave 2) and the triad above it.
struct Chord {
  int root;
  std::array<int, 3> triad;  // semitones above the root
};
Chord Ch(const std::string& name) {
  static const std::map<std::string, Chord> chords = {
      {"Am", {Key("A2"), {0, 3, 7}}}, {"F", {Key("F2"), {0, 4, 7}}},  {"G", {Key("G2"), {0, 4, 7}}},
      {"Em", {Key("E2"), {0, 3, 7}}}, {"E", {Key("E2"), {0, 4, 7}}},  {"Dm", {Key("D2"), {0, 3, 7}}},
      {"Bb", {Key("Bb2"), {0, 4, 7}}}, {"C", {Key("C3"), {0, 4, 7}}},
  };
  return chords.at(name);
}

const char* const kChords[kBars] = {
    // intro
    "Am", "F", "G", "E",
    // theme A
    "Am", "F", "G", "Em", "Am", "F", "G", "E",
    // theme B
    "F", "G", "Em", "Am", "F", "G", "E", "E",
    // theme A again, doubled
    "Am", "F", "G", "Em", "Am", "F", "G", "E",
    // bridge
    "Dm", "Am", "Bb", "C", "Dm", "Am", "E", "E",
    // turnaround
    "Am", "F", "G", "E"};

const Step kThemeA[] = {
    {"E5", 2}, {"A5", 2}, {"B5", 2}, {"C6", 4}, {"B5", 2}, {"A5", 2}, {"E5", 2},
    {"F5", 2}, {"A5", 2}, {"C6", 4}, {"D6", 2}, {"C6", 2}, {"A5", 4},
    {"G5", 2}, {"B5", 2}, {"D6", 4}, {"E6", 2}, {"D6", 2}, {"B5", 2}, {"G5", 2},
    {"E6", 6}, {"D6", 2}, {"B5", 4}, {"G5", 4},
    {"E5", 2}, {"A5", 2}, {"B5", 2}, {"C6", 4}, {"B5", 2}, {"C6", 2}, {"E6", 2},
    {"F6", 4}, {"E6", 2}, {"C6", 2}, {"A5", 4}, {"C6", 4},
    {"D6", 4}, {"B5", 2}, {"G5", 2}, {"D6", 2}, {"E6", 2}, {"F6", 2}, {"D6", 2},
    {"E6", 8}, {"G#5", 4}, {"B5", 4},
};
const Step kThemeB[] = {
    {"A5", 6}, {"G5", 2}, {"A5", 4}, {"C6", 4},
    {"B5", 6}, {"A5", 2}, {"G5", 4}, {"D5", 4},
    {"E5", 4}, {"G5", 4}, {"B5", 4}, {"E6", 4},
    {"C6", 8}, {"B5", 4}, {"A5", 4},
    {"A5", 6}, {"G5", 2}, {"A5", 4}, {"C6", 4},
    {"D6", 6}, {"C6", 2}, {"B5", 4}, {"G5", 4},
    {"G#5", 4}, {"B5", 4}, {"E6", 4}, {"D6", 4},
    {"E6", 12}, {"-", 4},
};
const Step kBridge[] = {
    {"F5", 8}, {"A5", 8}, {"E5", 8}, {"C6", 8}, {"D6", 8}, {"F6", 8}, {"E6", 12}, {"G5", 4},
    {"A5", 8}, {"D6", 8}, {"C6", 8}, {"E6", 8}, {"G#5", 4}, {"B5", 4}, {"D6", 4}, {"E6", 4},
    {"B5", 8}, {"G#5", 4}, {"E5", 4},
};
const Step kTurnaround[] = {
    {"A5", 12}, {"E5", 4}, {"A5", 8}, {"C6", 8}, {"B5", 8}, {"D6", 8}, {"E6", 8}, {"-", 8},
};

int Melody(Part& p, int bar, const Step* steps, size_t count, int transpose, int velocity, float gate) {
  int t = bar * kBar;
  for (size_t i = 0; i < count; ++i) {
    int len = steps[i].sixteenths * kSixteenth;
    int k = Key(steps[i].note);
    if (k >= 0) p.Note(t, static_cast<int>(static_cast<float>(len) * gate), k + transpose, velocity);
    t += len;
  }
  return t;
}

std::vector<Part> Compose() {
  Part lead{"Lead", 0, 81, 100, 64, 40, {}};
  Part twin{"Lead Double", 1, 80, 72, 40, 50, {}};
  Part arp{"Arpeggio", 2, 80, 64, 88, 60, {}};
  Part pad{"Strings", 3, 50, 70, 64, 80, {}};
  Part bass{"Bass", 4, 38, 105, 64, 20, {}};
  Part drums{"Drums", 9, -1, 110, 64, 30, {}};

  auto n = [](const Step* s, size_t bytes) { return bytes / sizeof(*s); };
  // Lead: themes from bar 4 on.
  Melody(lead, 4, kThemeA, n(kThemeA, sizeof kThemeA), 0, 100, 0.9f);
  Melody(lead, 12, kThemeB, n(kThemeB, sizeof kThemeB), 0, 100, 0.95f);
  Melody(lead, 20, kThemeA, n(kThemeA, sizeof kThemeA), 0, 104, 0.9f);
  Melody(lead, 28, kBridge, n(kBridge, sizeof kBridge), 0, 96, 0.95f);
  Melody(lead, 36, kTurnaround, n(kTurnaround, sizeof kTurnaround), 0, 96, 0.9f);
  // The square doubles the theme an octave down the second time, and the bridge.
  Melody(twin, 20, kThemeA, n(kThemeA, sizeof kThemeA), -12, 80, 0.8f);
  Melody(twin, 28, kBridge, n(kBridge, sizeof kBridge), -12, 72, 0.9f);

  const int arpOrder[8] = {0, 1, 2, 3, 2, 1, 2, 3};
  const int bassSteps[8] = {0, 0, 12, 0, 0, 12, 7, 12};
  for (int bar = 0; bar < kBars; ++bar) {
    Chord c = Ch(kChords[bar]);
    int t0 = bar * kBar;
    // Arpeggio in sixteenths over the chord, two octaves up from the root; thinner in the intro.
    for (int s = 0; s < 16; ++s) {
      if (bar < 2 && s % 2) continue;
      int idx = arpOrder[s % 8];
      int key = c.root + 24 + (idx < 3 ? c.triad[static_cast<size_t>(idx)] : 12);
      int vel = (s % 4 == 0 ? 78 : 60) - (bar < 4 ? 10 : 0);
      arp.Note(t0 + s * kSixteenth, kSixteenth / 2, key, vel);
    }
    // Strings hold the triad for the whole bar.
    if (bar >= 2)
      for (int k : c.triad) pad.Note(t0, kBar, c.root + 12 + k, bar >= 28 && bar < 36 ? 70 : 56);
    // Bass in eighths: root, octave and fifth.
    for (int e = 0; e < 8; ++e) bass.Note(t0 + e * 2 * kSixteenth, 2 * kSixteenth * 4 / 5, c.root - 12 + bassSteps[e] + 12, e % 2 ? 88 : 104);
    // Drums.
    const int kick = 36, snare = 38, hat = 42, openHat = 46, crash = 49, tomHi = 50, tomMid = 47, tomLow = 45;
    bool fill = bar % 8 == 3 && bar > 3;
    bool last = bar == kBars - 1;
    for (int s = 0; s < 16; ++s) {
      int t = t0 + s * kSixteenth;
      bool inFill = (fill || last) && s >= 12;
      if (s % 2 == 0 && !inFill) drums.Note(t, kSixteenth, s == 14 ? openHat : hat, s % 4 == 0 ? 80 : 62);
      if (bar < 2) {
        if (s % 4 == 0) drums.Note(t, kSixteenth, kick, 100);
        continue;
      }
      if (s == 0 || s == 6 || s == 8 || s == 11) drums.Note(t, kSixteenth, kick, s == 0 ? 118 : 104);
      if ((s == 4 || s == 12) && !inFill) drums.Note(t, kSixteenth, snare, 110);
      if (inFill) {
        const int toms[4] = {snare, tomHi, tomMid, tomLow};
        drums.Note(t, kSixteenth, toms[s - 12], 100 + (s - 12) * 5);
      }
    }
    if (bar == 4 || bar == 12 || bar == 20 || bar == 28 || bar == 36) drums.Note(t0, kBar / 2, crash, 110);
  }
  return {lead, twin, arp, pad, bass, drums};
}

void AddEvent(smf_track_t* track, const std::vector<uint8_t>& bytes, int tick) {
  std::vector<uint8_t> copy = bytes;
  smf_event_t* e = smf_event_new_from_pointer(copy.data(), static_cast<int>(copy.size()));
  if (!e) throw std::runtime_error("libsmf refused an event");
  smf_track_add_event_pulses(track, e, tick);
}

void AddName(smf_track_t* track, const std::string& name) {
  std::vector<uint8_t> meta = {0xFF, 0x03, static_cast<uint8_t>(name.size())};
  meta.insert(meta.end(), name.begin(), name.end());
  AddEvent(track, meta, 0);
}

}  // namespace

std::vector<uint8_t> ComposeMusic() {
  smf_t* smf = smf_new();
  if (!smf) throw std::runtime_error("libsmf cannot start a song");
  if (smf_set_ppqn(smf, kPpq) != 0 || smf_set_format(smf, 1) != 0) throw std::runtime_error("libsmf: bad header");

  smf_track_t* conductor = smf_track_new();
  smf_add_track(smf, conductor);
  AddName(conductor, "Helixmere");
  const int usPerQuarter = 400000;  // 150 bpm
  AddEvent(conductor, {0xFF, 0x51, 0x03, static_cast<uint8_t>(usPerQuarter >> 16), static_cast<uint8_t>((usPerQuarter >> 8) & 0xFF),
                       static_cast<uint8_t>(usPerQuarter & 0xFF)},
           0);
  AddEvent(conductor, {0xFF, 0x58, 0x04, 4, 2, 24, 8}, 0);
  if (smf_track_add_eot_pulses(conductor, kSongEnd) != 0) throw std::runtime_error("libsmf: end of track");

  for (Part& p : Compose()) {
    smf_track_t* track = smf_track_new();
    smf_add_track(smf, track);
    AddName(track, p.name);
    auto ch = static_cast<uint8_t>(p.channel);
    if (p.program >= 0) AddEvent(track, {static_cast<uint8_t>(0xC0 | ch), static_cast<uint8_t>(p.program)}, 0);
    AddEvent(track, {static_cast<uint8_t>(0xB0 | ch), 7, static_cast<uint8_t>(p.volume)}, 0);
    AddEvent(track, {static_cast<uint8_t>(0xB0 | ch), 10, static_cast<uint8_t>(p.pan)}, 0);
    AddEvent(track, {static_cast<uint8_t>(0xB0 | ch), 91, static_cast<uint8_t>(p.reverb)}, 0);
    std::stable_sort(p.events.begin(), p.events.end(),
                     [](const Event& a, const Event& b) { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; });
    for (const Event& e : p.events) AddEvent(track, e.bytes, e.tick);
    if (smf_track_add_eot_pulses(track, kSongEnd) != 0) throw std::runtime_error("libsmf: end of track");
  }

  // libsmf saves only to a named file: write a private temporary one and read it back.
  std::filesystem::path tmp = std::filesystem::temp_directory_path() /
                              ("helixmere-assetgen-" + std::to_string(static_cast<long>(getpid())) + ".mid");
  int rc = smf_save(smf, tmp.c_str());
  smf_delete(smf);
  if (rc != 0) throw std::runtime_error("libsmf cannot save the song");
  std::ifstream in(tmp, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  std::filesystem::remove(tmp);
  if (bytes.empty()) throw std::runtime_error("the saved song is empty");
  return bytes;
}

}  // namespace assetgen
