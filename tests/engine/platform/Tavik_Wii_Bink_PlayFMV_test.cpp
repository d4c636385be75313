// Full-motion video from end to end: a generated video on a scratch disc is played through the real video
// kit into the drawn frames and the mixed sound; skipping and disc errors are driven through a kit the
// test controls.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "console/audio.h"
#include "console/disc.h"
#include "console/graphics.h"
#include "console/graphics_recorder.h"
#include "console/os.h"
#include "console/video.h"
#include "engine/core/Tavik_Core.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/input/Tavik_Controller.h"
#include "engine/input/Tavik_Input.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_Wii_Bink.h"
#include "tests/engine/render/BackEndFixture.h"
#include "tools/lib/ScratchDisc.h"
#include "tools/lib/SignalMeasure.h"
#include "tools/lib/TplWriter.h"
#include "tools/lib/VideoFileWriter.h"

namespace {
namespace Tavik_Wii_Bink_PlayFMV_test_scope {

namespace disc = console::disc;
namespace video = console::video;

// FrameColour multiplies the frame number by 12 and stores it in a byte, so this must stay at 21
// or below: frame 20 gives 240, frame 21 would give 252, and frame 22 would wrap. At 30 frames a
// second the video lasts two thirds of a second.
constexpr uint32_t kFrames = 20;
// The sound check compares the power at this frequency with the power at 1000 Hz, so the tone has
// to stay well away from 1000.
constexpr float kTone = 660.0f;

// Red climbs by 12 a frame while green falls by 12, so neighbouring frames stay distinguishable
// under the tolerance of 2 used when pictures are matched. Frame 5, for example, is {60, 195, 77}.
// The constant blue also keeps a black picture from matching a frame.
std::array<uint8_t, 3> FrameColour(uint32_t frame) {
    return {static_cast<uint8_t>(frame * 12), static_cast<uint8_t>(255 - frame * 12), 77};
}

// What the video's per-frame callback saw: the time it was given and the middle of the last picture shown.
struct Seen {
    float time;
    // Stays black when no picture could be read, which matches none of the generated colours.
    std::array<uint8_t, 3> centre;
};
// Filled by the frame callbacks in call order. SetUp clears it, and tests that play several videos
// clear it again before each one, because their counts are per video.
std::vector<Seen> g_seen;
// Run by the callback once the video reaches a time (tests use it to press a key or break the disc).
float g_actAt = -1.0f;
// A plain function pointer takes no captures, so the actions reach the pad or the disc through
// globals and static functions.
void (*g_action)() = nullptr;

// The picture is read from the display buffer queued last. There are two buffers used in turn, so
// with 5 frames queued the index is (5 - 1) & 1 = 0. Without a running executor there are no
// pixels to read, and the time alone is recorded.
void RecordFrame(float seconds) {
    Seen seen{seconds, {0, 0, 0}};
    if (console::gfx::IsExecutorRunning()) {
        const void* buffer = Tavik_GX::s_pvFrameBuffer[(Tavik_GX::s_uFramesQueued - 1) & 1];
        std::vector<uint8_t> image;
        uint32_t width = 0;
        uint32_t height = 0;
        if (console::gfx::ReadDisplayBuffer(buffer, &image, &width, &height) && width == 640 && height == 480) {
            // Four bytes a pixel with no padding between rows: for 640 x 480 the centre starts at
            // byte (240 * 640 + 320) * 4 = 615680. The size test above keeps this index inside the
            // image.
            const uint8_t* pixel = image.data() + (240u * width + 320u) * 4;
            seen.centre = {pixel[0], pixel[1], pixel[2]};
        }
    }
    g_seen.push_back(seen);
    if (g_action != nullptr && g_actAt >= 0.0f && seconds >= g_actAt) {
        // Disarmed before the action runs, so one arming gives one action. A video that starts
        // again after a disc error passes the same time twice and would otherwise break the disc
        // again.
        g_actAt = -1.0f;
        g_action();
    }
}

// Relative power of one frequency in the mixer's output.
double PowerAt(const std::vector<float>& samples, double frequency) {
    return tools::SignalMeasure::PowerAt(samples, frequency, console::audio::kOutputRate);
}

// Expects a 44-byte header followed by interleaved 16-bit little-endian stereo samples, and
// returns the mean of the two channels scaled to the range -1 to 1. A file that cannot be opened
// yields no samples, which the length check in the test catches.
std::vector<float> ReadWavAsMono(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<float> mono;
    // A trailing piece shorter than one stereo pair is dropped instead of being read past the end.
    for (size_t at = 44; at + 4 <= bytes.size(); at += 4) {
        // The cast restores the sign: bytes 00 80 combine to 32768 and become -32768.
        const auto left = static_cast<int16_t>(bytes[at] | (bytes[at + 1] << 8));
        const auto right = static_cast<int16_t>(bytes[at + 2] | (bytes[at + 3] << 8));
        // Dividing the sum by 65536 averages and scales in one step: two channels at 16384 give
        // 0.5.
        mono.push_back((left + right) / 65536.0f);
    }
    return mono;
}

// Base of the fixtures here: it builds a short video on a scratch disc and starts the engine parts
// that playback uses. It installs no kit of its own; derived fixtures that do so call this SetUp
// first and this TearDown before their kit goes away.
class PlayFMVTest : public BackEndTest {
protected:
    void SetUp() override {
        g_seen.clear();
        g_action = nullptr;
        g_actAt = -1.0f;
        tools::VideoDescription description;
        description.width = 160;
        description.height = 120;
        description.frameRate = 30;
        description.frames = kFrames;
        description.tones = {kTone};
        description.paint = [](uint32_t frame, tools::VideoPicture& picture) {
            const std::array<uint8_t, 3> colour = FrameColour(frame);
            picture.Fill({colour[0], colour[1], colour[2], 255});
        };
        // PlayFMV is later given "ntsc/cutscene/cs_01_i", without the leading FMV folder or the
        // extension. Both files are written before the engine's file access starts and the
        // required textures are loaded.
        disc_.WriteFile("FMV/ntsc/cutscene/cs_01_i.bik", tools::WriteVideoFile(description));
        disc_.WriteFile("graphics/white_pixel.tpl", tools::MakeWhitePixelTpl());
        discFolder_ = disc_.Path();
        BackEndTest::SetUp();
        Tavik_FileAccess::Initialise();
        Tavik_GX::LoadRequiredTextures();
        console::audio::Init();
        disc::ClearDriveStatusScript();
    }
    void TearDown() override {
        // Derived fixtures own their kits, so the pointer is withdrawn here while the kit still
        // exists.
        video::SetKit(nullptr);
        disc::ClearDriveStatusScript();
        if (console::audio::IsInitialised()) {
            console::audio::Quit();
        }
        Tavik_FileAccess::Shutdown();
        BackEndTest::TearDown();
    }

