// The DSP-sample back end: which sample entries it takes, the conversions of volume, pan, fade and
// pitch to the console's mixer and rate converter, one-shots that run out, voices taken back for
// sounds of higher priority, and a tone heard at its pitch and level.
#include "engine/platform/Tavik_AX.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "console/audio.h"
#include "console/disc.h"
#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/platform/Tavik_Wii_MEM2.h"
#include "tools/lib/AdpcmEncoder.h"
#include "tools/lib/ScratchDisc.h"
#include "tools/lib/SignalMeasure.h"

namespace audio = console::audio;

namespace {
namespace Tavik_AX_test_scope {

// A sample entry without its tag (what the voice path hands on): header and data.
std::vector<uint8_t> SampleBody(const std::vector<int16_t>& pcm, uint32_t rate) {
    // The encoder hands back header and data as two separate parts, joined here into the one run
    // of bytes that a file holds. The header takes the first 96 bytes, which is why the cases
    // below work out the data length as body.size() - 96.
    const tools::AdpcmSample sample = tools::AdpcmEncoder::Encode(pcm, rate, false);
    std::vector<uint8_t> body = sample.header;
    body.insert(body.end(), sample.data.begin(), sample.data.end());
    return body;
}

// The defaults give 640 samples of a 500 Hz tone at 32000 Hz. One period is 64 samples, so the
// sample holds exactly ten periods and its end meets its start when it is looped.
std::vector<uint8_t> ToneBody(float frequency = 500.0f, uint32_t rate = 32000, uint32_t count = 640) {
    return SampleBody(tools::AdpcmEncoder::Tone(frequency, 0.5f, rate, count), rate);
}

// Overwrites four bytes in place and never grows the vector, so at + 4 must not pass its end. The
// cases below use it on header fields: the rate at 8, the loop start at 16 and the end at 20.
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) { Tavik_BigEndian::WriteU32(&bytes[at], value); }

class AXTest : public testing::Test {
protected:
    // The disc folder is set first so that file access opens the scratch files, and the back end
    // starts last. TearDown stops the two systems in the opposite order.
    void SetUp() override {
        console::disc::SetFolder(disc_.Path());
        Tavik_FileAccess::Initialise();
        Tavik_AX::Initialise();
    }
    void TearDown() override {
        Tavik_AX::Shutdown();
        Tavik_FileAccess::Shutdown();
    }

    // Loads bytes as an entry of iSize bytes (their own size unless given) into a loaded index.
    bool Load(const std::vector<uint8_t>& bytes, int32_t loadedIndex, int32_t size = -1) {
        // The counter gives each load its own file name, so a second load within one test does not
        // write over the first one's file.
        const std::string name = "entry" + std::to_string(files_++) + ".bin";
        disc_.WriteFile(name, bytes);
        const int32_t handle = Tavik_FileAccess::Open(name.c_str());
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns bool.
        EXPECT_GE(handle, 0);
        // A size of zero or more is passed on as given even when it disagrees with the file, which
        // lets a case claim more bytes than were written. The default of -1 stands for the real
        // length.
        const bool loaded = Tavik_AX::LoadSoundFromResource(
            handle, size >= 0 ? size : static_cast<int32_t>(bytes.size()), loadedIndex);
        Tavik_FileAccess::Close(handle);
        return loaded;
    }

    // The count is in stereo frames, so the buffer holds twice as many values, left and right in
    // turn. Mixing is also what moves the voices on: the tests call this to let time pass, even
    // where they drop the result.
    static std::vector<int16_t> Mix(uint32_t count) {
        std::vector<int16_t> stereo(count * 2);
        audio::Mix(stereo.data(), count);
        return stereo;
    }

