/*
 * Compresses 16-bit PCM into 8-byte ADPCM frames with a big-endian header, and expands such data
 * again. Encode cuts the input into groups of up to 14 samples, lets EncodeFrame search for the
 * header and nibbles with the smallest squared error, and hands the decoded history on to the next
 * frame, so frames must be encoded in order. DecodeNibble serves both directions, which keeps the
 * history the encoder predicts from equal to the one Decode rebuilds. SoundBankEntry puts a
 * four-byte tag before the result.
 */
#include "tools/lib/AdpcmEncoder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace tools {
namespace {

// Saturates instead of wrapping: 40000 becomes 32767, where a bare cast would turn it into -25536.
int16_t Clamp16(int64_t value) {
    return static_cast<int16_t>(value > 32767 ? 32767 : value < -32768 ? -32768 : value);
}

// One decoded sample, as the console's decoder computes it.
int16_t DecodeNibble(int32_t nibble, uint32_t scaleExponent, int16_t coefficient1, int16_t coefficient2,
                     int32_t history1, int32_t history2) {
    // The coefficients carry 11 fraction bits, so the nibble is shifted up to match and 1024, half
    // a unit, rounds the final shift. With nibble 3, exponent 4, coefficients 2048 and 0 and
    // history1 100, the sum is 98304 + 1024 + 204800 = 304128, which shifts down to 148.
    const int64_t value = ((int64_t{nibble} * (int64_t{1} << scaleExponent)) << 11) + 1024 +
                          int64_t{coefficient1} * history1 + int64_t{coefficient2} * history2;
    return Clamp16(value >> 11);
}

// Writes the high byte first into existing elements, so the vector must already reach past at + 1.
void PutU16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value >> 8);
    bytes[at + 1] = static_cast<uint8_t>(value);
}
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    PutU16(bytes, at, static_cast<uint16_t>(value >> 16));
    PutU16(bytes, at + 2, static_cast<uint16_t>(value));
}
uint16_t GetU16(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

// The histories are the last two decoded samples, which the next frame starts from. The error
// starts at the maximum so that the first finished trial replaces the default.
struct FrameChoice {
    uint8_t header = 0;
    int8_t nibbles[AdpcmSample::kSamplesPerFrame] = {};
    int32_t history1 = 0;
    int32_t history2 = 0;
    uint64_t error = std::numeric_limits<uint64_t>::max();
};

// The best header and nibbles for up to 14 samples, starting from the decoder's history.
FrameChoice EncodeFrame(const int16_t* samples, uint32_t count, int32_t history1, int32_t history2) {
    const std::array<int16_t, 16>& coefficients = AdpcmEncoder::Coefficients();
    FrameChoice best;
    for (uint32_t predictor = 0; predictor < 8; ++predictor) {
        // With the nibble range of -8 to 7, scale 0 covers residuals of -8 to 7 exactly, and scale
        // 11 covers -16384 to 14336 in steps of 2048.
        for (uint32_t scale = 0; scale < 12; ++scale) {
            FrameChoice trial;
            trial.header = static_cast<uint8_t>((predictor << 4) | scale);
            trial.error = 0;
            int32_t h1 = history1;
            int32_t h2 = history2;
            for (uint32_t index = 0; index < count; ++index) {
                // Uses the same rounding as DecodeNibble, so before clamping the decoded sample is
                // exactly predicted + nibble * step.
                const int64_t predicted =
                    (int64_t{coefficients[predictor * 2]} * h1 + int64_t{coefficients[predictor * 2 + 1]} * h2 + 1024) >>
                    11;
                const double step = static_cast<double>(int64_t{1} << scale);
                // Picks the nearest step: for sample 1000, prediction 900 and scale 4, 100 / 16 =
                // 6.25 gives nibble 6, which decodes to 996 and adds 16 to the error.
                long nibble = std::lround(static_cast<double>(samples[index] - predicted) / step);
                nibble = nibble < -8 ? -8 : nibble > 7 ? 7 : nibble;
                const int16_t decoded = DecodeNibble(static_cast<int32_t>(nibble), scale, coefficients[predictor * 2],
                                                     coefficients[predictor * 2 + 1], h1, h2);
                const int64_t difference = int64_t{samples[index]} - decoded;
                trial.error += static_cast<uint64_t>(difference * difference);
                trial.nibbles[index] = static_cast<int8_t>(nibble);
                // History takes the decoded value, not the input, because the decoder has nothing
                // else to predict from. h2 must be set first, or both would hold the new sample.
                h2 = h1;
                h1 = decoded;
            }
            trial.history1 = h1;
            trial.history2 = h2;
            // A strict comparison keeps the earliest of equal trials, so silence after zero
            // history gets header 0 and zero nibbles.
            if (trial.error < best.error) {
                best = trial;
            }
        }
    }
    return best;
}

}  // namespace