    tools::ScratchDisc disc_;
};

// Runs the base fixture with the drawing executor on, so that display buffers hold real pixels
// that RecordFrame can read back.
class PlayFMVPictures : public PlayFMVTest {
protected:
    void SetUp() override {
        // Tried before the base set-up, so that a skipped test has started nothing that would need
        // undoing.
        if (!console::gfx::StartExecutor()) {
            GTEST_SKIP() << "EGL cannot be set up on this machine: no picture can be drawn";
        }
        PlayFMVTest::SetUp();
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when SetUp skipped the test; the base must then not shut
        // down parts it never started.
        if (!IsSkipped()) {
            PlayFMVTest::TearDown();
        }
    }
};

TEST_F(PlayFMVPictures, AGeneratedVideoShowsInThePicturesAndItsToneInTheMixedSound) {
    const std::string wav = disc_.HostPath("out.wav");
    ASSERT_TRUE(console::audio::OpenWavOutput(wav.c_str()));
    // The second argument picks the sound track and the third says whether key zero may end the
    // video. No size callback is given.
    ASSERT_EQ(Tavik_Wii_Bink::PlayFMV("ntsc/cutscene/cs_01_i", 0, true, nullptr, RecordFrame), 0);
    // Closed before the file is read back below, so that the samples are complete on disk.
    console::audio::CloseWavOutput();

    // One call per frame shown, with each frame's time.
    ASSERT_EQ(g_seen.size(), kFrames);
    for (uint32_t frame = 1; frame <= kFrames; ++frame) {
        EXPECT_FLOAT_EQ(g_seen[frame - 1].time, static_cast<float>(frame) / 30.0f) << "frame " << frame;
    }
    // The pictures show the frames in order (each callback sees the picture shown before it).
    uint32_t lastFrameSeen = 0;
    uint32_t framesSeen = 0;
    // Each sampled centre is compared with every frame's colour. A sample that matches none, such
    // as whatever was on screen before the first frame, is passed over without failing.
    for (const Seen& seen : g_seen) {
        for (uint32_t frame = 1; frame <= kFrames; ++frame) {
            const std::array<uint8_t, 3> expected = FrameColour(frame);
            bool match = true;
            for (int channel = 0; channel < 3; ++channel) {
                // The bytes are promoted to int before the subtraction, so the difference may be
                // negative. A tolerance of 2 on colours 12 apart lets a sample match one frame at
                // most.
                match = match && std::abs(seen.centre[channel] - expected[channel]) <= 2;
            }
            if (match) {
                EXPECT_GE(frame, lastFrameSeen) << "the pictures never go back";
                // Counts changes of frame, so a picture sampled twice in a row adds one, not two.
                framesSeen += frame != lastFrameSeen ? 1 : 0;
                lastFrameSeen = frame;
            }
        }
    }
    // Because a callback sees the picture before its own, frame 20 cannot be caught and 19 is the
    // most to expect. The bound of 18 allows for one more being missed.
    EXPECT_GE(framesSeen, kFrames - 2) << "nearly every frame was seen on screen";

    const std::vector<float> mono = ReadWavAsMono(wav);
    // Nine tenths of the video's length: 20 / 30 * 9 / 10 is 0.6 s of output. The multiplications
    // come first, so integer division loses little.
    EXPECT_GE(mono.size(), static_cast<size_t>(console::audio::kOutputRate * kFrames / 30 * 9 / 10));
    EXPECT_GT(PowerAt(mono, kTone), 50.0 * PowerAt(mono, 1000.0)) << "the video's tone is in the mix";
    // The ratio above could be met by a nearly silent mix, so the tone also needs a minimum
    // strength of its own.
    EXPECT_GT(PowerAt(mono, kTone), 1e-4);
    EXPECT_EQ(console::audio::GetVoicesInUse(), 0u) << "the video's voice is freed at its end";
}

// The three names fail in different ways: no such file, one character over the limit, and a path
// that climbs out of the video folder. Each gives -1 with no callback, whereas a video that opens
// and is then refused returns 0, as a later test shows.
TEST_F(PlayFMVTest, MissingOrOverLongNamesPlayNothing) {
    EXPECT_EQ(Tavik_Wii_Bink::PlayFMV("ntsc/cutscene/absent", 0, true, nullptr, RecordFrame), -1);
    const std::string longName(Tavik_Wii_Bink::MAX_FMV_NAME_LENGTH + 1, 'x');
    EXPECT_EQ(Tavik_Wii_Bink::PlayFMV(longName.c_str(), 0, true, nullptr, RecordFrame), -1);
    EXPECT_EQ(Tavik_Wii_Bink::PlayFMV("../../outside", 0, true, nullptr, RecordFrame), -1);
    EXPECT_TRUE(g_seen.empty());
}

// ---- A video longer than the 32-bit tick's wrap ----------------------------------------------------------

// 75 s at two frames a second: past the 70.7 s after which a difference of two ticks wraps.
constexpr uint32_t kLongRate = 2;
// Must stay at 255 or below as well, since LongFrameColour stores the frame number in one byte.
constexpr uint32_t kLongFrames = 150;
constexpr uint32_t kLongSeconds = kLongFrames / kLongRate;
constexpr uint32_t kPassesPerSecond = 60;  // the virtual clock moves 1/60 s a pass

// Each frame of the long video in a colour of its own.
std::array<uint8_t, 3> LongFrameColour(uint32_t frame) {
    // Neighbouring frames differ by just 1 in red and green, so the long test compares colours
    // exactly, on the decoded picture instead of the display buffer. Frame 150 is {150, 105, 40}.
    return {static_cast<uint8_t>(frame), static_cast<uint8_t>(255 - frame), 40};
}

// The real kit behind a watchdog: every call goes through to it, but a video still playing after a
// bound on the loop's passes is skipped to its end, so that a clock that stops fails the test instead of
// hanging it. It keeps the last video it stepped, so the per-frame callback can read its picture.
class WatchedKit final : public video::Kit {
public:
    // Passes are counted from construction, so a kit has to be made right before the video it
    // watches; time spent earlier would eat into the limit.
    explicit WatchedKit(uint64_t passLimit) : passLimit_(passLimit), start_(console::os::GetMainLoopPassCount()) {}

