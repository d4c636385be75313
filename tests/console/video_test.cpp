/*
 * Tests the FFmpeg video kit on files generated by the tools library and written to a scratch disc
 * folder. A test opens a handle, then repeats DoFrame, which decodes the current frame and queues
 * its sound, and NextFrame, which moves on; Wait and ShouldSkip compare the handle with the
 * virtual clock. Pictures are checked by colour, sound by measuring tone power in the mixer's
 * output or by counting queued samples. The disc folder, drive status script, statistics and mixer
 * are shared state, so the fixture resets them around each test.
 */
#include "console/video.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "console/audio.h"
#include "console/disc.h"
#include "console/os.h"
#include "tools/lib/ScratchDisc.h"
#include "tools/lib/SignalMeasure.h"
#include "tools/lib/VideoFileWriter.h"

namespace {
namespace video_test_scope {

namespace disc = console::disc;
namespace video = console::video;
using Bytes = std::vector<uint8_t>;

// A frame's colour tells which frame it is.
std::array<uint8_t, 4> FrameColour(uint32_t frame) {
    // The casts wrap modulo 256. Frame 1 gives 30, 180, 77 and frame 7 gives 210, 60, 77; by frame
    // 9 the first value has wrapped from 270 to 14, but the colour still differs from its
    // neighbours'.
    return {static_cast<uint8_t>(frame * 30), static_cast<uint8_t>(200 - frame * 20), 77, 255};
}

tools::VideoDescription CountingVideo(uint32_t frames, uint32_t rate = 25) {
    tools::VideoDescription description;
    description.width = 48;
    description.height = 32;
    description.frameRate = rate;
    description.frames = frames;
    // The tests expect FrameColour(n) when FrameNum is n, so painting has to number frames from 1
    // as the handle does.
    description.paint = [](uint32_t frame, tools::VideoPicture& picture) { picture.Fill(FrameColour(frame)); };
    return description;
}

// Returns transparent black when the kit has no picture. The painted colours all have alpha 255,
// so a failure can't pass for a match.
std::array<uint8_t, 4> PixelAt(BINK* handle, uint32_t x, uint32_t y) {
    video::Picture picture;
    if (!video::GetFFmpegKit().GetPicture(handle, &picture)) {
        return {0, 0, 0, 0};
    }
    // The stride is in bytes and may exceed width * 4, so rows are found through it and not
    // through the width.
    const uint8_t* pixel = picture.pixels + y * picture.stride + x * 4;
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

// Relative power of one frequency in the mixer's output.
double PowerAt(const std::vector<float>& samples, double frequency) {
    return tools::SignalMeasure::PowerAt(samples, frequency, console::audio::kOutputRate);
}

// Builds a well-formed WAV file of silence: 16-bit mono PCM at 16000 Hz, with 3200 data bytes, or
// 0.1 s. Since the file is valid, a refusal has to come from the kit's own rules and not from
// damage.
Bytes WavFile() {
    Bytes bytes;
    auto text = [&bytes](const char* value) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<uint8_t>(value[i]));
        }
    };
    // Writes the low byte first whatever the host's byte order: 16000 (0x3E80) in four bytes
    // becomes 80 3E 00 00.
    auto little = [&bytes](uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        }
    };
    text("RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the fmt chunk and 8 for
    // the data header make 36, plus the samples.
    little(36 + 3200, 4);
    text("WAVE");
    text("fmt ");
    little(16, 4);
    little(1, 2);
    little(1, 2);
    little(16000, 4);
    little(32000, 4);
    little(2, 2);
    little(16, 2);
    text("data");
    little(3200, 4);
    bytes.resize(bytes.size() + 3200, 0);
    return bytes;
}

class VideoKit : public testing::Test {
protected:
    void SetUp() override {
        disc::SetFolder(scratch_.Path());
        disc::ClearDriveStatusScript();
        video::SetKit(nullptr);
        // The counters carry over between tests, and several tests compare them with exact values.
        video::ResetStatistics();
    }
    void TearDown() override {
        disc::ClearDriveStatusScript();
        disc::SetFolder("");
        // Only the sound tests start the mixer, so it is shut down only if it is running.
        if (console::audio::IsInitialised()) {
            console::audio::Quit();
        }
    }

