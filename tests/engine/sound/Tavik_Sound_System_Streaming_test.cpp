// The two streaming channels: taking and freeing them, the console's volume scale, and what the
// operations answer for -1 and for channels that are not open.
#include "tests/engine/sound/SoundSystemFixture.h"

namespace sound_test {
namespace {

using StreamingChannels = SoundSystemTest;

TEST_F(StreamingChannels, AThirdStreamWaitsForAChannelToBeReleased) {
    const int32_t first = SS::CreateStreamingSound("a.bik", SS::SOUNDGROUP_MUSIC);
    const int32_t second = SS::CreateStreamingSound("b.bik", SS::SOUNDGROUP_SFX);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(SS::CreateStreamingSound("c.bik", SS::SOUNDGROUP_SFX), -1);
    EXPECT_EQ(Recorder::CountOf(Call::CREATE_STREAM), 2u) << "the console is not asked without a free channel";

    SS::StopStreamingSound(first);
    EXPECT_EQ(SS::CreateStreamingSound("c.bik", SS::SOUNDGROUP_SFX), -1) << "stopping does not free a channel";
    SS::ReleaseStreamingSound(first);
    EXPECT_FALSE(Recorder::GetStream(first).m_bOpen);
    EXPECT_EQ(SS::CreateStreamingSound("c.bik", SS::SOUNDGROUP_SFX), first) << "the freed channel";
    EXPECT_STREQ(Recorder::GetStream(first).m_acName, "c.bik");
}

TEST_F(StreamingChannels, AFileTheConsoleCannotOpenLeavesTheChannelFree) {
    Recorder::s_bRefuseStreamOpens = true;
    EXPECT_EQ(SS::CreateStreamingSound("missing.bik", SS::SOUNDGROUP_MUSIC), -1);
    Recorder::s_bRefuseStreamOpens = false;
    EXPECT_EQ(SS::GetNumStreamingSoundsInUse(), 0);
    EXPECT_EQ(SS::CreateStreamingSound("there.bik", SS::SOUNDGROUP_MUSIC), 0);
}

TEST_F(StreamingChannels, VolumesReachTheConsoleAtThreeQuartersScale) {
    const int32_t stream = SS::CreateStreamingSound("a.bik", SS::SOUNDGROUP_MUSIC);
    EXPECT_FLOAT_EQ(Recorder::GetStream(stream).m_fVolume, 0.75f) << "a new stream is at full volume";
    const struct {
        float volume;
        float console;
    } cases[] = {{1.0f, 0.75f}, {0.5f, 0.375f}, {4.0f / 3.0f, 1.0f}, {3.0f, 1.0f}, {0.0f, 0.0f}};
    for (const auto& c : cases) {
        SS::StreamingSoundSetVolume(stream, c.volume);
        EXPECT_FLOAT_EQ(Recorder::GetStream(stream).m_fVolume, c.console) << c.volume;
    }
}

TEST_F(StreamingChannels, PlayingPausingAndFinishing) {
    const int32_t stream = SS::CreateStreamingSound("speech.bik", SS::SOUNDGROUP_SFX);
    EXPECT_FALSE(Recorder::GetStream(stream).m_bPlaying) << "created, not playing";
    SS::PlayStreamingSound(stream, false, true);
    EXPECT_TRUE(Recorder::GetStream(stream).m_bPlaying);
    const Call& play = Recorder::Get(Recorder::GetCount() - 1);
    EXPECT_EQ(play.m_eKind, Call::PLAY_STREAM);
    EXPECT_EQ(play.m_fF0, 1.0f) << "the second flag is passed on";
    SS::PauseStreamingSound(stream);
    EXPECT_TRUE(Recorder::GetStream(stream).m_bPaused);
    SS::ResumeStreamingSound(stream);
    EXPECT_FALSE(Recorder::GetStream(stream).m_bPaused);
    EXPECT_FALSE(SS::StreamingSoundIsFinished(stream));
    Recorder::GetStream(stream).m_bFinished = true;
    Recorder::GetStream(stream).m_fLength = 12.5f;
    EXPECT_TRUE(SS::StreamingSoundIsFinished(stream));
    EXPECT_EQ(SS::GetStreamingSoundLength(stream), 12.5f);

    SS::EnsureAllStreamingSoundsAreStopped();
    EXPECT_FALSE(Recorder::GetStream(stream).m_bPlaying);
    EXPECT_EQ(SS::GetNumStreamingSoundsInUse(), 1) << "the channels stay open";
}

TEST_F(StreamingChannels, NoChannelAnswersAsNothing) {
    const int32_t stream = SS::CreateStreamingSound("a.bik", SS::SOUNDGROUP_MUSIC);
    Recorder::GetStream(stream).m_fPosition = 3.0f;
    SS::ReleaseStreamingSound(stream);
    Recorder::Clear();
    // -1, a released channel and a channel that never existed.
    for (const int32_t handle : {-1, stream, 7}) {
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
    const int32_t stream = SS::CreateStreamingSound("ambience.bik", SS::SOUNDGROUP_SFX);
    SS::PlayStreamingSound(stream, true, false);
    SS::Reset();
    EXPECT_TRUE(Recorder::GetStream(stream).m_bPlaying);
    EXPECT_EQ(SS::GetNumStreamingSoundsInUse(), 1);
}

}  // namespace
}  // namespace sound_test