    BINK* Open(const char* name, uint32_t flags) override { return Real().Open(name, flags); }
    BINK* OpenRegion(const disc::FileInfo& file, uint32_t offset, uint32_t size, uint32_t flags) override {
        return Real().OpenRegion(file, offset, size, flags);
    }
    const char* GetError() override { return Real().GetError(); }
    void Close(BINK* handle) override {
        // Forgets a video that is about to be freed, so that PictureCentre cannot read from it
        // afterwards.
        last_ = handle == last_ ? nullptr : last_;
        Real().Close(handle);
    }
    // The loop asks once a pass: the power button can be pressed at a pass, between two pictures.
    bool Wait(BINK* handle) override {
        // The equality test works because the loop asks in each pass. Setting the field back to 0
        // makes it a single press, and also tells the test that the pass was reached.
        if (pressPowerAtPass != 0 && Passes() == pressPowerAtPass) {
            pressPowerAtPass = 0;
            // Noted before the press, so the frames shown between press and exit can be counted.
            framesSeenAtPress = g_seen.size();
            console::os::PressPower();
        }
        // Once the limit has passed, the video no longer holds the loop back, which lets it go on
        // to ShouldSkip.
        return !Expired() && Real().Wait(handle);
    }
    bool DoFrame(BINK* handle) override {
        last_ = handle;
        return Real().DoFrame(handle);
    }
    void NextFrame(BINK* handle) override { Real().NextFrame(handle); }
    bool ShouldSkip(BINK* handle) override {
        if (Expired()) {
            tripped = true;
            // Frames are skipped up to the last, which is not: with 150 frames, 149 is skipped and
            // 150 is let through. The loop then ends in its usual way and the test fails on the
            // tripped flag.
            return handle->FrameNum < handle->Frames;
        }
        return Real().ShouldSkip(handle);
    }
    void Pause(BINK* handle, bool pause) override { Real().Pause(handle, pause); }
    void Goto(BINK* handle, uint32_t frame) override { Real().Goto(handle, frame); }
    void SetVolume(BINK* handle, uint32_t track, int32_t volume) override { Real().SetVolume(handle, track, volume); }
    void SetSoundTrack(uint32_t count, const uint32_t* tracks) override { Real().SetSoundTrack(count, tracks); }
    bool GetPicture(BINK* handle, video::Picture* picture) override { return Real().GetPicture(handle, picture); }