    // A reference to the shared kit, the same one PixelAt asks, so handles opened here are valid
    // there.
    video::Kit& kit_ = video::GetFFmpegKit();
    // Members are destroyed after TearDown, so the disc lets go of the folder before this object
    // goes.
    tools::ScratchDisc scratch_;
};

TEST(VideoKitFormats, TheKitsOwnDemuxerAndDecodersAreRegistered) {
    // FFmpeg can be built without individual components, in which case these lookups return null.
    EXPECT_NE(av_find_input_format("bink"), nullptr);
    for (const char* decoder : {"binkvideo", "binkaudio_rdft", "binkaudio_dct"}) {
        EXPECT_NE(avcodec_find_decoder_by_name(decoder), nullptr) << decoder;
    }
    // The tools' container is both written and read by the libraries present.
    EXPECT_NE(av_guess_format("nut", nullptr, nullptr), nullptr);
    EXPECT_NE(avcodec_find_encoder(AV_CODEC_ID_FFV1), nullptr);
}

TEST_F(VideoKit, AGeneratedVideoOpensWithItsExactSizeRateAndFrames) {
    scratch_.WriteFile("FMV/count.bik", tools::WriteVideoFile(CountingVideo(7)));
    // The case and the slash differ from the name written above, so the lookup has to ignore both.
    BINK* handle = kit_.Open("fmv\\COUNT.bik", video::kOpenFmv);
    ASSERT_NE(handle, nullptr) << kit_.GetError();
    EXPECT_EQ(handle->Width, 48u);
    EXPECT_EQ(handle->Height, 32u);
    EXPECT_EQ(handle->Frames, 7u);
    EXPECT_EQ(handle->FrameNum, 1u);
    EXPECT_EQ(handle->FrameRate, 25u);
    EXPECT_EQ(handle->FrameRateDiv, 1u);

    // Each frame decodes to its own picture, exactly (the container's codec is lossless).
    for (uint32_t frame = 1; frame <= 7; ++frame) {
        ASSERT_EQ(handle->FrameNum, frame);
        ASSERT_TRUE(kit_.DoFrame(handle));
        // (47, 31) is the last pixel of a 48 x 32 picture, so a wrong stride or a short picture
        // would show here.
        EXPECT_EQ(PixelAt(handle, 47, 31), FrameColour(frame)) << "frame " << frame;
        kit_.NextFrame(handle);
    }
    // Past the last frame it goes round to the first.
    EXPECT_EQ(handle->FrameNum, 1u);
    ASSERT_TRUE(kit_.DoFrame(handle));
    EXPECT_EQ(PixelAt(handle, 0, 0), FrameColour(1));

    // Back to a frame: the picture is that frame's.
    kit_.Goto(handle, 4);
    ASSERT_TRUE(kit_.DoFrame(handle));
    EXPECT_EQ(PixelAt(handle, 10, 10), FrameColour(4));
    kit_.Close(handle);
    EXPECT_EQ(video::GetStatistics().closes, 1u);
    kit_.Close(nullptr);
    EXPECT_EQ(video::GetStatistics().closes, 1u) << "a null handle is no video";
}