// Predictor p uses entries p * 2 and p * 2 + 1, where 2048 stands for 1.0. Pair 2 (4096, -2048)
// continues a straight line: after 100 and 110 it predicts 2 * 110 - 100 = 120.
const std::array<int16_t, 16>& AdpcmEncoder::Coefficients() {
    // Silence-friendly, first-order and second-order predictors of increasing sharpness.
    static const std::array<int16_t, 16> coefficients = {0,    0,     2048, 0,     4096, -2048, 1536, 512,
                                                         1920, 0,     3680, -1664, 3136, -1856, 3968, -1984};
    return coefficients;
}

// A frame spans 16 nibbles, two of them its header, so sample 0 is at 2, sample 13 at 15 and
// sample 14 at 18.
uint32_t AdpcmEncoder::NibbleAddressOf(uint32_t sampleIndex) {
    return sampleIndex / AdpcmSample::kSamplesPerFrame * 16 + 2 + sampleIndex % AdpcmSample::kSamplesPerFrame;
}

AdpcmSample AdpcmEncoder::Encode(const std::vector<int16_t>& pcm, uint32_t sampleRate, bool loop,
                                 uint32_t loopStartSample) {
    // The loop start is checked even when loop is false, so it must lie inside the input either
    // way.
    if (pcm.empty() || loopStartSample >= pcm.size()) {
        throw std::invalid_argument("AdpcmEncoder: no samples, or the loop starts past the end");
    }
    const uint32_t sampleCount = static_cast<uint32_t>(pcm.size());
    // Rounds up, so 15 samples take two frames, the second with one sample.
    const uint32_t frames = (sampleCount + AdpcmSample::kSamplesPerFrame - 1) / AdpcmSample::kSamplesPerFrame;
    AdpcmSample sample;
    // The zero fill matters: nibbles are ORed in below, and unused places in a short last frame
    // stay 0.
    sample.data.assign(frames * AdpcmSample::kBytesPerFrame, 0);
    sample.header.assign(AdpcmSample::kHeaderSize, 0);

    int32_t history1 = 0;
    int32_t history2 = 0;
    uint8_t loopHeader = 0;
    int32_t loopHistory1 = 0;
    int32_t loopHistory2 = 0;
    for (uint32_t frame = 0; frame < frames; ++frame) {
        const uint32_t first = frame * AdpcmSample::kSamplesPerFrame;
        const uint32_t count = std::min<uint32_t>(AdpcmSample::kSamplesPerFrame, sampleCount - first);
        const int32_t startHistory1 = history1;
        const int32_t startHistory2 = history2;
        const FrameChoice choice = EncodeFrame(&pcm[first], count, history1, history2);
        uint8_t* bytes = &sample.data[frame * AdpcmSample::kBytesPerFrame];
        bytes[0] = choice.header;
        for (uint32_t index = 0; index < count; ++index) {
            // The mask drops the sign extension, so -3 is stored as 0xD; Decode restores the sign.
            const uint8_t nibble = static_cast<uint8_t>(choice.nibbles[index]) & 0x0F;
            bytes[1 + index / 2] |= (index % 2 == 0) ? static_cast<uint8_t>(nibble << 4) : nibble;
        }
        // The loop context: the header in force at the loop start and the two samples decoded before it.
        if (loopStartSample >= first && loopStartSample < first + count) {
            loopHeader = choice.header;
            int32_t h1 = startHistory1;
            int32_t h2 = startHistory2;
            const std::array<int16_t, 16>& coefficients = Coefficients();
            const uint32_t predictor = choice.header >> 4;
            // Replays the frame's own nibbles up to the loop start, as choice keeps only the
            // history at the frame's end. A loop start of 20 replays six samples of the frame
            // starting at 14; one on a frame boundary replays none and takes the frame's starting
            // history.
            for (uint32_t index = 0; index < loopStartSample - first; ++index) {
                const int16_t value = DecodeNibble(choice.nibbles[index], choice.header & 0x0F,
                                                   coefficients[predictor * 2], coefficients[predictor * 2 + 1], h1, h2);
                h2 = h1;
                h1 = value;
            }
            loopHistory1 = h1;
            loopHistory2 = h2;
        }
        history1 = choice.history1;
        history2 = choice.history2;
    }

    std::vector<uint8_t>& header = sample.header;
    PutU32(header, 0, sampleCount);
    // The length in nibbles includes frame headers: 14 samples give 15 + 1 = 16, one whole frame.
    PutU32(header, 4, NibbleAddressOf(sampleCount - 1) + 1);
    PutU32(header, 8, sampleRate);
    PutU16(header, 12, loop ? 1 : 0);
    PutU16(header, 14, 0);
    PutU32(header, 16, NibbleAddressOf(loop ? loopStartSample : 0));
    // The end address is that of the last sample itself, not one past it.
    PutU32(header, 20, NibbleAddressOf(sampleCount - 1));
    PutU32(header, 24, NibbleAddressOf(0));
    for (uint32_t index = 0; index < 16; ++index) {
        PutU16(header, 28 + index * 2, static_cast<uint16_t>(Coefficients()[index]));
    }
    PutU16(header, 60, 0);
    PutU16(header, 62, sample.data[0]);
    // Encoding began with zero history, and Decode reads its starting history back from here.
    PutU16(header, 64, 0);
    PutU16(header, 66, 0);
    PutU16(header, 68, loop ? loopHeader : 0);
    PutU16(header, 70, loop ? static_cast<uint16_t>(loopHistory1) : 0);
    PutU16(header, 72, loop ? static_cast<uint16_t>(loopHistory2) : 0);
    return sample;
}

