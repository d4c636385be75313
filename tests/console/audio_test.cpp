// The console's sound library: ADPCM decoding by nibble address with its loop context and ran-out
// state, voices by priority with the drop callback, the rate converter's cap, tones mixed at their
// pitch and level, PCM voices, the clocked output and the WAV file it writes.
#include "console/audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/os.h"
#include "tools/lib/AdpcmEncoder.h"
#include "tools/lib/ScratchDisc.h"
#include "tools/lib/SignalMeasure.h"

namespace audio = console::audio;

namespace {
namespace audio_test_scope {

// A block of sample memory the DSP can reach, unmapped again at the end.
class DspBlock {
public:
    explicit DspBlock(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
        bytes_.resize(bytes_.size() + 32, 0);  // room past the end, so a read there would not fault
        address_ = audio::MapDspMemory(bytes_.data(), bytes_.size() - 32);
    }
    ~DspBlock() { audio::UnmapDspMemory(bytes_.data()); }
    DspBlock(const DspBlock&) = delete;
    DspBlock& operator=(const DspBlock&) = delete;
    uint32_t Nibble(uint32_t offset) const { return address_ * 2 + offset; }
    uint32_t ByteAddress() const { return address_; }

private:
    std::vector<uint8_t> bytes_;
    uint32_t address_ = 0;
};

// Address blocks from whole nibble addresses.
constexpr auto Addresses = &audio::VoiceAddresses::Adpcm;

std::vector<int16_t> MixLeft(uint32_t count) {
    std::vector<int16_t> stereo(count * 2);
    audio::Mix(stereo.data(), count);
    std::vector<int16_t> left(count);
    for (uint32_t i = 0; i < count; ++i) {
        left[i] = stereo[i * 2];
    }
    return left;
}

class AudioTest : public testing::Test {
protected:
    void SetUp() override {
        audio::Init();
        audio::RegisterFrameCallback(audio::MixUpdateSettings);
    }
    void TearDown() override {
        audio::Quit();
        console::os::SetTimeSource(nullptr);
    }

