// Loudness and true peak of 16-bit stereo sound, as broadcast meters measure them: integrated
// loudness with K-weighting and gating (ITU-R BS.1770-4) and the peak of the signal
// over-sampled four times.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace assetgen_test {

// One biquad section, direct form I.
class Biquad {
public:
    Biquad(double b0, double b1, double b2, double a1, double a2) : b0_(b0), b1_(b1), b2_(b2), a1_(a1), a2_(a2) {}
    double Step(double x) {
        double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    double b0_, b1_, b2_, a1_, a2_;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// The K-weighting filter at `rate`: a high shelf (+4 dB above about 1.7 kHz) then a high pass
// near 38 Hz, from the analogue design the standard's 48 kHz coefficients come from.
inline std::vector<Biquad> KWeighting(double rate) {
    const double pi = 3.14159265358979323846;
    std::vector<Biquad> stages;
    {
        const double f0 = 1681.974450955533, gain = 3.999843853973347, q = 0.7071752369554196;
        const double k = std::tan(pi * f0 / rate), vh = std::pow(10.0, gain / 20),
                     vb = std::pow(vh, 0.4996667741545416);
        const double a0 = 1 + k / q + k * k;
        stages.emplace_back((vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                            2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0);
    }
    {
        const double f0 = 38.13547087602444, q = 0.5003270373238773;
        const double k = std::tan(pi * f0 / rate), a0 = 1 + k / q + k * k;
        stages.emplace_back(1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0);
    }
    return stages;
}

// Integrated loudness in LUFS of interleaved stereo samples (full scale 32768).
inline double IntegratedLoudness(const std::vector<int16_t>& stereo, double rate) {
    const size_t frames = stereo.size() / 2;
    std::vector<double> power(frames, 0.0);  // K-weighted squares, both channels summed
    for (int ch = 0; ch < 2; ++ch) {
        std::vector<Biquad> k = KWeighting(rate);
        for (size_t i = 0; i < frames; ++i) {
            double x = stereo[2 * i + static_cast<size_t>(ch)] / 32768.0;
            for (Biquad& stage : k) x = stage.Step(x);
            power[i] += x * x;
        }
    }
    // 400 ms blocks every 100 ms.
    const size_t block = static_cast<size_t>(rate * 0.4), step = static_cast<size_t>(rate * 0.1);
    std::vector<double> prefix(frames + 1, 0.0);
    for (size_t i = 0; i < frames; ++i) prefix[i + 1] = prefix[i] + power[i];
    std::vector<double> blocks;
    for (size_t start = 0; start + block <= frames; start += step)
        blocks.push_back((prefix[start + block] - prefix[start]) / static_cast<double>(block));
    auto lufs = [](double meanSquare) { return -0.691 + 10 * std::log10(std::max(meanSquare, 1e-20)); };
    auto gatedMean = [&](double gate) {
        double sum = 0;
        size_t n = 0;
        for (double z : blocks)
            if (lufs(z) > gate) {
                sum += z;
                ++n;
            }
        return n ? sum / static_cast<double>(n) : 0.0;
    };
    const double relativeGate = lufs(gatedMean(-70.0)) - 10.0;
    return lufs(gatedMean(std::max(-70.0, relativeGate)));
}

// True peak in dBTP: the largest magnitude of the signal interpolated at four times its rate
// (a windowed-sinc interpolator of 12 taps a side).
inline double TruePeak(const std::vector<int16_t>& stereo) {
    const double pi = 3.14159265358979323846;
    constexpr int kTaps = 12, kPhases = 4;
    // taps[p][m + kTaps - 1]: the weight of sample i + m for the point p / kPhases after sample i.
    double taps[kPhases][2 * kTaps];
    for (int p = 0; p < kPhases; ++p)
        for (int m = -kTaps + 1; m <= kTaps; ++m) {
            double t = static_cast<double>(p) / kPhases - static_cast<double>(m);
            double sinc = t == 0 ? 1.0 : std::sin(pi * t) / (pi * t);
            double window = 0.5 + 0.5 * std::cos(pi * t / (kTaps + 1));
            taps[p][m + kTaps - 1] = sinc * window;
        }
    const size_t frames = stereo.size() / 2;
    double peak = 0;
    for (size_t ch = 0; ch < 2; ++ch)
        for (size_t i = kTaps; i + kTaps < frames; ++i)
            for (int p = 0; p < kPhases; ++p) {
                double y = 0;
                for (int m = -kTaps + 1; m <= kTaps; ++m)
                    y += taps[p][m + kTaps - 1] * stereo[2 * static_cast<size_t>(static_cast<long>(i) + m) + ch];
                peak = std::max(peak, std::fabs(y) / 32768.0);
            }
    return 20 * std::log10(std::max(peak, 1e-12));
}

}  // namespace assetgen_test
