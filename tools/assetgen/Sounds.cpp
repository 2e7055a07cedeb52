// The three clips, synthesised and written as PCM WAVE files with libsndfile.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "Assets.h"

namespace assetgen {

namespace {

// Samples per second for each clip; the lengths n below are frames at this rate, so 37760 frames
// last about 1.71 s.
constexpr int kRate = 22050;
constexpr double kTau = 6.283185307179586;

// libsndfile writes through these callbacks into memory.
struct MemoryFile {
    std::vector<uint8_t> bytes;
    // May lie beyond the end of bytes after a seek; a later write then grows the vector and
    // zero-fills the gap.
    sf_count_t pos = 0;
};

sf_count_t MemLength(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); }
sf_count_t MemSeek(sf_count_t offset, int whence, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->pos : static_cast<sf_count_t>(f->bytes.size());
    // A seek to before the start stops at 0 instead of failing.
    f->pos = std::max<sf_count_t>(0, base + offset);
    return f->pos;
}
sf_count_t MemRead(void* ptr, sf_count_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    // A position past the end gives 0 here, so the read returns 0 and copies nothing.
    sf_count_t avail = std::max<sf_count_t>(0, static_cast<sf_count_t>(f->bytes.size()) - f->pos);
    sf_count_t n = std::min(count, avail);
    if (n > 0) std::memcpy(ptr, f->bytes.data() + f->pos, static_cast<size_t>(n));
    f->pos += n;
    return n;
}
sf_count_t MemWrite(const void* ptr, sf_count_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    size_t end = static_cast<size_t>(f->pos + count);
    // Only ever grows: libsndfile seeks back to rewrite the header, and that must not cut off the
    // samples already written.
    if (end > f->bytes.size()) f->bytes.resize(end);
    std::memcpy(f->bytes.data() + f->pos, ptr, static_cast<size_t>(count));
    f->pos += count;
    return count;
}
sf_count_t MemTell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

// Interleaved samples in -1..1.
std::vector<uint8_t> Wave(const std::vector<float>& samples, int channels, int subtype) {
    // The callbacks are matched by position: length, seek, read, write, tell.
    SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
    MemoryFile mem;
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | subtype;
    SNDFILE* f = sf_open_virtual(&io, SFM_WRITE, &info, &mem);
    // There is no handle after a failed open, so the null argument asks for the library's last
    // open error.
    if (!f) throw std::runtime_error(std::string("cannot write a WAVE clip: ") + sf_strerror(nullptr));
    std::vector<float> clipped(samples.size());
    // Summed voices can pass full scale; 1.3 becomes 0.98 before the conversion to integers.
    for (size_t i = 0; i < samples.size(); ++i) clipped[i] = std::clamp(samples[i], -0.98f, 0.98f);
    // A frame is one sample per channel: 35900 stereo floats make 17950 frames.
    sf_count_t frames = static_cast<sf_count_t>(clipped.size()) / channels;
    if (sf_writef_float(f, clipped.data(), frames) != frames) {
        sf_close(f);
        throw std::runtime_error("short write of a WAVE clip");
    }
    // Closing finishes the header through the callbacks, so it has to happen before mem.bytes is
    // returned.
    sf_close(f);
    return mem.bytes;
}

class Noise {
public:
    float Next() {
        // Unsigned arithmetic wraps at 32 bits, and the fixed seed repeats the same noise on each
        // run.
        s_ = s_ * 1103515245u + 12345u;
        // Takes 16 bits, 0 to 65535, and maps them to -1 up to just under 1.
        return static_cast<float>((s_ >> 9) & 0xFFFF) / 32768.0f - 1.0f;
    }

private:
    uint32_t s_ = 98765u;
};

// A soft square: the first odd harmonics only, so it stays clean at 22 kHz.
double Square(double phase) {
    double s = 0;
    // Harmonics 1, 3, 5 and 7, each at 1/h strength; for an 880 Hz note the highest is 6160 Hz,
    // under half the sample rate.
    for (int h = 1; h <= 7; h += 2) s += std::sin(phase * h) / h;
    return s * 0.9;
}

}  // namespace

