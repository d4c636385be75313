// The two streaming channels: taking and freeing them, the console's volume scale, and what the
// operations answer for -1 and for channels that are not open. The channels play real stream files
// from the scratch disc through the console's stream objects.
#include "engine/platform/Tavik_Wii_Bink.h"
#include "engine/platform/Tavik_Wii_StreamSound.h"
#include "console/os.h"
#include "console/video.h"
#include "tests/engine/sound/SoundSystemFixture.h"
#include "tools/lib/VideoFileWriter.h"

namespace sound_test {
namespace Tavik_Sound_System_Streaming_test_scope {
namespace {

// Drives the two streaming channels through the sound system's calls and reads the outcome from
// the channel objects and the recorded console calls. A stream's handle is its channel's index, so
// one number serves both sides. Opening a file takes time: tests that need a length or a running
// stream first step OPEN_LATENCY_FRAMES frames. Creating takes a channel and only releasing gives
// it back; stopping, finishing and a level reset all leave it taken.
class StreamingChannels : public SoundSystemTest {
protected:
    void SetUp() override {
        SoundSystemTest::SetUp();
        // Stream files of known lengths: a, b and c of 0.5, 0.4 and 0.2 seconds.
        static const bool written = []() {
            // A function-local static is initialised once per process, so the first test writes
            // the files and later ones reuse them. Tests ask for .wav names and are served these
            // .bik files, as the length checks show.
            SampleDisc().WriteFile("a.bik", tools::WriteToneStreamFile(440.0f, 0.5f));
            SampleDisc().WriteFile("b.bik", tools::WriteToneStreamFile(550.0f, 0.4f));
            SampleDisc().WriteFile("c.bik", tools::WriteToneStreamFile(660.0f, 0.2f));
            return true;
        }();
        (void)written;
        console::disc::SetFolder(SampleDisc().Path());
    }
    void TearDown() override {
        // A test may end right after creating a stream, with no frame stepped, so opens still
        // pending are finished before the base fixture takes the system down.
        Tavik_Wii_Bink::WaitUntilOpensDone();
        SoundSystemTest::TearDown();
    }
    // The index must be that of an existing channel, since the result is dereferenced; -1 would
    // turn into 4294967295. Checks on such handles go through SS instead.
    static const Tavik_Wii_Bink& Channel(int32_t stream) {
        return *Tavik_Wii_StreamSound::GetChannel(static_cast<uint32_t>(stream));
    }
    static bool IsOpen(int32_t stream) {
        // A channel is taken as soon as its open is requested, when there may be no handle yet, so
        // either sign counts.
        return Channel(stream).IsOpenPending() || Channel(stream).GetHandle() != nullptr;
    }
    static bool IsPlaying(int32_t stream) {
        // False means either paused or not open yet; step the open latency first when the
        // difference matters.
        return Channel(stream).GetHandle() != nullptr && Channel(stream).GetHandle()->Paused == 0;
    }
    // Frames of the virtual clock, the console's streams stepped in each.
    static void Frames(uint32_t count) {
        for (uint32_t frame = 0; frame < count; ++frame) {
            // The clock moves first, so each Update runs against a new time.
            console::os::AdvanceVirtualClock();
            Tavik_Wii_StreamSound::Update();
        }
    }
};

TEST_F(StreamingChannels, AThirdStreamWaitsForAChannelToBeReleased) {
    const int32_t first = SS::CreateStreamingSound("a.wav", SS::SOUNDGROUP_MUSIC);
    const int32_t second = SS::CreateStreamingSound("b.wav", SS::SOUNDGROUP_SFX);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(SS::CreateStreamingSound("c.wav", SS::SOUNDGROUP_SFX), -1);
    EXPECT_EQ(Recorder::CountOf(Call::CREATE_STREAM), 2u) << "the console is not asked without a free channel";

    SS::StopStreamingSound(first);
    EXPECT_EQ(SS::CreateStreamingSound("c.wav", SS::SOUNDGROUP_SFX), -1) << "stopping does not free a channel";
    SS::ReleaseStreamingSound(first);
    EXPECT_FALSE(IsOpen(first));
    EXPECT_EQ(SS::CreateStreamingSound("c.wav", SS::SOUNDGROUP_SFX), first) << "the freed channel";
    Frames(Tavik_Wii_Bink::OPEN_LATENCY_FRAMES);
    EXPECT_FLOAT_EQ(SS::GetStreamingSoundLength(first), 0.2f) << "the freed channel plays the new file";
    EXPECT_FLOAT_EQ(SS::GetStreamingSoundLength(second), 0.4f);
}

// No missing.bik is on the disc, so the create call itself fails. Getting channel 0 from the next
// create proves that the failed attempt kept nothing.
TEST_F(StreamingChannels, AFileTheConsoleCannotOpenLeavesTheChannelFree) {
    EXPECT_EQ(SS::CreateStreamingSound("missing.wav", SS::SOUNDGROUP_MUSIC), -1);
    EXPECT_EQ(SS::GetNumStreamingSoundsInUse(), 0);
    EXPECT_EQ(SS::CreateStreamingSound("a.wav", SS::SOUNDGROUP_MUSIC), 0);
}

TEST_F(StreamingChannels, VolumesReachTheConsoleAtThreeQuartersScale) {
    const int32_t stream = SS::CreateStreamingSound("a.wav", SS::SOUNDGROUP_MUSIC);
    EXPECT_FLOAT_EQ(Channel(stream).GetVolume(), 0.75f) << "a new stream is at full volume";
    // The scale is applied first, then the limit of 1.0: 4/3 x 0.75 is exactly 1.0, while 3.0 x
    // 0.75 = 2.25 is held at 1.0. No frames are stepped, so a volume set during a pending open
    // must be kept by the channel.
    const struct {
        float volume;
        float console;
    } cases[] = {{1.0f, 0.75f}, {0.5f, 0.375f}, {4.0f / 3.0f, 1.0f}, {3.0f, 1.0f}, {0.0f, 0.0f}};
    for (const auto& c : cases) {
        SS::StreamingSoundSetVolume(stream, c.volume);
        EXPECT_FLOAT_EQ(Channel(stream).GetVolume(), c.console) << c.volume;
    }
}

TEST_F(StreamingChannels, PlayingPausingAndFinishing) {
    const int32_t stream = SS::CreateStreamingSound("c.wav", SS::SOUNDGROUP_SFX);
    Frames(Tavik_Wii_Bink::OPEN_LATENCY_FRAMES);
    EXPECT_FALSE(IsPlaying(stream)) << "created, not playing";
    SS::PlayStreamingSound(stream, false, true);
    EXPECT_TRUE(IsPlaying(stream));
    // The play call is the newest record, so it is read before pausing can add another.
    const Call& play = Recorder::Get(Recorder::GetCount() - 1);
    EXPECT_EQ(play.m_eKind, Call::PLAY_STREAM);
    EXPECT_EQ(play.m_fF0, 1.0f) << "the second flag is passed on";
    SS::PauseStreamingSound(stream);
    EXPECT_FALSE(IsPlaying(stream));
    SS::ResumeStreamingSound(stream);
    EXPECT_TRUE(IsPlaying(stream));
    EXPECT_FALSE(SS::StreamingSoundIsFinished(stream));
    // Six frames at 30 a second.
    Frames(12);
    EXPECT_TRUE(SS::StreamingSoundIsFinished(stream));
    // Finishing does not close the stream: its length can still be read, and the owner still has
    // to release it.
    EXPECT_FLOAT_EQ(SS::GetStreamingSoundLength(stream), 0.2f);

    SS::PlayStreamingSound(stream, true, false);
    SS::EnsureAllStreamingSoundsAreStopped();
    EXPECT_FALSE(IsPlaying(stream));
    EXPECT_EQ(SS::GetNumStreamingSoundsInUse(), 1) << "the channels stay open";
}

TEST_F(StreamingChannels, NoChannelAnswersAsNothing) {
    const int32_t stream = SS::CreateStreamingSound("a.wav", SS::SOUNDGROUP_MUSIC);
    SS::ReleaseStreamingSound(stream);
    // Drops the create and release above, so the final count covers the calls in the loop alone.
    Recorder::Clear();
    // -1, a released channel and a channel that never existed.
    for (const int32_t handle : {-1, stream, 7}) {
        // Ready is true for no stream, so a caller polling for it after a failed create does not
        // wait for ever.
        EXPECT_TRUE(SS::StreamingSoundIsReady(handle)) << handle;
        EXPECT_FALSE(SS::StreamingSoundIsFinished(handle)) << handle;
        EXPECT_EQ(SS::GetStreamingSoundPosition(handle), 0.0f) << handle;
        EXPECT_EQ(SS::GetStreamingSoundLength(handle), 0.0f) << handle;
        SS::PlayStreamingSound(handle, true, false);
        SS::StreamingSoundSetVolume(handle, 1.0f);
        SS::ReleaseStreamingSound(handle);
    }
    EXPECT_EQ(Recorder::GetCount(), 0u);
    EXPECT_EQ(SS::GetNumStreamingSoundsInUse(), 0);
}

TEST_F(StreamingChannels, ALevelResetLeavesTheChannelsToTheirOwners) {
    const int32_t stream = SS::CreateStreamingSound("a.wav", SS::SOUNDGROUP_SFX);
    // Play is asked for before any frame has run, and the reset follows at once. Playing after the
    // latency shows that both the open and the waiting play survive.
    SS::PlayStreamingSound(stream, true, false);
    SS::Reset();
    Frames(Tavik_Wii_Bink::OPEN_LATENCY_FRAMES);
    EXPECT_TRUE(IsPlaying(stream));
    EXPECT_EQ(SS::GetNumStreamingSoundsInUse(), 1);
}

}  // namespace
}  // namespace Tavik_Sound_System_Streaming_test_scope
}  // namespace sound_test
