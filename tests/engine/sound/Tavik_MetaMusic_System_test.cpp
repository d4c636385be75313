// The adaptive music over a generated music chunk and the real music player: the queue each request
// leaves, bar timing, shuffled moods, the idle limit, pauses, other music taking the player, the saved
// state and the messages.
#include "tests/engine/sound/MetaMusicFixture.h"

namespace sound_test {
namespace Tavik_MetaMusic_System_test_scope {
namespace {

// State 0 is the intro and state 4 the mood a track starts in. A request fills the queue, and
// Update then moves the front entry into the player, which is why the intro leaves the queue there
// and the mood stays.
TEST_F(AdaptiveMusic, PlayingATrackQueuesItsIntroAndDefaultMood) {
    MM::PlayTrack(kAlpha, false);
    EXPECT_THAT(Queue(), testing::ElementsAre(IsEntry(kAlphaIndex, 0, false), IsEntry(kAlphaIndex, 4, false)));
    MM::Update();
    EXPECT_EQ(MM::s_eCurrentState, 0);
    EXPECT_EQ(Music::GetCurrentTrackHash(), Tavik_GetHashID("m\\a_intro.wav"));
    EXPECT_THAT(Queue(), testing::ElementsAre(IsEntry(kAlphaIndex, 4, false)));

    // The same track again during its intro keeps the intro and the queued mood.
    MM::PlayTrack(kAlpha, false);
    EXPECT_EQ(MM::s_eCurrentState, 0);
    EXPECT_THAT(Queue(), testing::ElementsAre(IsEntry(kAlphaIndex, 4, false)));
    // An id that matches no track does nothing.
    MM::PlayTrack(0xDEAD, false);
    EXPECT_THAT(Queue(), testing::ElementsAre(IsEntry(kAlphaIndex, 4, false)));
}

TEST_F(AdaptiveMusic, PlayRequestsFromAMood) {
    struct Case {
        const char* name;
        uint32_t id;
        bool immediate;
        int32_t currentAfter;
        std::vector<Entry> queue;
    };
    // From mood 4 the old track ends through state 1, which waits for a bar; the new track's intro
    // and mood follow without bar sync. A change at once has no ending: the current track is
    // already -1 and the new one waits in the queue for the next update.
    const Case cases[] = {
        {"the same track", kAlpha, false, kAlphaIndex, {}},
        {"a new track ends the old on a bar", kBeta, false, kAlphaIndex,
         {{kAlphaIndex, 1, 1}, {kBetaIndex, 0, 0}, {kBetaIndex, 4, 0}}},
        {"a new track at once", kBeta, true, -1, {{kBetaIndex, 0, 0}, {kBetaIndex, 4, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Comes first in each case because the request before it may have filled the queue or
        // dropped the track.
        StandIn(kAlphaIndex, 4);
        // Set away from zero so that the reset by a repeated request for the same track can be
        // seen.
        MM::s_fIdleTimer = 3.0f;
        MM::PlayTrack(c.id, c.immediate);
        EXPECT_EQ(MM::s_xCurrentTrack, c.currentAfter);
        const std::vector<Entry> queue = Queue();
        ASSERT_EQ(queue.size(), c.queue.size());
        for (size_t i = 0; i < queue.size(); ++i) {
            EXPECT_THAT(queue[i], IsEntry(c.queue[i].m_xTrack, c.queue[i].m_eState, c.queue[i].m_bBarSync != 0)) << i;
        }
        if (c.id == kAlpha) {
            EXPECT_EQ(MM::s_fIdleTimer, 0.0f);
        }
    }
}

TEST_F(AdaptiveMusic, StoppingQueuesTheMoodsEndingOrStopsAtOnce) {
    // Mood 7 ends through state 2, where mood 4 ends through state 1.
    StandIn(kAlphaIndex, 7);
    MM::StopTrack(false);
    EXPECT_THAT(Queue(), testing::ElementsAre(IsEntry(kAlphaIndex, 2, true)));
    MM::StopTrack(false);
    EXPECT_THAT(Queue(), testing::ElementsAre(IsEntry(kAlphaIndex, 2, true))) << "an ending is already on its way";
    // Stopping at once also drops the ending that was queued, and the player is left without a
    // track.
    MM::StopTrack(true);
    EXPECT_TRUE(Queue().empty());
    EXPECT_EQ(MM::s_xCurrentTrack, -1);
    EXPECT_EQ(Music::GetCurrentTrackHash(), 0u);
}

TEST_F(AdaptiveMusic, AMoodWithoutFilesFallsBackToMoodSevenThroughItsTransition) {
    StandIn(kAlphaIndex, 4);
    // This track has no files for mood 10, so 7 becomes the target. State 5 leads there from 4: it
    // waits for a bar, while 7 follows the end of the transition and needs no bar sync.
    MM::ChangeState(10);
    EXPECT_THAT(Queue(), testing::ElementsAre(IsEntry(kAlphaIndex, 5, true), IsEntry(kAlphaIndex, 7, false)));
    MM::ChangeState(4);
    EXPECT_TRUE(Queue().empty()) << "back to the mood that plays";
    MM::ChangeState(5);
    EXPECT_TRUE(Queue().empty()) << "only moods are targets";
    StandIn(kBetaIndex, 4);
    MM::ChangeState(7);
    EXPECT_TRUE(Queue().empty()) << "a track without the mood ignores the request";
}

TEST_F(AdaptiveMusic, AFullQueueDropsFurtherEntries) {
    StandIn(kAlphaIndex, 0);
    // The queue is a ring that starts at s_iQueuePosition and wraps at QUEUE_SIZE, so the position
    // may be anything when the test fills it.
    for (int32_t i = 0; i < MM::QUEUE_SIZE; ++i) {
        MM::s_axQueue[(MM::s_iQueuePosition + i) % MM::QUEUE_SIZE] = Entry{kAlphaIndex, 0, 0};
    }
    MM::s_iQueueLength = MM::QUEUE_SIZE;
    // During the intro a request for the same track would add mood 4, as no mood is queued yet.
    // With no slot free the entry is dropped and the length stays as it is.
    MM::PlayTrack(kAlpha, false);
    EXPECT_EQ(MM::GetQueueLength(), MM::QUEUE_SIZE);
    EXPECT_EQ(MM::GetLastEntry().m_eState, 0) << "the default mood found no room";
}

TEST_F(AdaptiveMusic, BarLines) {
    struct Case {
        const char* name;
        float position;
        float tempo;
        float beats;
        float transition;
    };
    // A bar lasts beats * 60 / tempo = 4 * 60 / 120 = 2 seconds. So 5.3 moves on to 6, while 6.03
    // is close enough behind the line to count as 6 and does not wait for 8.
    const Case cases[] = {
        {"between bars: the next bar", 5.3f, 120.0f, 4.0f, 6.0f},
        {"just past a bar: that bar", 6.03f, 120.0f, 4.0f, 6.0f},
        {"on a bar", 4.0f, 120.0f, 4.0f, 4.0f},
        {"tempo 0: at once", 5.3f, 0.0f, 4.0f, 5.3f},
        {"a negative tempo: at once", 5.3f, -120.0f, 4.0f, 5.3f},
        {"a tempo that is not a number: at once", 5.3f, std::numeric_limits<float>::quiet_NaN(), 4.0f, 5.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a usable tempo there is no bar to wait for and the position comes back
        // unchanged. A value that is not a number is neither below nor equal to 0, so a test for
        // tempo <= 0 alone would miss it.
        EXPECT_NEAR(MM::GetBarTransition(c.position, c.tempo, c.beats), c.transition, 1e-5f);
    }
}

TEST_F(AdaptiveMusic, AShuffledMoodQueuesItsNextFile) {
    MM::PlayTrack(kShuffle, true);
    MM::Update();  // no intro files: straight to the mood
    EXPECT_EQ(MM::s_eCurrentState, 4);
    // A shuffled mood does not loop its file. It queues the same mood again, so that another file
    // can follow when this one ends.
    EXPECT_FALSE(Music::IsCurrentTrackLooping());
    EXPECT_THAT(Queue(), testing::ElementsAre(IsEntry(kShuffleIndex, 4, false)));
}

TEST_F(AdaptiveMusic, TheIdleLimitEndsAMoodLeftAlone) {
    MM::PlayTrack(kShuffle, true);
    MM::Update();
    MM::s_iQueueLength = 0;  // keep to the one file
    // The first update after this queues nothing. The second queues the ending and sets the timer
    // back to 0, so both are needed before the check.
    Tavik_Timers::s_fGameTime = 3.0f;
    MM::Update();
    EXPECT_TRUE(Queue().empty());
    MM::Update();
    EXPECT_EQ(MM::s_fIdleTimer, 0.0f);
    EXPECT_THAT(Queue(), testing::ElementsAre(IsEntry(kShuffleIndex, 1, true))) << "its ending, on a bar";

    StandIn(kAlphaIndex, 4);  // a limit of 0 never stops it
    // Far past the 3 that was enough to end the shuffled track.
    Tavik_Timers::s_fGameTime = 100.0f;
    MM::Update();
    MM::Update();
    EXPECT_EQ(MM::s_xCurrentTrack, kAlphaIndex);
    EXPECT_TRUE(Queue().empty());
}

TEST_F(AdaptiveMusic, PausesNestAndAReleasedPauseStartsTheMoodAgain) {
    StandIn(kAlphaIndex, 4);
    // Two pauses need two releases: after the first the player still fades out towards its pause,
    // after the second it fades in.
    MM::Pause(false);
    MM::Pause(false);
    MM::Unpause();
    EXPECT_EQ(Music::GetPrimary().m_uState, Music::STATE_FADING_OUT_TO_PAUSE);
    MM::Unpause();
    EXPECT_EQ(Music::GetPrimary().m_uState, Music::STATE_FADING_IN);
    // One more, with nothing paused: the count stays at 0 and, the music player not being paused, the
    // unpause rebuilds as after a release: the current mood starts again from a new file.
    Tavik_Platform_SoundRecorder::Clear();
    MM::Unpause();
    EXPECT_EQ(MM::s_iPauseCount, 0) << "the count never goes below 0";
    // One stream created and played, and none resumed, tells a new start from a resume. The
    // player's state cannot, since it is fading in either way.
    EXPECT_EQ(Tavik_Platform_SoundRecorder::CountOf(Tavik_Platform_SoundCall::CREATE_STREAM), 1u);
    EXPECT_EQ(Tavik_Platform_SoundRecorder::CountOf(Tavik_Platform_SoundCall::PLAY_STREAM), 1u);
    EXPECT_EQ(Tavik_Platform_SoundRecorder::CountOf(Tavik_Platform_SoundCall::RESUME_STREAM), 0u);
    EXPECT_EQ(MM::s_xCurrentTrack, kAlphaIndex);
    EXPECT_EQ(MM::s_eCurrentState, 4);
    EXPECT_EQ(Music::GetCurrentTrackHash(), Tavik_GetHashID("m\\a_m4.wav"));
    EXPECT_EQ(Music::GetPrimary().m_uState, Music::STATE_FADING_IN);

    // Here the player loses its track during the pause, so the track and state kept by the
    // adaptive music have to be enough to start the mood again.
    MM::PauseAndReleaseSound(true);
    EXPECT_EQ(Music::GetCurrentTrackHash(), 0u);
    MM::Unpause();
    EXPECT_EQ(MM::s_xCurrentTrack, kAlphaIndex);
    EXPECT_EQ(MM::s_eCurrentState, 4);
    EXPECT_EQ(Music::GetCurrentTrackHash(), Tavik_GetHashID("m\\a_m4.wav"));
}

TEST_F(AdaptiveMusic, OtherMusicTakingThePlayerIsLeftAlone) {
    StandIn(kAlphaIndex, 4);
    // Puts entries in the queue, so that the empty queue below shows they are given up together
    // with the track.
    MM::ChangeState(7);
    Music::Play("m\\other.wav", 1.0f, true, 0.0f);
    // Update finds a track in the player that is not its own. It lets go of its track and queue
    // but does not stop the player, as the hash of the other file shows.
    MM::Update();
    EXPECT_EQ(MM::s_xCurrentTrack, -1);
    EXPECT_TRUE(Queue().empty());
    EXPECT_EQ(Music::GetCurrentTrackHash(), Tavik_GetHashID("m\\other.wav"));
}

TEST_F(AdaptiveMusic, ASavedStateQueuesItsLastEntry) {
    StandIn(kAlphaIndex, 4);
    // Leaves one entry to save: state 1, waiting for a bar.
    MM::StopTrack(false);
    uint8_t buffer[64] = {};
    Tavik_Chunk_Memory_Stream writer(buffer, sizeof(buffer), false, false);
    ASSERT_TRUE(MM::s_xHandler.WriteToChunkStream(writer));
    // Empties the queue, so what it holds after the read comes from the buffer.
    MM::StopTrack(true);

    // Ends at the last byte written, not at the end of the 64-byte buffer.
    Tavik_Chunk_Memory_Stream reader(static_cast<const void*>(buffer), writer.GetPosition());
    ASSERT_TRUE(MM::s_xHandler.ReadFromChunkStream(reader));
    EXPECT_THAT(Queue(), testing::ElementsAre(IsEntry(kAlphaIndex, 1, true)));
    // Reading fills the queue alone; the track becomes current with the next update.
    EXPECT_EQ(MM::s_xCurrentTrack, -1);
    MM::Update();
    EXPECT_EQ(MM::s_eCurrentState, 1);
    EXPECT_EQ(Music::GetCurrentTrackHash(), Tavik_GetHashID("m\\a_e1.wav"));

    // A state outside the thirteen is not queued.
    const int32_t bad[] = {0, 13, kAlphaIndex, 0};
    uint8_t badBytes[16];
    for (int i = 0; i < 4; ++i) {
        // Highest byte first, with shifts of 24, 16, 8 and 0, so 13 becomes 0, 0, 0, 13. It is the
        // first number past states 0 to 12.
        for (int b = 0; b < 4; ++b) badBytes[i * 4 + b] = static_cast<uint8_t>(uint32_t(bad[i]) >> (24 - 8 * b));
    }
    Tavik_Chunk_Memory_Stream badReader(static_cast<const void*>(badBytes), sizeof(badBytes));
    // The read still reports success: a bad state costs the entry, not the read.
    EXPECT_TRUE(MM::s_xHandler.ReadFromChunkStream(badReader));
    EXPECT_TRUE(Queue().empty());
}

TEST_F(AdaptiveMusic, MessagesAreReadOnlyWhole) {
    uint8_t data[8] = {};
    Tavik_Msg_MetaMusicPlay play;
    play.m_uTrackID = kBeta;
    Tavik_Message message = Message(Tavik_Msg_MetaMusicPlay::kMessageID, data, Tavik_Msg_MetaMusicPlay::kDataSize);
    ASSERT_TRUE(Tavik_MessageData::Write(play, message));
    // Holds the same bytes as the full message; the stated size of 7 is what gets it ignored.
    Tavik_Message shortMessage = Message(Tavik_Msg_MetaMusicPlay::kMessageID, data, 7);
    MM::HandleMessage(&shortMessage);
    EXPECT_TRUE(Queue().empty());
    MM::HandleMessage(&message);
    EXPECT_THAT(Queue(), testing::ElementsAre(IsEntry(kBetaIndex, 0, false), IsEntry(kBetaIndex, 4, false)));
    // Starts the intro, which leaves mood 4 alone in the queue. The messages below must not change
    // that.
    MM::Update();

    struct Case {
        const char* name;
        uint8_t state;
        uint32_t size;
    };
    const Case ignored[] = {{"a transition", 5, 2}, {"past the states", 200, 2}, {"short", 7, 1}};
    for (const Case& c : ignored) {
        SCOPED_TRACE(c.name);
        uint8_t stateData[2] = {c.state, 0};
        Tavik_Message change = Message(Tavik_Msg_MetaMusicState::kMessageID, stateData, c.size);
        MM::HandleMessage(&change);
        EXPECT_THAT(Queue(), testing::ElementsAre(IsEntry(kBetaIndex, 4, false)));
    }

    // Track 0 with the override flag stops at once.
    play.m_uTrackID = 0;
    play.m_uOverride = 1;
    // Writes into the same data array again, so the message can be sent once more with its new
    // content.
    ASSERT_TRUE(Tavik_MessageData::Write(play, message));
    MM::HandleMessage(&message);
    EXPECT_EQ(MM::s_xCurrentTrack, -1);
    EXPECT_TRUE(Queue().empty());

    // 121 plays the last requested track again.
    uint8_t restartData[1] = {0};
    Tavik_Message restart = Message(Tavik_Msg_MetaMusicRestart::kMessageID, restartData, 1);
    // The stop just before was a play request as well, with track 0, and it does not replace kBeta
    // as the last requested track.
    MM::HandleMessage(&restart);
    EXPECT_THAT(Queue(), testing::ElementsAre(IsEntry(kBetaIndex, 0, false), IsEntry(kBetaIndex, 4, false)));
}

}  // namespace
}  // namespace Tavik_MetaMusic_System_test_scope
}  // namespace sound_test
