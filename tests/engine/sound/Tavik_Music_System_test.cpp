// The music player over the real streaming channels: its fade curves on real frame time, the
// cross-fade and its cut when no channel is free, the soft pause, and the music message.
#include "engine/sound/Tavik_Music_System.h"

#include <limits>

#include "console/os.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/net/Tavik_Message.h"
#include "engine/platform/Tavik_Wii_Bink.h"
#include "engine/platform/Tavik_Wii_StreamSound.h"
#include "engine/sound/Tavik_Msg_Music.h"
#include "tests/engine/sound/SoundSystemFixture.h"
#include "tools/lib/VideoFileWriter.h"

namespace sound_test {
namespace Tavik_Music_System_test_scope {
namespace {

using Music = Tavik_Music_System;

// Plays short tone files through the streaming channels and drives the player by Step, one update
// at a time. Results are read in two places: the player's own primary and secondary tracks, and
// the recorded calls to the platform, which show what volume a channel really got.
class MusicPlayer : public SoundSystemTest {
protected:
    void SetUp() override {
        SoundSystemTest::SetUp();
        // The static's initialiser runs once for the whole test program, so the files are written
        // for the first test and reused by the rest. The tests ask for names such as music\a.wav
        // and get the .bik written here; a test with a new track needs its file added to this
        // list.
        static const bool written = []() {
            SampleDisc().WriteFile("sounds/music/theme_1.bik", tools::WriteToneStreamFile(440.0f, 2.0f));
            SampleDisc().WriteFile("music/a.bik", tools::WriteToneStreamFile(550.0f, 2.0f));
            SampleDisc().WriteFile("music/b.bik", tools::WriteToneStreamFile(660.0f, 2.0f));
            SampleDisc().WriteFile("music/c.bik", tools::WriteToneStreamFile(770.0f, 2.0f));
            return true;
        }();
        (void)written;
        console::disc::SetFolder(SampleDisc().Path());
        m_fSavedFrameTime = Tavik_Timers::s_fFrameTime;
    }
    void TearDown() override {
        Tavik_Timers::s_fFrameTime = m_fSavedFrameTime;
        // Opens still under way are waited for before the base class takes the sound system down
        // beneath them.
        Tavik_Wii_Bink::WaitUntilOpensDone();
        SoundSystemTest::TearDown();
    }
    // One music update after a frame of the given real time.
    static void Step(float seconds) {
        // Fades run on this real frame time, not on game time. It is a global, so SetUp keeps its
        // value and TearDown puts it back.
        Tavik_Timers::s_fFrameTime = seconds;
        Music::Update();
    }
    // The volume the console was last given for a channel, back in the player's own scale.
    static float LastVolume(int32_t stream) {
        const Call* call = Recorder::FindLast(Call::SET_STREAM_VOLUME, stream);
        // -1 marks a channel that was given no volume. No gain in these tests is negative, so a
        // comparison with it fails.
        return call != nullptr ? call->m_fF0 / SS::CONSOLE_VOLUME_SCALE : -1.0f;
    }
    static Tavik_Message MusicMessage(uint8_t* data, uint32_t size) {
        Tavik_Message message;
        message.m_usID = Tavik_Msg_MusicTrack::kMessageID;
        // The message points at the caller's bytes and copies nothing, so the array must outlive
        // it. The size is set separately, which lets a test claim fewer bytes than there are.
        message.m_pData = data;
        message.m_uSize = size;
        return message;
    }
    float m_fSavedFrameTime = 0.0f;
};

TEST_F(MusicPlayer, FadesFollowTheirCurvesOnFrameTime) {
    struct Case {
        const char* name;
        bool fadeIn;
        float elapsed;
        float gain;
    };
    // Both curves are parabolas. The fade-in at half its time gives 1 - 0.5 * 0.5 = 0.75; the
    // fade-out gives 1 - 0.5 * 0.5 = 0.75 at half and 1 - 0.75 * 0.75 = 0.4375 at three quarters.
    const Case cases[] = {
        {"fade-in halfway", true, 1.0f, 0.75f},
        {"fade-out halfway", false, 1.0f, 0.75f},
        {"fade-out three quarters", false, 1.5f, 0.4375f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Music::Play("music\\a.wav", 1.0f, true, c.fadeIn ? 2.0f : 0.0f);
        const int32_t stream = Music::GetPrimary().m_iHandle;
        ASSERT_NE(stream, -1);
        // An update with no time in it lets the player take up the new track without using any of
        // the fade that is measured next.
        Step(0.0f);
        if (!c.fadeIn) {
            Music::Stop(2.0f);
            EXPECT_EQ(Music::GetCurrentTrack(), 0u);
            EXPECT_EQ(Music::GetSecondary().m_iHandle, stream) << "the fading track is the secondary";
        }
        Step(c.elapsed);
        EXPECT_NEAR(LastVolume(stream), c.gain, 1e-5f);
        // The case leaves its track either as the primary or, after a fade-out was begun, as the
        // secondary. Stopping both frees the channels for the next case.
        Music::Stop(0.0f);
        Music::StopSecondary();
    }
}

TEST_F(MusicPlayer, ACrossFadeUsesBothChannelsAndAThirdPlayCutsThem) {
    Music::Play("music\\a.wav", 1.0f, true, 2.0f);
    const int32_t first = Music::GetPrimary().m_iHandle;
    Music::Play("music\\b.wav", 1.0f, true, 2.0f);
    const int32_t second = Music::GetPrimary().m_iHandle;
    EXPECT_EQ(Music::GetNumberOfSoundHandlesUsed(), 2);
    EXPECT_EQ(Music::GetSecondary().m_iHandle, first);
    // Longer than the 2 s of both fades, so the first track has faded out and the second has
    // reached its full volume.
    Step(2.5f);
    EXPECT_EQ(Music::GetNumberOfSoundHandlesUsed(), 1) << "the faded track is released";

    Music::Play("music\\a.wav", 1.0f, true, 2.0f);
    EXPECT_EQ(Music::GetNumberOfSoundHandlesUsed(), 2);
    // Both channels are busy now: the third track cuts the secondary and the primary at once.
    Music::Play("music\\c.wav", 1.0f, true, 2.0f);
    EXPECT_EQ(Music::GetNumberOfSoundHandlesUsed(), 1);
    // The second track had become the secondary when the first was played again. It is released by
    // the third play and not left to finish its fade.
    EXPECT_NE(Recorder::FindLast(Call::RELEASE_STREAM, second), nullptr);
    EXPECT_EQ(Music::GetSecondary().m_uState, Music::STATE_IDLE);
    EXPECT_EQ(Music::GetCurrentTrackHash(), Tavik_GetHashID("music\\c.wav"));
}

TEST_F(MusicPlayer, WithoutAFreeChannelTheOldMusicIsCut) {
    // A stream that is not the player's takes one of the two channels, so there is room for one
    // track and none for a cross-fade, in spite of the 2 s asked for.
    const int32_t other = SS::CreateStreamingSound("music\\c.wav", SS::SOUNDGROUP_SFX);
    ASSERT_NE(other, -1);
    Music::Play("music\\a.wav", 1.0f, true, 0.0f);
    Music::Play("music\\b.wav", 1.0f, true, 2.0f);
    EXPECT_EQ(Music::GetNumberOfSoundHandlesUsed(), 1);
    EXPECT_EQ(Music::GetSecondary().m_uState, Music::STATE_IDLE);
    EXPECT_EQ(Music::GetCurrentTrackHash(), Tavik_GetHashID("music\\b.wav"));
    // The player did not create this stream and will not release it.
    SS::ReleaseStreamingSound(other);
}

TEST_F(MusicPlayer, ASoftPauseShortensAFadeOutAndKeepsItsPart) {
    Music::Play("music\\a.wav", 1.0f, true, 0.0f);
    Music::Stop(3.0f);
    Step(1.0f);
    Music::Pause(false);
    const Music::ActiveTrack& fading = Music::GetSecondary();
    // After 1 s of 3 s, two thirds of the fade are left. The soft pause cuts the whole fade to 0.5
    // s and keeps that part: 0.5 * 2 / 3 = 0.333 s. The volume therefore carries on from where it
    // was, with no jump.
    EXPECT_FLOAT_EQ(fading.m_fFadeDuration, 0.5f);
    EXPECT_NEAR(fading.m_fFadeTimeLeft, 1.0f / 3.0f, 1e-5f);
    // The state is not the one that leads to a pause: a track already on its way out still ends
    // and will not be resumed.
    EXPECT_EQ(fading.m_uState, Music::STATE_FADING_OUT);
}

TEST_F(MusicPlayer, ASoftPauseFadesToPausedAndResumesOverHalfASecond) {
    Music::Play("music\\a.wav", 1.0f, true, 0.0f);
    Step(0.0f);
    Music::Pause(false);
    EXPECT_EQ(Music::GetPrimary().m_uState, Music::STATE_FADING_OUT_TO_PAUSE);
    // A little more than the half second of the soft fade, so a single step carries it to its end.
    Step(0.6f);
    EXPECT_EQ(Music::GetPrimary().m_uState, Music::STATE_PAUSED);
    Music::Unpause(false);
    EXPECT_EQ(Music::GetPrimary().m_uState, Music::STATE_FADING_IN);
    EXPECT_FLOAT_EQ(Music::GetPrimary().m_fFadeDuration, 0.5f);
    Step(0.6f);
    EXPECT_EQ(Music::GetPrimary().m_uState, Music::STATE_PLAYING);
}

TEST_F(MusicPlayer, TheMusicMessagePlaysNumberedTracksAndIgnoresWhatItCannotUse) {
    uint8_t data[8] = {};
    Tavik_Msg_MusicTrack play;
    play.m_fFadeTime = 0.0f;
    play.m_uTrackID = 1;
    play.m_uLoop = 1;
    play.m_uVolume = 64;
    Tavik_Message message = MusicMessage(data, Tavik_Msg_MusicTrack::kDataSize);
    // Packs the fields into the data array through the message; the player gets these bytes, not
    // the structure.
    ASSERT_TRUE(Tavik_MessageData::Write(play, message));

    Music::HandleMessage(&message);
    EXPECT_EQ(Music::GetCurrentTrack(), 1u);
    EXPECT_EQ(Music::GetCurrentTrackHash(), Tavik_GetHashID("sounds\\music\\theme_1.wav"));
    // The volume byte counts in 128ths: 64 / 128 = 0.5.
    EXPECT_FLOAT_EQ(Music::GetPrimary().m_fVolume, 0.5f);
    EXPECT_TRUE(Music::IsCurrentTrackLooping());
    // Taken after the first play. Each ignored message has to leave it as it is, so a track
    // restarted under the same id would be noticed too.
    const uint32_t creates = Recorder::CountOf(Call::CREATE_STREAM);

    struct Case {
        const char* name;
        uint8_t track;
        uint32_t size;
    };
    // The short message asks for track 0, which would stop the music if it were read. That the
    // track stays 1 shows that the size is checked before the contents are used.
    const Case ignored[] = {
        {"the playing track again", 1, Tavik_Msg_MusicTrack::kDataSize},
        {"an id past the table", 7, Tavik_Msg_MusicTrack::kDataSize},
        {"short data", 0, Tavik_Msg_MusicTrack::kDataSize - 1},
    };
    for (const Case& c : ignored) {
        SCOPED_TRACE(c.name);
        play.m_uTrackID = c.track;
        // Written at full size and then sent with the case's own size. Both messages share the
        // data array, so the short one differs in nothing but its length.
        Tavik_Message full = MusicMessage(data, Tavik_Msg_MusicTrack::kDataSize);
        ASSERT_TRUE(Tavik_MessageData::Write(play, full));
        Tavik_Message sent = MusicMessage(data, c.size);
        Music::HandleMessage(&sent);
        EXPECT_EQ(Music::GetCurrentTrack(), 1u);
        EXPECT_EQ(Recorder::CountOf(Call::CREATE_STREAM), creates);
    }

    play.m_uTrackID = 0;
    ASSERT_TRUE(Tavik_MessageData::Write(play, message));
    Music::HandleMessage(&message);
    EXPECT_EQ(Music::GetCurrentTrack(), 0u);
    EXPECT_EQ(Music::GetNumberOfSoundHandlesUsed(), 0) << "track 0 with no fade stops at once";
}

TEST_F(MusicPlayer, FadesThatAreNotNumbersCountAsNone) {
    Music::Play("music\\a.wav", 1.0f, true, std::numeric_limits<float>::quiet_NaN());
    // A duration that is not a number would carry through the fade's sums into the volume. It is
    // turned into 0 when the track starts, and an ordinary frame later the track plays at full
    // volume.
    EXPECT_EQ(Music::GetPrimary().m_fFadeDuration, 0.0f);
    Step(0.016f);
    EXPECT_EQ(Music::GetPrimary().m_uState, Music::STATE_PLAYING);
    EXPECT_FLOAT_EQ(LastVolume(Music::GetPrimary().m_iHandle), 1.0f);
}

}  // namespace
}  // namespace Tavik_Music_System_test_scope
}  // namespace sound_test