TEST_F(VideoKit, ARegionReadsOnlyItsOwnBytesAndSkipsASoundBanksTag) {
    const Bytes first = tools::WriteVideoFile(CountingVideo(3));
    tools::VideoDescription secondDescription = CountingVideo(9);
    // One fixed colour that FrameColour doesn't give for the first video's frames, so a picture
    // read from the wrong region is noticed.
    secondDescription.paint = [](uint32_t, tools::VideoPicture& picture) { picture.Fill({1, 2, 3, 255}); };
    const Bytes second = tools::WriteVideoFile(secondDescription);
    // Junk, the first video, then the second behind a bank entry's "BIK" tag, then junk again.
    Bytes file(100, 0xEE);
    file.insert(file.end(), first.begin(), first.end());
    // Taken before the tag is added, so the region starts at the tag and its length below is the
    // video's size plus 4.
    const uint32_t secondOffset = static_cast<uint32_t>(file.size());
    file.insert(file.end(), {'B', 'I', 'K', 'i'});
    file.insert(file.end(), second.begin(), second.end());
    file.insert(file.end(), 64, 0xEE);
    scratch_.WriteFile("sounds/bank.tvkBE", file);

    const int32_t entry = disc::ConvertPathToEntryNum("SOUNDS\\bank.tvkBE");
    ASSERT_GE(entry, 0);
    EXPECT_EQ(disc::ConvertPathToEntryNum("sounds/bank.tvkBE"), entry) << "one file, one number";
    disc::FileInfo info;
    ASSERT_TRUE(disc::FastOpen(entry, &info));

    BINK* firstVideo = kit_.OpenRegion(info, 100, static_cast<uint32_t>(first.size()), video::kOpenFromRegion);
    ASSERT_NE(firstVideo, nullptr) << kit_.GetError();
    EXPECT_EQ(firstVideo->Frames, 3u) << "the frames of the next video are not counted";
    BINK* secondVideo =
        kit_.OpenRegion(info, secondOffset, static_cast<uint32_t>(second.size() + 4), video::kOpenFromRegion);
    ASSERT_NE(secondVideo, nullptr) << kit_.GetError();
    EXPECT_EQ(secondVideo->Frames, 9u);
    ASSERT_TRUE(kit_.DoFrame(secondVideo));
    EXPECT_EQ(PixelAt(secondVideo, 5, 5), (std::array<uint8_t, 4>{1, 2, 3, 255}));

    // A region reaching past the file's end is refused before anything is read.
    EXPECT_EQ(kit_.OpenRegion(info, secondOffset, static_cast<uint32_t>(file.size()), 0), nullptr);
    // Even an empty region is refused when it starts beyond the end of the file.
    EXPECT_EQ(kit_.OpenRegion(info, static_cast<uint32_t>(file.size()) + 1, 0, 0), nullptr);

    kit_.Close(firstVideo);
    kit_.Close(secondVideo);
    // Closing succeeds only because the file is still open after both videos have been closed.
    EXPECT_TRUE(disc::Close(&info)) << "the kit leaves a region's file to its owner";
}

TEST_F(VideoKit, ContainersCodecsAndSizesOutsideTheWhitelistAreRefused) {
    const Bytes good = tools::WriteVideoFile(CountingVideo(2));
    tools::VideoDescription wide = CountingVideo(2);
    // Only the width breaks the limit; the height stays small.
    wide.width = video::kMaxFrameWidth + 16;
    wide.height = 8;
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"a WAV file, which FFmpeg reads but the kit must not", WavFile()},
        {"a frame wider than the kit takes", tools::WriteVideoFile(wide)},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'v', 'i', 'd', 'e', 'o'}},
        {"an empty file", Bytes{}},
        {"a cut header", Bytes(good.begin(), good.begin() + 40)},
    };
    for (const Case& row : cases) {
        scratch_.WriteFile("FMV/bad.bik", row.bytes);
        // Each row starts from zero, so failedOpens must be exactly 1 every time.
        video::ResetStatistics();
        BINK* handle = kit_.Open("FMV/bad.bik", 0);
        EXPECT_EQ(handle, nullptr) << row.name;
        EXPECT_STRNE(kit_.GetError(), "") << row.name;
        EXPECT_EQ(video::GetStatistics().failedOpens, 1u) << row.name;
        // Does nothing for the expected null, and frees the video if a row was wrongly accepted.
        kit_.Close(handle);
    }
    EXPECT_EQ(kit_.Open("FMV/missing.bik", 0), nullptr);
    EXPECT_EQ(kit_.Open("../outside.bik", 0), nullptr) << "names resolve inside the disc's folder only";
}

TEST_F(VideoKit, ReadsFailWhileTheDriveReportsAnError) {
    scratch_.WriteFile("FMV/count.bik", tools::WriteVideoFile(CountingVideo(2)));
    disc::ScriptDriveStatus({disc::kStatusNoDisc});
    EXPECT_EQ(kit_.Open("FMV/count.bik", 0), nullptr);
    // The failed open leaves the error for the caller to read; the open after this query succeeds.
    EXPECT_EQ(disc::GetDriveStatus(), disc::kStatusNoDisc);
    BINK* handle = kit_.Open("FMV/count.bik", 0);
    ASSERT_NE(handle, nullptr) << "the disc is back";
    kit_.Close(handle);
}

