// A Standard MIDI File read back: its header, tempo, track ends and notes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/tools/assetgen/AssetFiles.h"

namespace assetgen_test {

// Parses the bytes of a Standard MIDI File into one MidiSummary that merges what its tracks hold.
// ReadMidi walks the chunks in file order and, inside a track, adds up the delta times read by Vlq
// into absolute ticks. Broken chunk structure is reported in the summary's error text, while event
// bytes are read with at(), which throws past the end of the buffer. Check error first, since
// fields filled before a failure keep their values.
struct MidiNote {
    uint32_t tick;
    int channel;  // 0-based
    int key, velocity;
};

struct MidiSummary {
    uint32_t format = 0, tracks = 0, division = 0;
    uint32_t tempo = 0;  // microseconds per quarter note
    int tempoEvents = 0;
    std::vector<uint32_t> trackEnds;  // tick of each track's end-of-track event
    std::set<int> noteChannels;       // 0-based channels with note-ons
    // Starts at the maximum so that the first note-on lowers it; a song without notes leaves it
    // there.
    uint32_t firstNoteOn = UINT32_MAX, lastNoteOff = 0;
    int hangingNotes = 0;
    std::vector<MidiNote> notes;  // every note-on, in file order
    std::string error;
};

inline uint32_t Vlq(const std::vector<uint8_t>& b, size_t& p, size_t end) {
    uint32_t v = 0;
    for (int i = 0; i < 4 && p < end; ++i) {
        uint8_t c = b[p++];
        // Seven bits a byte, highest group first: 0x81 0x48 gives 1 * 128 + 72 = 200.
        v = (v << 7) | (c & 0x7F);
        if (!(c & 0x80)) return v;
    }
    return v;
}

inline MidiSummary ReadMidi(const std::vector<uint8_t>& b) {
    MidiSummary s;
    if (b.size() < 14 || std::string(b.begin(), b.begin() + 4) != "MThd" || Be32(b, 4) != 6) {
        s.error = "no MThd header";
        return s;
    }
    s.format = Be16(b, 8);
    s.tracks = Be16(b, 10);
    s.division = Be16(b, 12);
    size_t p = 14;
    for (uint32_t t = 0; t < s.tracks; ++t) {
        if (p + 8 > b.size() ||
            std::string(b.begin() + static_cast<long>(p), b.begin() + static_cast<long>(p) + 4) != "MTrk") {
            s.error = "track " + std::to_string(t) + " has no MTrk chunk";
            return s;
        }
        size_t end = p + 8 + Be32(b, p + 4);
        if (end > b.size()) {
            s.error = "track " + std::to_string(t) + " runs past the file";
            return s;
        }
        p += 8;
        uint32_t tick = 0;
        uint8_t status = 0;
        bool ended = false;
        std::map<int, int> open;  // channel * 128 + key -> count
        while (p < end && !ended) {
            tick += Vlq(b, p, end);
            uint8_t c = b.at(p);
            // A byte without the top bit is already data: the previous status still holds (running
            // status), so p must stay on it.
            if (c & 0x80) {
                status = c;
                ++p;
            }
            if (status == 0xFF) {
                uint8_t type = b.at(p++);
                uint32_t len = Vlq(b, p, end);
                if (type == 0x51 && len == 3) {
                    // Three bytes, highest first: 07 A1 20 gives 500000, or 120 quarter notes a
                    // minute.
                    s.tempo = (b.at(p) << 16) | (b.at(p + 1) << 8) | b.at(p + 2);
                    ++s.tempoEvents;
                }
                if (type == 0x2F) {
                    s.trackEnds.push_back(tick);
                    ended = true;
                }
                p += len;
                status = 0;
            } else if (status == 0xF0 || status == 0xF7) {
                // The right side is evaluated first (C++17), so p is already past the length bytes
                // when the length is added.
                p += Vlq(b, p, end);
                status = 0;
            } else {
                int kind = status & 0xF0, ch = status & 0x0F;
                int d1 = b.at(p++);
                // Program change and channel pressure carry one data byte; reading two would put
                // the rest of the track out of step.
                int d2 = (kind == 0xC0 || kind == 0xD0) ? 0 : b.at(p++);
                if (kind == 0x90 && d2 > 0) {
                    s.noteChannels.insert(ch);
                    s.firstNoteOn = std::min(s.firstNoteOn, tick);
                    s.notes.push_back({tick, ch, d1, d2});
                    ++open[ch * 128 + d1];
                } else if (kind == 0x80 || (kind == 0x90 && d2 == 0)) {
                    s.lastNoteOff = std::max(s.lastNoteOff, tick);
                    --open[ch * 128 + d1];
                }
            }
        }
        if (!ended) s.error = "track " + std::to_string(t) + " has no end-of-track event";
        // Counts channel and key pairs, not notes. A negative count, from a note-off without its
        // note-on, is included, and both must be in the same track.
        for (const auto& [key, count] : open) s.hangingNotes += count != 0;
        p = end;
    }
    return s;
}

}  // namespace assetgen_test