// The entry is 100 bytes plus 8 for each frame; bad input makes Encode throw before anything is
// built.
std::vector<uint8_t> AdpcmEncoder::SoundBankEntry(const std::vector<int16_t>& pcm, uint32_t sampleRate, bool loop,
                                                  uint32_t loopStartSample) {
    const AdpcmSample sample = Encode(pcm, sampleRate, loop, loopStartSample);
    std::vector<uint8_t> entry = {'D', 'S', 'P', 0};
    entry.insert(entry.end(), sample.header.begin(), sample.header.end());
    entry.insert(entry.end(), sample.data.begin(), sample.data.end());
    return entry;
}

// Returns nothing for a short header, and fewer than sampleCount samples when the data runs out; a
// trailing partial frame is ignored.
std::vector<int16_t> AdpcmEncoder::Decode(const AdpcmSample& sample, uint32_t sampleCount) {
    std::vector<int16_t> out;
    if (sample.header.size() < AdpcmSample::kHeaderSize) {
        return out;
    }
    std::array<int16_t, 16> coefficients{};
    for (uint32_t index = 0; index < 16; ++index) {
        coefficients[index] = static_cast<int16_t>(GetU16(sample.header, 28 + index * 2));
    }
    int32_t history1 = static_cast<int16_t>(GetU16(sample.header, 64));
    int32_t history2 = static_cast<int16_t>(GetU16(sample.header, 66));
    const uint32_t frames = static_cast<uint32_t>(sample.data.size() / AdpcmSample::kBytesPerFrame);
    for (uint32_t frame = 0; frame < frames && out.size() < sampleCount; ++frame) {
        const uint8_t* bytes = &sample.data[frame * AdpcmSample::kBytesPerFrame];
        // Masking to three bits keeps the pair index inside the 16 coefficients whatever the
        // header byte holds.
        const uint32_t predictor = (bytes[0] >> 4) & 7u;
        for (uint32_t index = 0; index < AdpcmSample::kSamplesPerFrame && out.size() < sampleCount; ++index) {
            int32_t nibble = index % 2 == 0 ? bytes[1 + index / 2] >> 4 : bytes[1 + index / 2] & 0x0F;
            // Restores the sign of a four-bit value: 13 becomes -3.
            nibble = nibble >= 8 ? nibble - 16 : nibble;
            const int16_t value = DecodeNibble(nibble, bytes[0] & 0x0Fu, coefficients[predictor * 2],
                                               coefficients[predictor * 2 + 1], history1, history2);
            out.push_back(value);
            history2 = history1;
            history1 = value;
        }
    }
    return out;
}

std::vector<int16_t> AdpcmEncoder::Tone(float frequency, float amplitude, uint32_t sampleRate, uint32_t sampleCount) {
    std::vector<int16_t> pcm(sampleCount);
    const double turn = 2.0 * std::acos(-1.0);
    for (uint32_t index = 0; index < sampleCount; ++index) {
        // The wave starts at phase zero, and an amplitude above 1 is flattened at the 16-bit
        // limits. At 8000 Hz and a rate of 32000, index 1 is a quarter turn, so amplitude 1 gives
        // 32767.
        pcm[index] = Clamp16(std::lround(32767.0 * amplitude * std::sin(turn * frequency * index / sampleRate)));
    }
    return pcm;
}

}  // namespace tools