// Game start: a rising arpeggio into a bright held chord (mono, 8-bit).
std::vector<uint8_t> SynthStartClip() {
    const int n = 37760;
    std::vector<float> out(n);
    const double notes[] = {440.0, 554.37, 659.26, 880.0};
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        double s = 0;
        for (int k = 0; k < 4; ++k) {
            // Notes enter at 0, 0.09, 0.18 and 0.27 s.
            double start = k * 0.09;
            if (t < start) continue;
            double dt = t - start;
            // The first three notes die away quickly and the last rings on. The 5 ms ramp at the
            // start avoids a click.
            double env = (k < 3 ? std::exp(-dt * 9.0) : std::exp(-dt * 1.6)) * std::min(1.0, dt * 200);
            double vib = k == 3 ? 1 + 0.004 * std::sin(kTau * 6 * dt) : 1.0;
            s += Square(kTau * notes[k] * vib * dt) * env * 0.35;
            if (k == 3) s += std::sin(kTau * notes[k] * 1.5 * dt) * env * 0.25;  // the fifth above
        }
        // Reaches zero at 1.71 s, just before the clip's end.
        double fade = t > 1.55 ? std::max(0.0, 1 - (t - 1.55) / 0.16) : 1.0;
        out[static_cast<size_t>(i)] = static_cast<float>(s * fade);
    }
    return Wave(out, 1, SF_FORMAT_PCM_U8);
}

// A hit: a short crack of noise over a falling thump, with a body below 150 Hz that lasts
// a little longer than the crack (mono, 16-bit).
std::vector<uint8_t> SynthHitClip() {
    const int n = 2832;
    std::vector<float> out(n);
    Noise noise;
    double phase = 0, body = 0;
    float low = 0;
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        double f = 150 + 650 * std::exp(-t * 40);
        // The frequency changes with each sample, falling from 800 toward 150 Hz, so the phase is
        // accumulated; sin(f * t) would bend the pitch wrongly.
        phase += kTau * f / kRate;
        body += kTau * (60 + 50 * std::exp(-t * 30)) / kRate;
        // One-pole low-pass: low moves 35% of the way to each new noise value.
        low += (noise.Next() - low) * 0.35f;
        double attack = std::min(1.0, t * 2000);
        double env = std::exp(-t * 28) * attack;
        double bodyEnv = std::exp(-t * 14) * std::min(1.0, t * 400);
        // Ramps the last 200 samples down, to 1/200 at the final one, so the cut makes no click.
        double tail = i > n - 200 ? static_cast<double>(n - i) / 200 : 1.0;
        out[static_cast<size_t>(i)] =
            static_cast<float>(((std::sin(phase) * 0.4 + low * 0.45) * env + std::sin(body) * 0.5 * bodyEnv) * tail);
    }
    return Wave(out, 1, SF_FORMAT_PCM_16);
}

// A move: a filtered whoosh that sweeps from left to right (stereo, 16-bit).
std::vector<uint8_t> SynthMoveClip() {
    const int n = 17950;
    std::vector<float> out(static_cast<size_t>(n) * 2);
    Noise noise;
    float lp = 0, lp2 = 0;
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        // Here t is the fraction of the clip, 0 to 1, not seconds.
        double t = static_cast<double>(i) / n;
        // Opens from 0.02 to 0.27 at mid-clip and closes again; both filter stages below use it,
        // which steepens the roll-off.
        double cutoff = 0.02 + 0.25 * std::sin(3.14159 * t);
        lp += static_cast<float>((noise.Next() - lp) * cutoff);
        lp2 += static_cast<float>((lp - lp2) * cutoff);
        phase += kTau * (90 + 140 * t) / kRate;
        double env = std::sin(3.14159 * t);
        double s = (lp2 * 1.6 + std::sin(phase) * 0.25) * env;
        double pan = t;  // left to right
        // Equal-power pan: the squared gains sum to 1, and halfway both are about 0.71. Left is
        // the even sample, right the odd one.
        out[static_cast<size_t>(2 * i)] = static_cast<float>(s * std::cos(pan * 1.5708));
        out[static_cast<size_t>(2 * i + 1)] = static_cast<float>(s * std::sin(pan * 1.5708));
    }
    return Wave(out, 2, SF_FORMAT_PCM_16);
}

}  // namespace assetgen
