/*
 * Picks a soundfont when the loader is created, then turns bytes into segments. The leading tag
 * decides between song and clip, the chunk structure is checked against the bytes that are there,
 * and only then does the mixer decode. Decoding reads from a copy that moves into the segment
 * along with the decoded object, so both live together.
 */
#include "platform/audio/Loader.h"

#include <SDL2/SDL_mixer.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/audio/Decoded.h"

namespace audio {

namespace {

// Debian's General MIDI soundfonts, the small one first (it loads in a fraction of the time).
constexpr std::array<const char*, 4> kInstalledSoundFonts = {
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf3/default-GM.sf3",
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
};

// Peeking at the first byte makes an empty file count as unreadable, as well as one that opens but
// fails to read.
bool Readable(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return file.good() && file.peek() != std::ifstream::traits_type::eof();
}

// The size is compared first, so input too short for the tag simply does not match.
bool StartsWith(std::span<const unsigned char> bytes, std::size_t offset, const char* tag) {
    const std::size_t n = std::strlen(tag);
    return bytes.size() >= offset + n && std::memcmp(bytes.data() + offset, tag, n) == 0;
}

// Reads `count` bytes, most significant first: 00 00 01 02 gives 258. The caller must have checked
// that they lie within `bytes`, and at most 4 fit the result.
uint32_t Big(std::span<const unsigned char> bytes, std::size_t offset, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | bytes[offset + static_cast<std::size_t>(i)];
    return value;
}

// The synthesiser accepts any bytes behind "MThd" and plays nothing of a broken file: check the
// header and that every announced track is there.
bool WellFormedMidi(std::span<const unsigned char> bytes) {
    // 14 bytes cover the tag, the length field and the three 16-bit fields read below.
    if (!StartsWith(bytes, 0, "MThd") || bytes.size() < 14) return false;
    const uint32_t headerLength = Big(bytes, 4, 4);
    const uint32_t format = Big(bytes, 8, 2);
    const uint32_t tracks = Big(bytes, 10, 2);
    const uint32_t division = Big(bytes, 12, 2);
    if (headerLength < 6 || format > 2 || tracks == 0 || division == 0) return false;
    // The announced header length is followed, so a header longer than 6 bytes is skipped whole;
    // with 6 the first track is expected at offset 14.
    std::size_t offset = 8 + static_cast<std::size_t>(headerLength);
    uint32_t found = 0;
    while (found < tracks) {
        // The offset may already lie past the end after a long header, so it is compared before
        // the subtraction, which would otherwise wrap to a huge value.
        if (offset > bytes.size() || bytes.size() - offset < 8) return false;
        const uint32_t length = Big(bytes, offset + 4, 4);
        if (bytes.size() - offset - 8 < length) return false;
        // Chunks with other tags are stepped over without being counted. Each turn advances by at
        // least 8 bytes, so the loop ends even when tracks are lacking.
        if (StartsWith(bytes, offset, "MTrk")) ++found;
        offset += 8 + static_cast<std::size_t>(length);
    }
    return true;
}

// Least significant byte first: 10 01 00 00 (hex) gives 272. Each byte is widened to unsigned
// before its shift, since a high byte of 128 or more would reach the sign bit of an int. The
// caller checks the range.
uint32_t Little32(std::span<const unsigned char> bytes, std::size_t offset) {
    return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<uint32_t>(bytes[offset + 2]) << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

// The mixer's WAVE reader allocates what a chunk announces before it reads: every chunk must fit
// in the bytes there are (the pad byte after an odd last chunk may be missing), and the format
// and the data must both be present.
bool WellFormedWave(std::span<const unsigned char> bytes) {
    // The size field at offset 4 is not consulted; the walk below is bounded by the real number of
    // bytes.
    if (!StartsWith(bytes, 0, "RIFF") || !StartsWith(bytes, 8, "WAVE")) return false;
    bool format = false, data = false;
    std::size_t offset = 12;
    while (offset < bytes.size()) {
        if (bytes.size() - offset < 8) break;  // a few stray bytes after the last chunk
        const std::size_t length = Little32(bytes, offset + 4);
        if (bytes.size() - offset - 8 < length) return false;
        format = format || StartsWith(bytes, offset, "fmt ");
        data = data || StartsWith(bytes, offset, "data");
        // Chunks start at even distances, so a length of 5 advances by 8 + 5 + 1 = 14. If the last
        // pad byte is absent, the offset lands one past the end and the loop stops.
        offset += 8 + length + (length & 1);
    }
    return format && data;
}

}  // namespace

// A chosen file that cannot be read yields an empty result instead of falling back to the
// installed ones, which lets Create name that file in its message.
std::string ChooseSoundFont() {
    if (const char* chosen = std::getenv("HELIXMERE_SOUNDFONT"); chosen && *chosen)
        return Readable(chosen) ? std::string(chosen) : std::string();
    for (const char* path : kInstalledSoundFonts)
        if (Readable(path)) return path;
    return {};
}

std::unique_ptr<Loader> Loader::Create(std::string* why) {
    std::string soundFont = ChooseSoundFont();
    if (soundFont.empty()) {
        if (why != nullptr) {
            const char* chosen = std::getenv("HELIXMERE_SOUNDFONT");
            *why = chosen != nullptr && *chosen != '\0'
                       ? "cannot read the soundfont " + std::string(chosen) + " (HELIXMERE_SOUNDFONT)"
                       : std::string(
                             "no General MIDI soundfont is installed (timgm6mb-soundfont) and "
                             "HELIXMERE_SOUNDFONT is unset");
        }
    } else if (!Mix_SetSoundFonts(soundFont.c_str())) {
        // The message needs the path, so it is built before the clear, which is what makes
        // BuildsSongs false.
        if (why != nullptr) *why = "the mixer cannot use the soundfont " + soundFont + ": " + Mix_GetError();
        soundFont.clear();
    }
    return std::unique_ptr<Loader>(new Loader(std::move(soundFont)));
}

std::unique_ptr<Segment> Loader::LoadSegment(std::span<const unsigned char> bytes) const {
    std::vector<unsigned char> copy(bytes.begin(), bytes.end());
    if (StartsWith(bytes, 0, "MThd")) {
        if (!BuildsSongs() || !WellFormedMidi(bytes)) return nullptr;
        auto decoded = DecodeMusic(copy);
        if (!decoded) return nullptr;
        // Moving the vector hands over its buffer without relocating it, so a decoder still
        // reading from `copy` finds its bytes at the same address inside the segment.
        return std::make_unique<Segment>(SegmentKind::Music, std::move(copy), std::move(decoded));
    }
    if (StartsWith(bytes, 0, "RIFF") && StartsWith(bytes, 8, "WAVE")) {
        if (!WellFormedWave(bytes)) return nullptr;
        auto decoded = DecodeClip(copy);
        if (!decoded) return nullptr;
        return std::make_unique<Segment>(SegmentKind::Clip, std::move(copy), std::move(decoded));
    }
    return nullptr;
}

}  // namespace audio