    // The middle of the picture of the frame last decoded.
    std::array<uint8_t, 3> PictureCentre() {
        video::Picture picture;
        // Black stands for "nothing decoded yet" or "no picture to be had"; the long video's blue
        // of 40 keeps it from passing for a frame.
        if (last_ == nullptr || !Real().GetPicture(last_, &picture)) {
            return {0, 0, 0};
        }
        // Rows are stride bytes apart, which may be more than width * 4. For 16 x 16 this is row
        // 8, column 8: 8 * stride + 32.
        const uint8_t* pixel = picture.pixels + (picture.height / 2) * picture.stride + (picture.width / 2) * 4;
        return {pixel[0], pixel[1], pixel[2]};
    }
    uint64_t Passes() const { return console::os::GetMainLoopPassCount() - start_; }

    bool tripped = false;
    uint64_t pressPowerAtPass = 0;  // 0: never
    size_t framesSeenAtPress = 0;

private:
    static video::Kit& Real() { return video::GetFFmpegKit(); }
    // The limit itself is still allowed: with 4800 passes, the watchdog acts from pass 4801.
    bool Expired() const { return Passes() > passLimit_; }

    uint64_t passLimit_;
    uint64_t start_;
    // Not owned; set by DoFrame and cleared when that video is closed.
    BINK* last_ = nullptr;
};

// Lets the plain callback functions reach the kit the fixture owns. It has to be set before a
// video is played with RecordLongFrame, which uses it without a null check.
WatchedKit* g_watchedKit = nullptr;

// Takes the colour from the kit's decoded picture, so it needs no executor. Unlike RecordFrame it
// therefore sees the frame the callback is for, not the one shown before it.
void RecordLongFrame(float seconds) {
    g_seen.push_back(Seen{seconds, g_watchedKit->PictureCentre()});
    if (g_action != nullptr && g_actAt >= 0.0f && seconds >= g_actAt) {
        g_actAt = -1.0f;
        g_action();
    }
}

std::vector<console::os::ExitKind> g_exits;
size_t g_framesSeenAtExit = 0;
uint64_t g_passAtExit = 0;
// Keeps the frame and pass counts at the moment of the exit, which the power test compares with
// those at the press.
void RecordExit(console::os::ExitKind kind) {
    g_exits.push_back(kind);
    g_framesSeenAtExit = g_seen.size();
    g_passAtExit = g_watchedKit != nullptr ? g_watchedKit->Passes() : 0;
}

// The long video on the scratch disc, with the real kit behind a watchdog that allows a few seconds more
// than the video lasts; the console's buttons wired up as the engine wires them, their exits recorded.
class PlayFMVLong : public PlayFMVTest {
protected:
    void SetUp() override {
        PlayFMVTest::SetUp();
        tools::VideoDescription description;
        // Tiny pictures and 8 kHz mono sound keep 75 s of video cheap to generate and decode.
        description.width = 16;
        description.height = 16;
        description.frameRate = kLongRate;
        description.frames = kLongFrames;
        description.tones = {kTone};
        description.sampleRate = 8000;
        description.channels = 1;
        description.paint = [](uint32_t frame, tools::VideoPicture& picture) {
            const std::array<uint8_t, 3> colour = LongFrameColour(frame);
            picture.Fill({colour[0], colour[1], colour[2], 255});
        };
        disc_.WriteFile("FMV/ntsc/cutscene/long.bik", tools::WriteVideoFile(description));
        Tavik_Core::PlatformInitialise();
        // This flag is static and outlives a test, so it is cleared both here and in TearDown; a
        // press left over from one test would otherwise reach the next.
        Tavik_GX::s_bPowerHasBeenPressed = 0;
        g_exits.clear();
        g_framesSeenAtExit = 0;
        console::os::SetExitHook(RecordExit);
        // (75 + 5) * 60 = 4800 passes. Made after the video file and the engine are ready, since
        // its count starts at once.
        kit_ = std::make_unique<WatchedKit>((kLongSeconds + 5) * kPassesPerSecond);
        g_watchedKit = kit_.get();
        video::SetKit(kit_.get());
        // The sample count checked later must cover this video alone.
        video::ResetStatistics();
    }
    void TearDown() override {
        console::os::SetExitHook(nullptr);
        Tavik_GX::s_bPowerHasBeenPressed = 0;
        // Withdraws the kit from the video layer, so it has to come before the reset below frees
        // that kit.
        PlayFMVTest::TearDown();
        g_watchedKit = nullptr;
        kit_.reset();
    }
    std::unique_ptr<WatchedKit> kit_;
};

TEST_F(PlayFMVLong, AVideoLongerThanTheTickWrapPlaysToItsLastFrameAtItsOwnRate) {
    ASSERT_EQ(Tavik_Wii_Bink::PlayFMV("ntsc/cutscene/long", 0, false, nullptr, RecordLongFrame), 0);

    EXPECT_FALSE(kit_->tripped) << "the video was still playing after " << kLongSeconds + 5 << " s";
    // Every frame once, in order, each when it falls due: two pictures a second, so 30 passes apart.
    ASSERT_EQ(g_seen.size(), kLongFrames);
    // Assertions, not expectations, inside the loop: the first wrong frame ends the test instead
    // of reporting up to 150 of them.
    for (uint32_t frame = 1; frame <= kLongFrames; ++frame) {
        ASSERT_FLOAT_EQ(g_seen[frame - 1].time, static_cast<float>(frame) / kLongRate) << "frame " << frame;
        ASSERT_EQ(g_seen[frame - 1].centre, LongFrameColour(frame)) << "frame " << frame << " is the one drawn";
    }
    const uint64_t passes = kit_->Passes();
    // Together the two bounds allow 4440 to 4505 passes. The 149 gaps of 30 passes between the
    // first picture and the last make 4470, which lies inside.
    EXPECT_GE(passes, (kLongSeconds - 1) * kPassesPerSecond) << "no faster than its rate";
    EXPECT_LE(passes, kLongSeconds * kPassesPerSecond + 5) << "no slower than its rate";
    // The sound went to the voice in step: up to the end of the last frame (less the few samples the
    // resampler still holds), no more.
    const uint64_t soundFrames = static_cast<uint64_t>(kLongSeconds) * console::audio::kOutputRate;
    EXPECT_LE(video::GetStatistics().samplesQueued, soundFrames);
    // The allowance is a hundredth of the output rate, or 10 ms of sound.
    EXPECT_GE(video::GetStatistics().samplesQueued, soundFrames - console::audio::kOutputRate / 100);
    EXPECT_TRUE(g_exits.empty());
}

TEST_F(PlayFMVLong, APowerPressDuringTheVideoEndsTheRunWithTheNextPicture) {
    // Pressed between two pictures in the first seconds, and again after the tick has wrapped.
    for (const uint64_t pressedAtPass : {kPassesPerSecond + 7, 72 * kPassesPerSecond + 7}) {
        // The two rounds press at passes 67 and 4327. The second is a little over 72 s in, beyond
        // the 70.7-s wrap, and the extra 7 passes put each press between pictures that are 30
        // apart. The records are cleared so that each round counts from zero.
        g_seen.clear();
        g_exits.clear();
        Tavik_GX::s_bPowerHasBeenPressed = 0;
        // This frees the previous round's kit while the global and the video layer still point at
        // it, so both are redirected before anything is played.
        kit_ = std::make_unique<WatchedKit>((kLongSeconds + 5) * kPassesPerSecond);
        kit_->pressPowerAtPass = pressedAtPass;
        g_watchedKit = kit_.get();
        video::SetKit(kit_.get());
        ASSERT_EQ(Tavik_Wii_Bink::PlayFMV("ntsc/cutscene/long", 0, false, nullptr, RecordLongFrame), 0);

        ASSERT_EQ(kit_->pressPowerAtPass, 0u) << pressedAtPass << ": the video reached the press";
        EXPECT_FALSE(kit_->tripped) << pressedAtPass;
        ASSERT_EQ(g_exits, std::vector<console::os::ExitKind>{console::os::ExitKind::ShutdownSystem}) << pressedAtPass;
        EXPECT_EQ(g_framesSeenAtExit, kit_->framesSeenAtPress + 1) << pressedAtPass << ": taken with the next picture";
        // 60 / 2 = 30 passes, the gap between two pictures. The subtraction is unsigned, so an
        // exit recorded before the press would wrap to a huge number and fail too.
        EXPECT_LE(g_passAtExit - pressedAtPass, kPassesPerSecond / kLongRate) << pressedAtPass << ": within a picture";
    }
}

// ---- Skipping and disc errors over a kit the test controls ------------------------------------------------

class CountingKit final : public video::Kit {
public:
    // A type of the kit's own, so that Close can delete the object as the type it was created as.
    struct Video final : BINK {};

