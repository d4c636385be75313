// The DSP-ADPCM encoder: what it writes decodes close to its input, and its header describes the data
// (counts, rate, loop start and end, the loop context) as the console's voice path reads it.
#include "tools/lib/AdpcmEncoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {
namespace AdpcmEncoder_test_scope {

// Reads big-endian: 00 00 56 22 gives 22050. The first byte is cast because a value of 0x80 or
// more shifted by 24 would not fit an int. The caller makes sure that four bytes exist at the
// offset.
uint32_t U32(const std::vector<uint8_t>& bytes, size_t at) {
    return (static_cast<uint32_t>(bytes[at]) << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3];
}
uint16_t U16(const std::vector<uint8_t>& bytes, size_t at) { return static_cast<uint16_t>((bytes[at] << 8) | bytes[at + 1]); }

struct SignalCase {
    const char* name;
    float frequency;
    uint32_t rate;
    float amplitude;
};

class AdpcmRoundTrip : public testing::TestWithParam<SignalCase> {};

TEST_P(AdpcmRoundTrip, DecodesCloseToTheInput) {
    const SignalCase& c = GetParam();
    // 3000 samples fill 214 frames of 14 and leave 4, so the round trip also covers a partly
    // filled last frame.
    const std::vector<int16_t> pcm = tools::AdpcmEncoder::Tone(c.frequency, c.amplitude, c.rate, 3000);
    const tools::AdpcmSample sample = tools::AdpcmEncoder::Encode(pcm, c.rate, false);
    const std::vector<int16_t> decoded = tools::AdpcmEncoder::Decode(sample, 3000);
    // Fatal on purpose, as the loop below indexes both vectors by the input's size.
    ASSERT_EQ(decoded.size(), pcm.size());
    double errorSquares = 0.0;
    double signalSquares = 0.0;
    for (size_t i = 0; i < pcm.size(); ++i) {
        errorSquares += std::pow(static_cast<double>(pcm[i]) - decoded[i], 2.0);
        signalSquares += std::pow(static_cast<double>(pcm[i]), 2.0);
    }
    // A factor of 0.001 in power is 30 dB. The added size allows a mean squared error of one per
    // sample, without which a signal of all zeros would have a bound of 0 that even a perfect
    // decode could not be less than.
    EXPECT_LT(errorSquares, signalSquares * 0.001 + pcm.size()) << "better than 30 dB signal to noise";
}

INSTANTIATE_TEST_SUITE_P(Signals, AdpcmRoundTrip,
                         testing::Values(SignalCase{"Slow", 250.0f, 48000, 0.5f}, SignalCase{"Mid", 500.0f, 32000, 0.5f},
                                         SignalCase{"Fast", 3000.0f, 32000, 0.9f},
                                         SignalCase{"Quiet", 440.0f, 32000, 0.001f},
                                         SignalCase{"Silence", 440.0f, 32000, 0.0f}),
                         [](const testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

TEST(AdpcmEncoder, TheHeaderDescribesTheData) {
    const std::vector<int16_t> pcm = tools::AdpcmEncoder::Tone(440.0f, 0.5f, 22050, 100);
    const tools::AdpcmSample sample = tools::AdpcmEncoder::Encode(pcm, 22050, true, 30);
    ASSERT_EQ(sample.header.size(), 96u);
    // 100 / 14 rounds up to 8 frames, each with one header byte and 7 bytes holding 14 nibbles.
    EXPECT_EQ(sample.data.size(), 8u * 8u) << "100 samples in 8 frames of 14";
    EXPECT_EQ(U32(sample.header, 0), 100u);
    EXPECT_EQ(U32(sample.header, 8), 22050u);
    EXPECT_EQ(U16(sample.header, 12), 1u) << "loop flag";
    // Sample 30 is the third of frame 2: nibble 2 x 16 + 2 + 2; sample 99 the second of frame 7.
    EXPECT_EQ(U32(sample.header, 16), 36u);
    // Frame 7 starts at sample 98, so sample 99 has index 1 behind the two header nibbles: 112 + 2
    // + 1 = 115.
    EXPECT_EQ(U32(sample.header, 20), 7u * 16u + 2u + 1u);
    EXPECT_EQ(U16(sample.header, 62), sample.data[0]) << "the first frame's header starts the decoder";
    // Sample 30 lies in frame 2, and at 8 bytes a frame that one starts at byte 16.
    EXPECT_EQ(U16(sample.header, 68), sample.data[16]) << "the loop's frame header is the loop context";
    // The loop context's history is the two samples decoded before the loop start.
    const std::vector<int16_t> decoded = tools::AdpcmEncoder::Decode(sample, 100);
    // The newer sample comes first, then the older. The cast restores the sign that U16 drops.
    EXPECT_EQ(static_cast<int16_t>(U16(sample.header, 70)), decoded[29]);
    EXPECT_EQ(static_cast<int16_t>(U16(sample.header, 72)), decoded[28]);

    const std::vector<uint8_t> entry = tools::AdpcmEncoder::SoundBankEntry(pcm, 22050, false);
    EXPECT_EQ(std::string(entry.begin(), entry.begin() + 3), "DSP");
    EXPECT_EQ(entry.size(), 4u + 96u + 64u);
    // The entry puts 4 bytes before the header, so every header offset moves by 4. Nibble 2 is
    // sample 0, just past the first frame's header byte.
    EXPECT_EQ(U32(entry, 4 + 16), 2u) << "without a loop, playback starts at the first sample";
}

}  // namespace AdpcmEncoder_test_scope
}  // namespace