TEST_F(VideoKit, FramesFallDueOnTheClockAndWaitWhilePaused) {
    scratch_.WriteFile("FMV/count.bik", tools::WriteVideoFile(CountingVideo(10, 30)));
    BINK* handle = kit_.Open("FMV/count.bik", 0);
    ASSERT_NE(handle, nullptr);
    EXPECT_FALSE(kit_.Wait(handle)) << "the first frame is due at once";
    kit_.DoFrame(handle);
    kit_.NextFrame(handle);
    // At 30 frames a second the next frame is due two 60 Hz frames later.
    EXPECT_TRUE(kit_.Wait(handle));
    console::os::AdvanceVirtualClock();
    EXPECT_TRUE(kit_.Wait(handle));
    console::os::AdvanceVirtualClock();
    EXPECT_FALSE(kit_.Wait(handle));
    EXPECT_FALSE(kit_.ShouldSkip(handle));
    // Two frames late: the picture should skip to catch up.
    console::os::AdvanceVirtualClock(4 * console::os::kTicksPerFrame);
    // Four 60 Hz frames last as long as two frames of a 30 fps video.
    EXPECT_TRUE(kit_.ShouldSkip(handle));

    kit_.Pause(handle, true);
    console::os::AdvanceVirtualClock(100 * console::os::kTicksPerFrame);
    EXPECT_TRUE(kit_.Wait(handle)) << "paused";
    EXPECT_FALSE(kit_.ShouldSkip(handle));
    kit_.Pause(handle, false);
    // The 100 frames spent paused would be 50 video frames of lateness if they counted. The frame
    // is due at once, but not late.
    EXPECT_FALSE(kit_.Wait(handle)) << "the clock restarts at the resumed frame";
    EXPECT_FALSE(kit_.ShouldSkip(handle));

    // The last frame never asks to be skipped past.
    kit_.Goto(handle, 10);
    console::os::AdvanceVirtualClock(100 * console::os::kTicksPerFrame);
    // Frame 10 is the last of ten, and far overdue by now.
    EXPECT_FALSE(kit_.ShouldSkip(handle));
    kit_.Close(handle);
}

TEST_F(VideoKit, ItsSoundPlaysThroughAPcmVoiceAtTheVideosVolume) {
    console::audio::Init();
    tools::VideoDescription description = CountingVideo(30, 30);
    description.tones = {1000.0f};
    scratch_.WriteFile("FMV/tone.bik", tools::WriteVideoFile(description));
    BINK* handle = kit_.Open("FMV/tone.bik", 0);
    ASSERT_NE(handle, nullptr);

    auto playFrames = [&](uint32_t frames) {
        std::vector<float> mono;
        // Room for one video frame of stereo output, 1/30 s, with left and right interleaved.
        std::vector<int16_t> mixed(2 * (console::audio::kOutputRate / 30));
        for (uint32_t frame = 0; frame < frames; ++frame) {
            kit_.DoFrame(handle);
            kit_.NextFrame(handle);
            // Mix counts left and right pairs, hence half the vector's size.
            console::audio::Mix(mixed.data(), static_cast<uint32_t>(mixed.size() / 2));
            for (size_t i = 0; i < mixed.size(); i += 2) {
                // Averages the two channels and scales to the range -1 to 1: 16384 in both gives
                // 32768 / 65536 = 0.5. The sum is made in int, so it can't overflow 16 bits.
                mono.push_back((mixed[i] + mixed[i + 1]) / 65536.0f);
            }
        }
        return mono;
    };
    const std::vector<float> loud = playFrames(10);
    // Nothing was written at 1700 Hz, so it serves as the noise floor; a factor of 100 in power is
    // 20 dB.
    EXPECT_GT(PowerAt(loud, 1000.0), 100.0 * PowerAt(loud, 1700.0)) << "the tone is there";
    // The ratio alone could pass on a nearly silent output, so the tone also needs a minimum
    // power.
    EXPECT_GT(PowerAt(loud, 1000.0), 1e-3);
    // Ten frames at 30 a second must have queued at least a third of a second of sound.
    EXPECT_GE(video::GetStatistics().samplesQueued, 10u * console::audio::kOutputRate / 30);

    kit_.SetVolume(handle, 0, 0);
    const std::vector<float> quiet = playFrames(10);
    // What was queued before the change may still play out; the last frames are silent.
    const std::vector<float> tail(quiet.end() - static_cast<std::ptrdiff_t>(console::audio::kOutputRate / 30),
                                  quiet.end());
    EXPECT_LT(PowerAt(tail, 1000.0), PowerAt(loud, 1000.0) * 1e-4) << "at least 40 dB down";
    kit_.Close(handle);
    EXPECT_EQ(console::audio::GetVoicesInUse(), 0u) << "closing frees the voice";
}