    tools::ScratchDisc disc_;
    uint32_t files_ = 0;
};

// ---- Sample entries ------------------------------------------------------------------------------------------

struct EntryCase {
    const char* name;
    // Gets the body and the claimed size separately, so a case can change either one alone. A
    // plain function pointer is enough because the lambdas in the table capture nothing.
    void (*spoil)(std::vector<uint8_t>& body, int32_t& size);
    bool loads;
};

class SampleEntries : public AXTest, public testing::WithParamInterface<EntryCase> {};

TEST_P(SampleEntries, OnlyEntriesWhosePromisesHoldAreLoaded) {
    const EntryCase& c = GetParam();
    std::vector<uint8_t> body = ToneBody();
    // Taken before the case runs, so a case that shortens the body has to change the size as well,
    // as SmallerThanAHeaderAndAFrame does.
    int32_t size = static_cast<int32_t>(body.size());
    c.spoil(body, size);
    // Compared as a difference, so blocks that were already live before the load do not matter. An
    // accepted entry adds exactly one block and a refused one adds none.
    const uint32_t liveBlocks = Tavik_Wii_MEM2::s_uNumAllocations;
    EXPECT_EQ(Load(body, 7, size), c.loads);
    EXPECT_EQ(Tavik_AX::s_apxLoadedSounds[7] != nullptr, c.loads) << "a refused entry leaves nothing behind";
    EXPECT_EQ(Tavik_Wii_MEM2::s_uNumAllocations - liveBlocks, c.loads ? 1u : 0u) << "blocks in the second bank";
}

// The end counts nibbles from zero, two to a byte. With 368 bytes of data the last valid end is
// 735, and 736 is already refused. In LoopStartAfterTheEnd both 40 and 30 lie inside the data, so
// only their order is wrong. HugeEnd is close enough to the top of 32 bits that adding 16 to it
// wraps to zero, so a bounds check must not overflow on it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SampleEntries,
    testing::Values(
        EntryCase{"Whole", [](std::vector<uint8_t>&, int32_t&) {}, true},
        EntryCase{"EndOnTheLastNibble",
                  [](std::vector<uint8_t>& body, int32_t&) { PutU32(body, 20, (body.size() - 96) * 2 - 1); }, true},
        EntryCase{"SmallerThanAHeaderAndAFrame",
                  [](std::vector<uint8_t>& body, int32_t& size) {
                      // The 96 header bytes plus 3 more, which is short of one whole 8-byte frame;
                      // the smallest entry with a frame would be 104 bytes.
                      body.resize(99);
                      size = 99;
                  },
                  false},
        EntryCase{"LongerThanTheFile", [](std::vector<uint8_t>&, int32_t& size) { size += 64; }, false},
        EntryCase{"LoopStartAfterTheEnd", [](std::vector<uint8_t>& body, int32_t&) { PutU32(body, 16, 40); PutU32(body, 20, 30); },
                  false},
        EntryCase{"EndPastTheData",
                  [](std::vector<uint8_t>& body, int32_t&) { PutU32(body, 20, (body.size() - 96) * 2); }, false},
        EntryCase{"HugeEnd", [](std::vector<uint8_t>& body, int32_t&) { PutU32(body, 20, 0xFFFFFFF0u); }, false},
        EntryCase{"RateZero", [](std::vector<uint8_t>& body, int32_t&) { PutU32(body, 8, 0); }, false}),
    [](const testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

TEST_F(AXTest, ALoadedIndexInUseKeepsItsSample) {
    ASSERT_TRUE(Load(ToneBody(500.0f), 3));
    // Kept only to compare addresses: the refused second load must leave this same object in the
    // table, not a fresh one.
    const Tavik_AX_LoadedSound* first = Tavik_AX::s_apxLoadedSounds[3];
    EXPECT_FALSE(Load(ToneBody(900.0f), 3));
    EXPECT_EQ(Tavik_AX::s_apxLoadedSounds[3], first);
    EXPECT_TRUE(Tavik_AX::UnloadSound(3));
    EXPECT_EQ(Tavik_AX::s_apxLoadedSounds[3], nullptr);
    EXPECT_TRUE(Load(ToneBody(900.0f), 3)) << "free again once unloaded";
}

TEST_F(AXTest, NoRoomInTheSecondBankFreesTheHeaderBlockToo) {
    // Fill the bank, then ask for a sample.
    std::vector<void*> blocks;
    // Each size is requested until it is refused, then halved, from 64 MiB down to 4096 bytes.
    // When the loops end, the bank can no longer serve a request of 4096 bytes, so the 16,000
    // bytes of the sample cannot fit.
    for (unsigned long size = 64ul << 20; size >= 4096; size /= 2) {
        while (void* block = Tavik_Wii_MEM2::Allocate(size)) {
            blocks.push_back(block);
        }
    }
    // A frame packs 14 samples into 8 bytes, so 2000 frames make the 16,000 bytes.
    const std::vector<uint8_t> body = ToneBody(500.0f, 32000, 14 * 2000);  // 16,000 bytes of data
    EXPECT_FALSE(Load(body, 11));
    EXPECT_EQ(Tavik_AX::s_apxLoadedSounds[11], nullptr) << "no header left behind in the table";
    // The checks above are EXPECTs, so this runs even when one of them fails and the bank is not
    // left full for later tests.
    for (void* block : blocks) {
        Tavik_Wii_MEM2::Free(block);
    }
    EXPECT_TRUE(Load(body, 11)) << "and the index takes a sample once there is room";
}

// ---- Playing -----------------------------------------------------------------------------------------------

TEST_F(AXTest, AFinishedOneShotStaysSilentAfterUnpause) {
    // 140 samples are ten whole frames, far fewer than the 400 output frames mixed below, so the
    // one-shot is sure to reach its end.
    ASSERT_TRUE(Load(ToneBody(500.0f, 32000, 140), 0));
    ASSERT_TRUE(Tavik_AX::CreateSound(4, 0));
    ASSERT_TRUE(Tavik_AX::SetVolume(4, 1.0f));
    ASSERT_TRUE(Tavik_AX::PlaySound(4, false));
    EXPECT_TRUE(Tavik_AX::IsSoundPlaying(4));
    Mix(400);
    EXPECT_FALSE(Tavik_AX::IsSoundPlaying(4)) << "140 samples have run out";

    // Pausing after the end is the awkward case: the sound reports playing while paused, yet
    // unpausing must not set the finished voice running again.
    EXPECT_TRUE(Tavik_AX::PauseSound(4));
    EXPECT_TRUE(Tavik_AX::IsSoundPlaying(4)) << "a paused sound counts as playing";
    EXPECT_TRUE(Tavik_AX::UnpauseSound(4));
    EXPECT_FALSE(Tavik_AX::IsSoundPlaying(4)) << "it stays stopped";
    // ASSERT stops at the first sound heard instead of reporting up to 400 values.
    for (int16_t value : Mix(200)) {
        ASSERT_EQ(value, 0) << "and silent";
    }
}

TEST_F(AXTest, APausedLoopResumesWhereItWas) {
    ASSERT_TRUE(Load(ToneBody(), 0));
    ASSERT_TRUE(Tavik_AX::CreateSound(2, 0));
    ASSERT_TRUE(Tavik_AX::SetVolume(2, 1.0f));
    ASSERT_TRUE(Tavik_AX::PlaySound(2, true));
    // Longer than the 640 samples of the tone, so the loop has wrapped at least once before the
    // pause.
    Mix(1000);
    ASSERT_TRUE(Tavik_AX::PauseSound(2));
    audio::MixUpdateSettings();
    EXPECT_TRUE(audio::GetChannelSettings(Tavik_AX::GetVoice(2)).muted);
    // Read after the pause, so the comparison covers only the 100 frames mixed next. That is less
    // than one pass of the loop, so a voice still moving could not come round to the same address.
    const uint32_t where = audio::GetVoiceCurrentAddress(Tavik_AX::GetVoice(2));
    Mix(100);
    EXPECT_EQ(audio::GetVoiceCurrentAddress(Tavik_AX::GetVoice(2)), where) << "a paused voice does not move";
    ASSERT_TRUE(Tavik_AX::UnpauseSound(2));
    audio::MixUpdateSettings();
    EXPECT_FALSE(audio::GetChannelSettings(Tavik_AX::GetVoice(2)).muted);
    EXPECT_EQ(audio::GetVoiceState(Tavik_AX::GetVoice(2)), audio::kVoiceRunning);
}

// Volume (with the effects group's volume), pan, fade and pitch as the console's mixer and converter get
// them: input = truncate(10 x (effects dB + 20 log10 volume)), -96 dB at and below 0.0000158489, pan and
// surround pan = truncate(127 x value), ratio = pitch x rate / 32000 (capped by the console).
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The first six values are what the game side sets, with volumes as linear factors; the last four
// are what the console should report. The input level is in tenths of a decibel.
struct ConversionCase {
    const char* name;
    float effectsVolume;
    float volume;
    float pan;
    float fade;
    float pitch;
    uint32_t rate;
    int32_t input;
    int32_t consolePan;
    int32_t surroundPan;
    float ratio;
};

class Conversions : public AXTest, public testing::WithParamInterface<ConversionCase> {};

TEST_P(Conversions, ReachTheConsoleAsTheTableSays) {
    const ConversionCase& c = GetParam();
    ASSERT_TRUE(Load(ToneBody(500.0f, c.rate), 0));
    ASSERT_TRUE(Tavik_AX::CreateSound(0, 0));
    // Must come before SetVolume, because the effects volume is only worked into a voice's level
    // when that voice's own volume is set.
    Tavik_AX::SetSoundFXVolume(c.effectsVolume);
    ASSERT_TRUE(Tavik_AX::SetVolume(0, c.volume));
    ASSERT_TRUE(Tavik_AX::SetPan(0, c.pan));
    ASSERT_TRUE(Tavik_AX::SetFade(0, c.fade));
    ASSERT_TRUE(Tavik_AX::SetPitch(0, c.pitch));
    audio::MixUpdateSettings();
    const audio::ChannelSettings settings = audio::GetChannelSettings(Tavik_AX::GetVoice(0));
    EXPECT_EQ(settings.input, c.input);
    EXPECT_EQ(settings.pan, c.consolePan);
    EXPECT_EQ(settings.surroundPan, c.surroundPan);
    EXPECT_FALSE(settings.muted) << "a volume unmutes";
    EXPECT_FLOAT_EQ(audio::GetVoiceSrcRatio(Tavik_AX::GetVoice(0)), c.ratio);
    EXPECT_EQ(settings.auxA, audio::kLevelOff) << "no effect sends";
}

// Truncation goes towards zero: half volume is -6.02 dB, hence -60 and not -61, and a centred pan
// of 63.5 becomes 63. A quarter volume under half effects is about -18.06 dB, giving -180.
// SlowerRate is 2 x 22050 / 32000 = 1.378125, while PitchCapped would reach 15 without the cap.
// The infinite levels land on the same 60 as a volume of 2.
INSTANTIATE_TEST_SUITE_P(
    Table, Conversions,
    testing::Values(
        ConversionCase{"Unity", 1.0f, 1.0f, 0.5f, 1.0f, 1.0f, 32000, 0, 63, 127, 1.0f},
        ConversionCase{"HalfVolume", 1.0f, 0.5f, 0.0f, 0.0f, 1.0f, 32000, -60, 0, 0, 1.0f},
        ConversionCase{"QuarterVolumeHalfEffects", 0.5f, 0.25f, 1.0f, 0.25f, 1.0f, 32000, -180, 127, 31, 1.0f},
        ConversionCase{"ZeroIsMinus96", 1.0f, 0.0f, 0.75f, 0.5f, 1.0f, 32000, -960, 95, 63, 1.0f},
        ConversionCase{"AtTheSilentLevel", 1.0f, 0.0000158489f, 0.5f, 1.0f, 1.0f, 32000, -960, 63, 127, 1.0f},
        ConversionCase{"LouderThanFull", 1.0f, 2.0f, 0.5f, 1.0f, 1.0f, 32000, 60, 63, 127, 1.0f},
        ConversionCase{"SlowerRate", 1.0f, 1.0f, 0.5f, 1.0f, 2.0f, 22050, 0, 63, 127, 1.378125f},
        ConversionCase{"PitchCapped", 1.0f, 1.0f, 0.5f, 1.0f, 10.0f, 48000, 0, 63, 127, audio::kMaxSrcRatio},
        // Sums over corrupt positions and profile volumes: a pan or fade that is not finite plays in the
        // centre and in front, as a flat sound does; an infinite level is the loudest, one that is not a
        // number silent.
        ConversionCase{"PanAndFadeNotANumber", 1.0f, 1.0f, kNaN, kNaN, 1.0f, 32000, 0, 63, 127, 1.0f},
        ConversionCase{"PanAndFadeInfinite", 1.0f, 1.0f, kInfinity, -kInfinity, 1.0f, 32000, 0, 63, 127, 1.0f},
        ConversionCase{"VolumeInfinite", 1.0f, kInfinity, 0.5f, 1.0f, 1.0f, 32000, 60, 63, 127, 1.0f},
        ConversionCase{"VolumeNotANumber", 1.0f, kNaN, 0.5f, 1.0f, 1.0f, 32000, -960, 63, 127, 1.0f},
        ConversionCase{"EffectsVolumeInfinite", kInfinity, 1.0f, 0.5f, 1.0f, 1.0f, 32000, 60, 63, 127, 1.0f}),
    [](const testing::TestParamInfo<ConversionCase>& info) { return std::string(info.param.name); });

TEST_F(AXTest, TheEffectsVolumeReachesAVoiceAtItsNextVolume) {
    ASSERT_TRUE(Load(ToneBody(), 0));
    ASSERT_TRUE(Tavik_AX::CreateSound(0, 0));
    ASSERT_TRUE(Tavik_AX::SetVolume(0, 1.0f));
    Tavik_AX::SetSoundFXVolume(0.1f);
    EXPECT_EQ(Tavik_AX::s_iSoundFXVolume, -20);
    audio::MixUpdateSettings();
    EXPECT_EQ(audio::GetChannelSettings(Tavik_AX::GetVoice(0)).input, 0) << "not yet";
    // The same volume as before, yet the call has to take effect: 20 log10 0.1 is -20 dB, so the
    // input drops from 0 to -200.
    ASSERT_TRUE(Tavik_AX::SetVolume(0, 1.0f));
    audio::MixUpdateSettings();
    EXPECT_EQ(audio::GetChannelSettings(Tavik_AX::GetVoice(0)).input, -200);
}

TEST_F(AXTest, AVoiceTakenBackForAHigherPriorityLeavesItsSlotEmpty) {
    ASSERT_TRUE(Load(ToneBody(), 0));
    for (int32_t slot = 0; slot < Tavik_AX::NUM_VOICE_SLOTS; ++slot) {
        ASSERT_TRUE(Tavik_AX::CreateSound(slot, 0)) << slot;
        ASSERT_TRUE(Tavik_AX::PlaySound(slot, true));
    }
    // The rest of the console's voices go to something else of the same low priority.
    std::vector<audio::Voice*> others;
    // Ends because a request cannot take a voice of equal priority, so it returns null once the
    // free voices are used up.
    while (audio::Voice* voice = audio::AcquireVoice(1, nullptr, 0)) {
        others.push_back(voice);
    }
    EXPECT_EQ(others.size(), audio::kVoiceCount - Tavik_AX::NUM_VOICE_SLOTS);

    audio::Voice* important = audio::AcquireVoice(5, nullptr, 0);
    ASSERT_NE(important, nullptr) << "the last voice is taken back";
    // Slot 0 was filled first in the loop above, so its voice is the oldest of the low-priority
    // ones.
    EXPECT_EQ(Tavik_AX::GetVoice(0), nullptr) << "from the sound that held one longest";
    EXPECT_FALSE(Tavik_AX::IsSoundPlaying(0));
    EXPECT_FALSE(Tavik_AX::PlaySound(0, true));
    EXPECT_FALSE(Tavik_AX::SetVolume(0, 1.0f));
    EXPECT_FALSE(Tavik_AX::PauseSound(0));
    // Destroying still succeeds on a slot that has lost its voice, unlike the calls above, which
    // report failure.
    EXPECT_TRUE(Tavik_AX::DestroySound(0));
    EXPECT_TRUE(Tavik_AX::IsSoundPlaying(1)) << "the others play on";
    // Each voice carries its slot number as its user context.
    EXPECT_EQ(audio::GetVoiceUserContext(Tavik_AX::GetVoice(1)), 1u);

    EXPECT_EQ(audio::AcquireVoice(1, nullptr, 0), nullptr) << "a voice of equal priority is never taken";
    // These voices were acquired directly from the console and not through the back end, so the
    // test gives them back itself.
    for (audio::Voice* voice : others) {
        audio::FreeVoice(voice);
    }
    audio::FreeVoice(important);
    EXPECT_TRUE(Tavik_AX::CreateSound(0, 0)) << "the slot takes a voice again";
}

// A tone sample played through the back end: its pitch from the header's rate and the pitch asked,
// its level from the volume and the pan law (stereo mode, pan 0: all on the left at unity).
struct ToneCase {
    const char* name;
    float frequency;
    uint32_t rate;
    float pitch;
    float volume;
    float expectedFrequency;
    float expectedGain;
};

class ToneThroughTheBackEnd : public AXTest, public testing::WithParamInterface<ToneCase> {};

TEST_P(ToneThroughTheBackEnd, IsHeardAtItsPitchAndLevel) {
    const ToneCase& c = GetParam();
    // In samples, and a whole number in each case of the table: 80, 40 and 128. Forty whole
    // periods let the loop join without a jump that would disturb the crossings or the level.
    const uint32_t period = static_cast<uint32_t>(c.rate / c.frequency);
    ASSERT_TRUE(Load(ToneBody(c.frequency, c.rate, period * 40), 0));
    ASSERT_TRUE(Tavik_AX::CreateSound(9, 0));
    ASSERT_TRUE(Tavik_AX::SetVolume(9, c.volume));
    ASSERT_TRUE(Tavik_AX::SetPan(9, 0.0f));
    ASSERT_TRUE(Tavik_AX::SetPitch(9, c.pitch));
    ASSERT_TRUE(Tavik_AX::PlaySound(9, true));
    // One second of output at 32000 Hz, so the number of rising zero crossings is the frequency in
    // hertz. The samples are shorter than that, the first lasting a tenth of a second, hence the
    // looped playback.
    const std::vector<int16_t> stereo = Mix(32000);
    // The tone peaks at half of full scale and a sine's RMS is its peak over the square root of
    // two, about 11585 here. The tolerance below is 4% of this full level, whatever gain the case
    // expects.
    const double toneRms = 0.5 * 32767.0 / std::sqrt(2.0);
    EXPECT_NEAR(tools::SignalMeasure::RisingZeroCrossings(stereo, 2, 0), c.expectedFrequency, 3.0);
    EXPECT_NEAR(tools::SignalMeasure::Rms(stereo, 2, 0), toneRms * c.expectedGain, toneRms * 0.04);
}

// RecordedAt16kHz must still sound at 400 Hz, which needs a ratio of 0.5; ignoring the header's
// rate would give 800 Hz. PitchedUp is 250 x 1.5 = 375 Hz.
INSTANTIATE_TEST_SUITE_P(Tones, ToneThroughTheBackEnd,
                         testing::Values(ToneCase{"AsRecorded", 400.0f, 32000, 1.0f, 1.0f, 400.0f, 1.0f},
                                         ToneCase{"RecordedAt16kHz", 400.0f, 16000, 1.0f, 0.5f, 400.0f, 0.5f},
                                         ToneCase{"PitchedUp", 250.0f, 32000, 1.5f, 1.0f, 375.0f, 1.0f}),
                         [](const testing::TestParamInfo<ToneCase>& info) { return std::string(info.param.name); });

}  // namespace Tavik_AX_test_scope
}  // namespace