    BINK* Open(const char*, uint32_t flags) override {
        // Logged before the check below, so refused opens appear in the list as well.
        openFlags.push_back(flags);
        // Counts down to refusal: with 1, the first open succeeds and the reopen after a disc
        // error fails.
        if (opensAllowed == 0) {
            return nullptr;
        }
        --opensAllowed;
        auto* opened = new Video;
        opened->Width = width;
        opened->Height = 32;
        opened->Frames = frames;
        opened->FrameRate = rate;
        opened->FrameRateDiv = 1;
        return opened;
    }
    BINK* OpenRegion(const disc::FileInfo&, uint32_t, uint32_t, uint32_t) override { return nullptr; }
    const char* GetError() override { return "test"; }
    void Close(BINK* handle) override {
        // Null closes are counted apart, so a test can tell a needless close from a real one.
        if (handle == nullptr) {
            ++nullCloses;
            return;
        }
        ++closes;
        delete static_cast<Video*>(handle);
    }
    // No frame is ever waited for, so playback advances without depending on the clock.
    bool Wait(BINK*) override { return false; }
    bool DoFrame(BINK*) override { return true; }
    void NextFrame(BINK* handle) override { ++handle->FrameNum; }
    bool ShouldSkip(BINK*) override { return false; }
    void Pause(BINK*, bool) override {}
    void Goto(BINK* handle, uint32_t frame) override { handle->FrameNum = frame; }
    void SetVolume(BINK*, uint32_t, int32_t volume) override { volumes.push_back(volume); }
    // Reads the first entry without looking at the count, so the caller must pass at least one
    // track.
    void SetSoundTrack(uint32_t, const uint32_t* tracks) override { soundTracks.push_back(tracks[0]); }
    bool GetPicture(BINK*, video::Picture*) override { return false; }