TEST_F(VideoKit, ASoundOnlyOpenPlaysTheSoundAndDecodesNoPicture) {
    console::audio::Init();
    tools::VideoDescription description = CountingVideo(30, 30);
    description.tones = {1000.0f};
    scratch_.WriteFile("FMV/tone.bik", tools::WriteVideoFile(description));
    BINK* handle = kit_.Open("FMV/tone.bik", video::kOpenFromRegion | video::kOpenSoundOnly);
    ASSERT_NE(handle, nullptr) << kit_.GetError();
    EXPECT_EQ(handle->Frames, 30u) << "the picture track still paces the frames";

    std::vector<float> mono;
    std::vector<int16_t> mixed(2 * (console::audio::kOutputRate / 30));
    // Past the last frame and round again: the restart opens no picture decoder either.
    for (uint32_t frame = 0; frame < 40; ++frame) {
        // Forty steps through 30 frames: the last ten belong to the second round.
        EXPECT_TRUE(kit_.DoFrame(handle)) << frame;
        kit_.NextFrame(handle);
        console::audio::Mix(mixed.data(), static_cast<uint32_t>(mixed.size() / 2));
        for (size_t i = 0; i < mixed.size(); i += 2) {
            mono.push_back((mixed[i] + mixed[i + 1]) / 65536.0f);
        }
    }
    EXPECT_GT(PowerAt(mono, 1000.0), 100.0 * PowerAt(mono, 1700.0)) << "the tone is there";
    // This total is out of reach if the sound stops at the end of the first round, which supplies
    // only 30 frames' worth.
    EXPECT_GE(video::GetStatistics().samplesQueued, 40u * console::audio::kOutputRate / 30);
    EXPECT_EQ(video::GetStatistics().framesDecoded, 0u);
    video::Picture picture;
    EXPECT_FALSE(kit_.GetPicture(handle, &picture));
    kit_.Close(handle);
}

// A music stream loops for as long as its level runs: its frames still fall due at their rate once the
// 32-bit tick has wrapped (70.7 s), and the sound it queues keeps pace with the clock.
TEST_F(VideoKit, ALoopingStreamKeepsItsRateLongAfterTheTickWraps) {
    scratch_.WriteFile("FMV/loop.bik", tools::WriteToneStreamFile(440.0f, 2.0f));
    BINK* handle = kit_.Open("FMV/loop.bik", video::kOpenSoundOnly);
    ASSERT_NE(handle, nullptr) << kit_.GetError();
    // The rate is a fraction, FrameRate / FrameRateDiv, and multiplying out compares it with 30
    // without rounding.
    ASSERT_EQ(handle->FrameRate, 30u * handle->FrameRateDiv);

    // 80 s of 60 Hz passes, stepped as a stream object steps it: a frame whenever one is due.
    constexpr uint32_t kSeconds = 80;
    std::vector<uint32_t> framesBySecond(kSeconds, 0);
    for (uint32_t pass = 0; pass < kSeconds * 60; ++pass) {
        // At most one frame is taken per pass. With a frame due every second pass, the 60 passes
        // of a second yield 30; a burst or a stall would change the count for that second.
        if (!kit_.Wait(handle)) {
            kit_.DoFrame(handle);
            kit_.NextFrame(handle);
            ++framesBySecond[pass / 60];
        }
        console::os::AdvanceVirtualClock();
    }
    for (uint32_t second = 0; second < kSeconds; ++second) {
        EXPECT_EQ(framesBySecond[second], 30u) << "second " << second;
    }
    // An exact total, so even one sample lost or repeated at a loop point would fail. The mixer is
    // never started in this test: the counter tells what was queued, not what was played.
    EXPECT_EQ(video::GetStatistics().samplesQueued, uint64_t{kSeconds} * console::audio::kOutputRate);
    kit_.Close(handle);
}

}  // namespace video_test_scope
}  // namespace
