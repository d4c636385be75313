// Measures of a sound signal that tests judge mixed output by: the strength of one frequency, the pitch
// as rising zero crossings and the level as RMS, over mono samples or one channel of interleaved ones.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools {

class SignalMeasure {
public:
    // Relative power of one frequency in a mono signal (Goertzel), scaled by the square of the length.
    static double PowerAt(const std::vector<float>& samples, double frequency, double sampleRate) {
        const double coefficient = 2.0 * std::cos(2.0 * M_PI * frequency / sampleRate);
        double previous = 0.0;
        double beforePrevious = 0.0;
        for (float sample : samples) {
            const double current = sample + coefficient * previous - beforePrevious;
            beforePrevious = previous;
            previous = current;
        }
        return (previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious) /
               static_cast<double>(samples.size() * samples.size());
    }

    // Times one channel of interleaved 16-bit samples goes from below zero to zero or above.
    static uint32_t RisingZeroCrossings(const std::vector<int16_t>& interleaved, uint32_t channels,
                                        uint32_t channel) {
        uint32_t rising = 0;
        for (size_t at = channel + channels; at < interleaved.size(); at += channels) {
            rising += interleaved[at - channels] < 0 && interleaved[at] >= 0 ? 1u : 0u;
        }
        return rising;
    }

    // Root mean square of one channel of interleaved 16-bit samples.
    static double Rms(const std::vector<int16_t>& interleaved, uint32_t channels, uint32_t channel) {
        double squares = 0.0;
        size_t count = 0;
        for (size_t at = channel; at < interleaved.size(); at += channels) {
            squares += static_cast<double>(interleaved[at]) * interleaved[at];
            ++count;
        }
        return count == 0 ? 0.0 : std::sqrt(squares / static_cast<double>(count));
    }
};

}  // namespace tools
