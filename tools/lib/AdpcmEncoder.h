// A small DSP-ADPCM encoder: turns 16-bit mono PCM into the console's sound-bank sample entry (the
// 4-byte "DSP" tag, the 96-byte big-endian header and 8-byte frames of fourteen 4-bit samples). Each
// frame takes whichever of a fixed set of eight predictors and twelve scales decodes closest to the
// input, judged by running the decoder itself, so what is written is exactly what the console plays.
//
//     std::vector<int16_t> pcm = tools::AdpcmEncoder::Tone(440.0f, 0.5f, 32000, 16000);
//     std::vector<uint8_t> entry = tools::AdpcmEncoder::SoundBankEntry(pcm, 32000, true);
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tools {

struct AdpcmSample {
    static constexpr uint32_t kHeaderSize = 96;
    static constexpr uint32_t kSamplesPerFrame = 14;
    static constexpr uint32_t kBytesPerFrame = 8;

    std::vector<uint8_t> header;  // 96 bytes
    std::vector<uint8_t> data;    // whole frames
};

class AdpcmEncoder {
public:
    // The predictor pairs every sample carries (11-bit fixed point).
    static const std::array<int16_t, 16>& Coefficients();

    // Encodes pcm (at least one sample). A looping sample goes back to loopStartSample after its last.
    static AdpcmSample Encode(const std::vector<int16_t>& pcm, uint32_t sampleRate, bool loop,
                              uint32_t loopStartSample = 0);
    // The payload of a sound-bank resource (kind 3): "DSP" and a zero, the header, the data.
    static std::vector<uint8_t> SoundBankEntry(const std::vector<int16_t>& pcm, uint32_t sampleRate, bool loop,
                                               uint32_t loopStartSample = 0);

    // The nibble address of a sample within the data (past its frame's header nibbles).
    static uint32_t NibbleAddressOf(uint32_t sampleIndex);

    // Decodes whole frames with the header's coefficients and start state, as the console does.
    static std::vector<int16_t> Decode(const AdpcmSample& sample, uint32_t sampleCount);

    // Test signals: a sine of the given frequency and peak amplitude (0..1).
    static std::vector<int16_t> Tone(float frequency, float amplitude, uint32_t sampleRate, uint32_t sampleCount);
};

}  // namespace tools