    // A voice that plays at unity gain into the left output only, with no rate conversion.
    static audio::Voice* UnityLeftVoice(uint32_t priority = 1) {
        audio::Voice* voice = audio::AcquireVoice(priority, nullptr, 0);
        audio::MixInitChannel(voice, 0, 0, audio::kLevelOff, audio::kLevelOff, audio::kLevelOff, 0, 127, 0);
        return voice;
    }
};

// ---- ADPCM ---------------------------------------------------------------------------------------------------

// One frame made by hand: header 0x12 (predictor pair 1 = 2.0 and -1.0, scale 4) and the nibbles
// 1, 2, -1, 7, -8, then zeros, starting from the history 100, 50. Each sample is
// 2 x previous - the one before + 4 x nibble.
const std::vector<uint8_t> kHandFrame = {0x12, 0x12, 0xF7, 0x80, 0x00, 0x00, 0x00, 0x00};
const int16_t kHandFrameSamples[14] = {154, 216, 274, 360, 414, 468, 522, 576, 630, 684, 738, 792, 846, 900};

audio::AdpcmParameters HandFrameParameters() {
    audio::AdpcmParameters parameters;
    parameters.coefficients[2] = 4096;
    parameters.coefficients[3] = -2048;
    parameters.predictorScale = 0x12;
    parameters.history1 = 100;
    parameters.history2 = 50;
    return parameters;
}

TEST_F(AudioTest, AHandMadeFrameDecodesToKnownSamplesAndThenRunsOut) {
    const DspBlock sample(kHandFrame);
    const DspBlock zeros(std::vector<uint8_t>(32, 0));
    audio::Voice* voice = UnityLeftVoice();
    audio::SetVoiceAdpcm(voice, HandFrameParameters());
    const uint32_t restingPlace = zeros.Nibble(2);
    audio::SetVoiceAddr(voice, Addresses(false, restingPlace, sample.Nibble(15), sample.Nibble(2)));
    audio::SetVoiceState(voice, audio::kVoiceRunning);

    const std::vector<int16_t> left = MixLeft(20);
    for (uint32_t i = 0; i < 14; ++i) {
        EXPECT_EQ(left[i], kHandFrameSamples[i]) << "sample " << i;
    }
    for (uint32_t i = 14; i < 20; ++i) {
        EXPECT_EQ(left[i], 0) << "silent once run out, sample " << i;
    }
    EXPECT_EQ(audio::GetVoiceState(voice), audio::kVoiceStopped) << "a one-shot stops at its end";
    EXPECT_EQ(audio::GetVoiceCurrentAddress(voice), restingPlace) << "and rests on its loop address";
}

// After the end the voice goes on at the loop address with the loop context's history. Mid-frame the
// frame's header is not read again, so the context's predictor and scale apply; on a frame's header
// nibble the header is read as at any frame start.
struct LoopCase {
    const char* name;
    uint32_t loopNibble;
    int16_t expected[3];  // the first three samples after the loop
};

class LoopContext : public AudioTest, public testing::WithParamInterface<LoopCase> {};

TEST_P(LoopContext, TheLoopStartsFromTheLoopContext) {
    const LoopCase& c = GetParam();
    const DspBlock sample(kHandFrame);
    audio::Voice* voice = UnityLeftVoice();
    audio::SetVoiceAdpcm(voice, HandFrameParameters());
    audio::AdpcmLoopContext loop;
    loop.predictorScale = 0x11;  // pair 1, scale 2
    loop.history1 = 10;
    loop.history2 = 5;
    audio::SetVoiceAdpcmLoop(voice, loop);
    audio::SetVoiceAddr(voice, Addresses(true, sample.Nibble(c.loopNibble), sample.Nibble(15), sample.Nibble(2)));
    audio::SetVoiceState(voice, audio::kVoiceRunning);

    const std::vector<int16_t> left = MixLeft(31);
    EXPECT_EQ(left[13], 900) << "the first pass decodes from the start state";
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(left[14 + i], c.expected[i]) << "sample " << i << " after the loop";
    }
    EXPECT_EQ(audio::GetVoiceState(voice), audio::kVoiceRunning);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, LoopContext,
    testing::Values(
        // The fifth sample's nibbles -8, 0, 0 at scale 2 after 5, 10: 2 x 10 - 5 - 16 = -1, then -12, -23.
        LoopCase{"MidFrame", 6, {-1, -12, -23}},
        // The header again (scale 4), nibbles 1, 2, -1 after 5, 10: 19, 36, 49.
        LoopCase{"OnTheFrameHeader", 0, {19, 36, 49}}),
    [](const testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

TEST_F(AudioTest, AddressesTheDspCannotReachEndTheVoiceInsteadOfAFault) {
    audio::Voice* voice = UnityLeftVoice();
    audio::SetVoiceAdpcm(voice, HandFrameParameters());
    // Far beyond both banks and every mapped block.
    audio::SetVoiceAddr(voice, Addresses(true, 0x7FFF0002u, 0x7FFF00FFu, 0x7FFF0002u));
    audio::SetVoiceState(voice, audio::kVoiceRunning);
    const std::vector<int16_t> left = MixLeft(8);
    for (int16_t value : left) {
        EXPECT_EQ(value, 0);
    }
    EXPECT_EQ(audio::GetVoiceState(voice), audio::kVoiceStopped);
}

TEST_F(AudioTest, TheRateConverterIsCappedSoNoVoiceDecodesWithoutBound) {
    audio::Voice* voice = audio::AcquireVoice(1, nullptr, 0);
    audio::SetVoiceSrcType(voice, 4);
    const struct {
        float asked;
        float kept;
    } cases[] = {{0.5f, 0.5f}, {4.0f, 4.0f}, {1000.0f, audio::kMaxSrcRatio}, {-2.0f, 0.0f}, {std::nanf(""), 0.0f}};
    for (const auto& c : cases) {
        audio::SetVoiceSrcRatio(voice, c.asked);
        EXPECT_EQ(audio::GetVoiceSrcRatio(voice), c.kept) << c.asked;
    }
}

// ---- Voices by priority --------------------------------------------------------------------------------------

std::vector<uintptr_t> g_dropped;
void NoteDrop(audio::Voice* voice, uintptr_t context) {
    g_dropped.push_back(context);
    EXPECT_EQ(audio::GetVoiceUserContext(voice), context);
}

TEST_F(AudioTest, AHigherPriorityTakesTheLastVoiceFromTheLongestHeldOfTheLowest) {
    g_dropped.clear();
    std::vector<audio::Voice*> voices;
    for (uintptr_t i = 0; i < audio::kVoiceCount; ++i) {
        voices.push_back(audio::AcquireVoice(i == 5 ? 3 : 1, NoteDrop, i));
        ASSERT_NE(voices.back(), nullptr) << i;
    }
    EXPECT_EQ(audio::AcquireVoice(1, NoteDrop, 100), nullptr) << "an equal priority takes nothing";
    EXPECT_TRUE(g_dropped.empty());

    audio::Voice* taken = audio::AcquireVoice(2, NoteDrop, 101);
    ASSERT_EQ(taken, voices[0]) << "the longest held of the lowest priority";
    ASSERT_EQ(g_dropped.size(), 1u);
    EXPECT_EQ(g_dropped[0], 0u);
    EXPECT_EQ(audio::GetVoiceUserContext(taken), 101u) << "the voice is the new owner's";
    EXPECT_EQ(audio::GetChannelSettings(taken).input, audio::kLevelOff) << "and starts afresh";

    EXPECT_EQ(audio::AcquireVoice(4, NoteDrop, 102), voices[1]);
    EXPECT_EQ(g_dropped.back(), 1u);
    EXPECT_EQ(audio::AcquireVoice(0, NoteDrop, 103), nullptr) << "priorities run from 1";
    EXPECT_EQ(audio::AcquireVoice(32, NoteDrop, 103), nullptr) << "to 31";
    EXPECT_EQ(audio::GetVoicesInUse(), audio::kVoiceCount);

    audio::FreeVoice(voices[7]);
    EXPECT_EQ(audio::AcquireVoice(1, NoteDrop, 104), voices[7]) << "a free voice goes first";
    EXPECT_EQ(g_dropped.size(), 2u);
}

// ---- Mixing ------------------------------------------------------------------------------------------------

// A looping tone of whole periods, played through the mixer: the zero crossings give its pitch and the
// RMS its level (tone RMS x input gain x the pan law's gain).
struct ToneCase {
    const char* name;
    float frequency;
    uint32_t sampleRate;
    int32_t input;  // tenths of a dB
    int32_t pan;
    float expectedLeftGain;
    float expectedRightGain;
};

class Tone : public AudioTest, public testing::WithParamInterface<ToneCase> {};

TEST_P(Tone, PlaysAtItsPitchAndLevel) {
    const ToneCase& c = GetParam();
    const uint32_t period = static_cast<uint32_t>(c.sampleRate / c.frequency);
    const std::vector<int16_t> pcm = tools::AdpcmEncoder::Tone(c.frequency, 0.5f, c.sampleRate, period * 50);
    const tools::AdpcmSample encoded = tools::AdpcmEncoder::Encode(pcm, c.sampleRate, true);
    const DspBlock data(encoded.data);

    audio::Voice* voice = audio::AcquireVoice(1, nullptr, 0);
    audio::MixInitChannel(voice, 0, c.input, audio::kLevelOff, audio::kLevelOff, audio::kLevelOff, c.pan, 127, 0);
    audio::AdpcmParameters parameters;
    for (uint32_t i = 0; i < 16; ++i) {
        parameters.coefficients[i] = tools::AdpcmEncoder::Coefficients()[i];
    }
    parameters.predictorScale = encoded.data[0];
    audio::SetVoiceAdpcm(voice, parameters);
    audio::AdpcmLoopContext loop;
    loop.predictorScale = encoded.data[0];
    audio::SetVoiceAdpcmLoop(voice, loop);
    audio::SetVoiceSrcType(voice, 4);
    audio::SetVoiceSrcRatio(voice, static_cast<float>(c.sampleRate) / 32000.0f);
    const uint32_t last = static_cast<uint32_t>(pcm.size()) - 1;
    audio::SetVoiceAddr(voice, Addresses(true, data.Nibble(2), data.Nibble(tools::AdpcmEncoder::NibbleAddressOf(last)),
                                         data.Nibble(2)));
    audio::SetVoiceState(voice, audio::kVoiceRunning);

    std::vector<int16_t> stereo(32000 * 2);
    audio::Mix(stereo.data(), 32000);
    // Crossings are counted on the louder side.
    const uint32_t side = c.expectedRightGain > c.expectedLeftGain ? 1 : 0;
    const uint32_t rising = tools::SignalMeasure::RisingZeroCrossings(stereo, 2, side);
    const bool audible = c.expectedLeftGain > 0.0f || c.expectedRightGain > 0.0f;
    EXPECT_NEAR(rising, audible ? c.frequency : 0.0f, 2.0) << "rising zero crossings in one second";
    const double toneRms = 0.5 * 32767.0 / std::sqrt(2.0);
    EXPECT_NEAR(tools::SignalMeasure::Rms(stereo, 2, 0), toneRms * c.expectedLeftGain, toneRms * 0.03 + 1.0);
    EXPECT_NEAR(tools::SignalMeasure::Rms(stereo, 2, 1), toneRms * c.expectedRightGain, toneRms * 0.03 + 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Tone,
    testing::Values(ToneCase{"CentredAtFullLevel", 500.0f, 32000, 0, 64, 0.7027f, 0.7115f},
                    ToneCase{"HalfRateSourceSixDbDown", 1000.0f, 16000, -60, 0, 0.5012f, 0.0f},
                    ToneCase{"FasterSourceHardRight", 250.0f, 48000, -120, 127, 0.0f, 0.2512f},
                    ToneCase{"InputOffIsSilence", 500.0f, 32000, audio::kLevelOff, 64, 0.0f, 0.0f}),
    [](const testing::TestParamInfo<ToneCase>& info) { return std::string(info.param.name); });

TEST_F(AudioTest, MixerChangesReachTheOutputAtTheNextSettingsUpdate) {
    audio::RegisterFrameCallback(nullptr);
    audio::Voice* voice = UnityLeftVoice();
    ASSERT_TRUE(audio::SetVoicePcmQueue(voice, 1));
    const std::vector<int16_t> constant(4096, 1000);
    audio::QueueVoicePcm(voice, constant.data(), 4096);
    audio::SetVoiceState(voice, audio::kVoiceRunning);
    MixLeft(4);
    audio::MixSetInput(voice, -60);
    EXPECT_EQ(MixLeft(4).back(), 1000) << "not yet applied";
    EXPECT_EQ(audio::GetChannelSettings(voice).input, 0);
    audio::MixUpdateSettings();
    EXPECT_EQ(MixLeft(4).back(), 501);
    audio::MixMute(voice);
    audio::MixUpdateSettings();
    EXPECT_EQ(MixLeft(4).back(), 0) << "muted";
}

TEST_F(AudioTest, AStereoPcmVoicePlaysBothChannelsAndIdlesWhenItsQueueRunsDry) {
    audio::Voice* voice = audio::AcquireVoice(2, nullptr, 0);
    ASSERT_TRUE(audio::SetVoicePcmQueue(voice, 2));
    EXPECT_FALSE(audio::SetVoicePcmQueue(voice, 3));
    audio::MixInitChannel(voice, 0, 0, audio::kLevelOff, audio::kLevelOff, audio::kLevelOff, 0, 127, 0);
    const std::vector<int16_t> frames = {1000, -2000, 1000, -2000, 1000, -2000, 1000, -2000};
    EXPECT_EQ(audio::QueueVoicePcm(voice, frames.data(), 4), 4u);
    audio::SetVoiceState(voice, audio::kVoiceRunning);
    std::vector<int16_t> out(8 * 2);
    audio::Mix(out.data(), 8);
    EXPECT_EQ(out[2], 1000) << "left, whatever the pan";
    EXPECT_EQ(out[3], -2000) << "right";
    EXPECT_EQ(out[14], 0) << "silence once the queue is dry";
    EXPECT_EQ(audio::GetVoicePcmQueued(voice), 0u);
    EXPECT_EQ(audio::GetVoiceState(voice), audio::kVoiceRunning) << "and still running for more";

    std::vector<int16_t> lots(audio::kPcmQueueFrames * 2 + 20, 1);
    EXPECT_EQ(audio::QueueVoicePcm(voice, lots.data(), audio::kPcmQueueFrames + 10), audio::kPcmQueueFrames)
        << "the queue takes what fits";
}

// ---- Clocked output and the WAV file -----------------------------------------------------------------------

uint64_t g_ticks = 0;
uint64_t ScriptedTicks() { return g_ticks; }

// One scripted run: two tones, a pan change, 90 frames of the virtual clock; the WAV file's bytes.
std::vector<uint8_t> ScriptedRun(const std::string& path, std::vector<uint32_t>* samplesPerFrame) {
    g_ticks = 0xFFFFFFFFu - 5 * console::os::kTicksPerFrame;  // the 32-bit tick wraps during the run
    console::os::SetTimeSource(ScriptedTicks);
    audio::Init();
    audio::RegisterFrameCallback(audio::MixUpdateSettings);
    EXPECT_TRUE(audio::OpenWavOutput(path.c_str()));
    const std::vector<int16_t> pcm = tools::AdpcmEncoder::Tone(400.0f, 0.4f, 32000, 80 * 20);
    const tools::AdpcmSample encoded = tools::AdpcmEncoder::Encode(pcm, 32000, true);
    const DspBlock data(encoded.data);
    audio::Voice* voice = audio::AcquireVoice(1, nullptr, 0);
    audio::MixInitChannel(voice, 0, -30, audio::kLevelOff, audio::kLevelOff, audio::kLevelOff, 20, 127, 0);
    audio::AdpcmParameters parameters;
    for (uint32_t i = 0; i < 16; ++i) {
        parameters.coefficients[i] = tools::AdpcmEncoder::Coefficients()[i];
    }
    parameters.predictorScale = encoded.data[0];
    audio::SetVoiceAdpcm(voice, parameters);
    audio::SetVoiceSrcType(voice, 4);
    audio::SetVoiceSrcRatio(voice, 1.1f);
    audio::SetVoiceAddr(voice, Addresses(true, data.Nibble(2),
                                         data.Nibble(tools::AdpcmEncoder::NibbleAddressOf(1599)), data.Nibble(2)));
    audio::SetVoiceState(voice, audio::kVoiceRunning);
    for (uint32_t frame = 0; frame < 90; ++frame) {
        if (frame == 45) {
            audio::MixSetPan(voice, 110);
        }
        g_ticks += console::os::kTicksPerFrame;
        samplesPerFrame->push_back(audio::Update());
    }
    audio::Quit();
    EXPECT_FALSE(audio::IsWavOutputOpen()) << "closed with the library";
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

TEST(AudioOutput, TwoRunsOfOneScriptGiveIdenticalWavFilesOfExactLength) {
    const tools::ScratchDisc folder;
    std::vector<uint32_t> firstFrames;
    std::vector<uint32_t> secondFrames;
    const std::vector<uint8_t> first = ScriptedRun(folder.HostPath("first.wav"), &firstFrames);
    const std::vector<uint8_t> second = ScriptedRun(folder.HostPath("second.wav"), &secondFrames);
    console::os::SetTimeSource(nullptr);

    // 90 frames of 1/60 s: 48,000 stereo samples, 533 or 534 a frame, 32,000 in any 60 frames.
    ASSERT_EQ(first.size(), 44u + 48000u * 4u);
    EXPECT_EQ(first, second);
    EXPECT_EQ(std::string(first.begin(), first.begin() + 4), "RIFF");
    EXPECT_EQ(Le32(first, 4), 36u + 48000u * 4u);
    EXPECT_EQ(Le32(first, 24), 32000u) << "the rate";
    EXPECT_EQ(Le32(first, 40), 48000u * 4u) << "the data's length";
    uint32_t inFirstSixty = 0;
    for (uint32_t frame = 0; frame < 90; ++frame) {
        EXPECT_TRUE(firstFrames[frame] == 533 || firstFrames[frame] == 534) << frame;
        inFirstSixty += frame < 60 ? firstFrames[frame] : 0;
    }
    EXPECT_EQ(inFirstSixty, 32000u);
    bool sounds = false;
    for (size_t at = 44; at < first.size() && !sounds; ++at) {
        sounds = first[at] != 0;
    }
    EXPECT_TRUE(sounds) << "the tone is in the file";
}

// The sound output keeps pace with the clock across any gap between two updates, however long: a gap of
// more than the 32-bit tick's 70.7-s wrap is mixed in full, not less a wrap.
TEST(AudioOutput, AGapLongerThanTheTickWrapIsMixedInFull) {
    audio::Init();
    for (const uint32_t seconds : {1u, 80u}) {
        console::os::AdvanceVirtualClock(uint64_t{seconds} * console::os::kTicksPerSecond);
        EXPECT_EQ(audio::Update(), seconds * audio::kOutputRate) << seconds << " s";
    }
    audio::Quit();
}

TEST(AudioOutput, NothingIsMixedBeforeTheLibraryStarts) {
    audio::Quit();
    EXPECT_EQ(audio::Update(), 0u);
    EXPECT_EQ(audio::AcquireVoice(1, nullptr, 0), nullptr);
    EXPECT_FALSE(audio::OpenWavOutput("/nonexistent-folder/x.wav"));
}

}  // namespace audio_test_scope
}  // namespace