    int opensAllowed = 100;
    uint32_t frames = kFrames;
    uint32_t rate = 30;
    uint32_t width = 32;
    std::vector<uint32_t> openFlags;
    std::vector<int32_t> volumes;
    std::vector<uint32_t> soundTracks;
    int closes = 0;
    int nullCloses = 0;
};

// The test writes to next, and the values become current when the engine next updates its
// controllers. A key changed inside a frame callback is thus noticed one frame later.
class ScriptedPad : public Tavik_Controller {
public:
    static constexpr uint32_t kKeys = 8;
    ScriptedPad() : Tavik_Controller(0, kKeys) {}
    void Platform_Update() override {
        for (uint32_t key = 0; key < kKeys; ++key) {
            m_pfCurrentValues[key] = next[key];
        }
    }
    float next[kKeys] = {};
};

ScriptedPad* g_pad = nullptr;

class PlayFMVControl : public PlayFMVTest {
protected:
    void SetUp() override {
        PlayFMVTest::SetUp();
        // The kit is a member and outlives TearDown, whose base part withdraws this pointer.
        video::SetKit(&kit_);
        g_pad = new ScriptedPad;
        Tavik_Input::RegisterController(0, g_pad);
    }
    void TearDown() override {
        // Unregistered before the delete, so that the input system is not left with a pointer to a
        // freed controller.
        Tavik_Input::UnregisterController(0);
        delete g_pad;
        g_pad = nullptr;
        PlayFMVTest::TearDown();
    }
    CountingKit kit_;
};

TEST_F(PlayFMVControl, KeyZeroSkipsOnlyAVideoThatMayBeSkipped) {
    struct Case {
        const char* name;
        bool skippable;
        size_t framesShown;
    };
    // The key goes down during frame 5; the controllers are read with the next frame, after which it ends.
    const Case cases[] = {{"skippable", true, 6}, {"not skippable", false, kFrames}};
    for (const Case& row : cases) {
        g_seen.clear();
        // The previous round left the key down; without this the next video would begin with it
        // pressed.
        g_pad->next[0] = 0.0f;
        // Frame 5's callback presses the key, the controllers are read with frame 6, and frame 6
        // is still shown: six callbacks in all. The other row runs through its 20 frames with the
        // key held.
        g_actAt = 5.0f / 30.0f;
        g_action = []() { g_pad->next[0] = 1.0f; };
        EXPECT_EQ(Tavik_Wii_Bink::PlayFMV("ntsc/cutscene/cs_01_i", 3, row.skippable, nullptr, RecordFrame), 0);
        EXPECT_EQ(g_seen.size(), row.framesShown) << row.name;
    }
    EXPECT_EQ(kit_.closes, 2);
    EXPECT_EQ(kit_.soundTracks, (std::vector<uint32_t>{3, 3})) << "the sound track is chosen before each open";
}

TEST_F(PlayFMVControl, ADiscErrorMutesTheVideoWhichStartsAgainFromItsFirstFrame) {
    g_actAt = 4.0f / 30.0f;
    // Two bad readings and then the script is used up, which is how the drive recovers and lets
    // the video be opened again.
    g_action = []() { disc::ScriptDriveStatus({disc::kStatusNoDisc, disc::kStatusWrongDisc}); };
    EXPECT_EQ(Tavik_Wii_Bink::PlayFMV("ntsc/cutscene/cs_01_i", 0, false, nullptr, RecordFrame), 0);

    // Four frames before the error and all 20 after it make 24, so index 3 is the last of the
    // first run and index 4 the first of the second.
    ASSERT_EQ(g_seen.size(), 4u + kFrames);
    EXPECT_FLOAT_EQ(g_seen[3].time, 4.0f / 30.0f);
    EXPECT_FLOAT_EQ(g_seen[4].time, 1.0f / 30.0f) << "after the error the video starts again";
    EXPECT_FLOAT_EQ(g_seen.back().time, static_cast<float>(kFrames) / 30.0f);
    EXPECT_EQ(kit_.openFlags, (std::vector<uint32_t>{video::kOpenFmv, video::kReopenFmv}));
    // Full volume, silenced while the error screen is up, then full again for the reopened video.
    ASSERT_EQ(kit_.volumes.size(), 3u);
    EXPECT_EQ(kit_.volumes[0], video::kFullVolume);
    EXPECT_EQ(kit_.volumes[1], 0);
    EXPECT_EQ(kit_.volumes[2], video::kFullVolume);
    // The interrupted video and the reopened one are each closed once.
    EXPECT_EQ(kit_.closes, 2);
}

TEST_F(PlayFMVControl, AVideoThatWillNotOpenAgainAfterADiscErrorEnds) {
    kit_.opensAllowed = 1;
    g_actAt = 2.0f / 30.0f;
    g_action = []() { disc::ScriptDriveStatus({disc::kStatusRetry}); };
    EXPECT_EQ(Tavik_Wii_Bink::PlayFMV("ntsc/cutscene/cs_01_i", 0, false, nullptr, RecordFrame), 0);
    EXPECT_EQ(g_seen.size(), 2u) << "the loop does not run on without a video";
    EXPECT_EQ(kit_.closes, 1);
    EXPECT_EQ(kit_.nullCloses, 0) << "no close of a video that never opened";
}

// Each row spoils one property and keeps the other two valid, so a refusal can be put down to that
// property alone. The open itself succeeds, hence the result 0 and one close per row.
TEST_F(PlayFMVControl, AVideoWithNoRateNoFramesOrAnOversizedFrameIsRefused) {
    struct Case {
        const char* name;
        uint32_t frames;
        uint32_t rate;
        uint32_t width;
    };
    const Case cases[] = {{"no frame rate", kFrames, 0, 32},
                          {"no frames", 0, 30, 32},
                          {"a frame wider than the kit's cap", kFrames, 30, video::kMaxFrameWidth + 1}};
    for (const Case& row : cases) {
        g_seen.clear();
        kit_.frames = row.frames;
        kit_.rate = row.rate;
        kit_.width = row.width;
        // The kit's counters run on across rows, so the close is measured as a difference.
        const int closesBefore = kit_.closes;
        EXPECT_EQ(Tavik_Wii_Bink::PlayFMV("ntsc/cutscene/cs_01_i", 0, true, nullptr, RecordFrame), 0) << row.name;
        EXPECT_TRUE(g_seen.empty()) << row.name;
        EXPECT_EQ(kit_.closes, closesBefore + 1) << row.name << ": the refused video is closed";
    }
}

TEST_F(PlayFMVControl, TheSizeCallbackLetterboxesTheVideo) {
    kit_.opensAllowed = 1;
    // Static, so that the lambda can use it without a capture.
    static Tavik_Wii_Bink::Movie_Render_Params s_given;
    auto letterbox = [](Tavik_Wii_Bink::Movie_Render_Params& params) {
        // Copied before the changes below, so the checks see the values the player proposed.
        s_given = params;
        // For a frame 480 high this gives a height of 360 and a top edge of (480 - 360) / 2 = 60.
        params.m_fDestHeight = params.m_fFrameHeight * 0.75f;
        params.m_fDestY = (params.m_fFrameHeight - params.m_fDestHeight) / 2.0f;
    };
    console::gfx::ClearLog();
    EXPECT_EQ(Tavik_Wii_Bink::PlayFMV("ntsc/cutscene/cs_01_i", 0, false, letterbox, nullptr), 0);
    EXPECT_EQ(s_given.m_fMovieWidth, 32.0f);
    EXPECT_EQ(s_given.m_fFrameX, (640.0f - 32.0f) / 2.0f);
    EXPECT_EQ(s_given.m_fFrameWidth, 640.0f);
    EXPECT_EQ(s_given.m_fDestWidth, 640.0f);
    EXPECT_EQ(s_given.m_fDestX, 0.0f);

    // The 32 x 32 frame, centred at (304, 224), lands in the middle three quarters of the screen's height.
    bool found = false;
    for (const console::gfx::Command& draw : console::gfx::GetLogged(console::gfx::Op::Draw)) {
        // Picks the video's quad out of the other draws: four vertices, a far corner at texture
        // coordinate 1, and a left edge at (640 - 32) / 2 = 304.
        if (draw.vertices.size() != 4 || draw.vertices[2].texCoord[0][0] != 1.0f ||
            draw.vertices[0].position[0] != 304.0f) {
            continue;
        }
        found = true;
        // The untouched top edge (480 - 32) / 2 = 224 is scaled by three quarters and moved down
        // by 60, giving 228. The bottom edge lies 32 * 0.75 = 24 lower, at 252, while the width
        // stays 32.
        EXPECT_FLOAT_EQ(draw.vertices[0].position[1], 60.0f + 224.0f * 0.75f);
        EXPECT_FLOAT_EQ(draw.vertices[2].position[0], 336.0f);
        EXPECT_FLOAT_EQ(draw.vertices[2].position[1], 60.0f + 224.0f * 0.75f + 24.0f);
    }
    EXPECT_TRUE(found) << "the video's quad was drawn";
}

}  // namespace Tavik_Wii_Bink_PlayFMV_test_scope
}  // namespace
