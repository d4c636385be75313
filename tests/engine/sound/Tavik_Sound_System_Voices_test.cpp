// Active sounds and the console's voices: starting, the mixing that reaches a voice each frame, giving a
// voice up after ten silent updates, self-freeing records, the frame's order of console calls, pitch
// following the game's time scale, and voices running out.
#include <ostream>
#include <vector>

#include "tests/engine/sound/SoundSystemFixture.h"

namespace sound_test {
namespace Tavik_Sound_System_Voices_test_scope {
namespace {

// Plays one sample at a fixed point and moves the listener, not the sound, to make it audible or
// silent. Update is the frame step: it takes in the camera's position, mixes each positioned sound
// and passes the result to the voice its record holds. Record and voice are separate: a record can
// live with m_iVoice at -1, take a voice at the start or in a later update, and lose it after a
// run of silent updates. The checks compare the record, the console's view of the voice and the
// recorded calls.
const Tavik_Vector_3 kAhead(0.0f, 0.0f, 11.0f);  // half volume with radii 1 and 21
// As a listener position this is 500 - 11 = 489 from kAhead, far beyond an outer radius of 21, so
// the distance volume is 0.
const Tavik_Vector_3 kFarAway(0.0f, 0.0f, 500.0f);

class Voices : public SoundSystemTest {
protected:
    void SetUp() override {
        SoundSystemTest::SetUp();
        PlaceCameras({{{0.0f, 0.0f, 0.0f}, FacingZ()}});
        // Tests start sounds before their first Update, and PlaySound judges audibility by the
        // listeners, so these must already match the camera.
        SS::RefreshListeners();
    }

    // Moves only the camera. The sound system hears from the new place at its next Update, so a
    // test that starts a sound after moving calls Update first.
    static void MoveListener(const Tavik_Vector_3& position) { PlaceCameras({{position, FacingZ()}}); }
};

TEST_F(Voices, AnAudibleSoundPlaysOnAVoiceAtThreeQuartersScale) {
    // The outer radius comes before the inner one here. Eleven away with radii 1 and 21 gives (21
    // - 11) / (21 - 1) = 0.5, and the voice has 0.5 x 0.75 = 0.375 from the start, without an
    // Update.
    const int32_t handle = SS::Create3dSound(kSound, &kAhead, 21.0f, 1.0f);
    ASSERT_TRUE(SS::PlaySound(handle, true));
    ASSERT_GE(Record(handle).m_iVoice, 0);
    const VoiceView voice = VoiceOf(handle);
    EXPECT_TRUE(voice.m_bPlaying);
    EXPECT_TRUE(voice.m_bLooping);
    EXPECT_EQ(voice.m_iSample, SS::GetLoadedIndex(kSound));
    EXPECT_FLOAT_EQ(voice.m_fVolume, 0.375f) << "half volume times 0.75";
    EXPECT_FLOAT_EQ(voice.m_fFade, 1.0f);
    EXPECT_TRUE(SS::SoundIsPlaying(handle));
    EXPECT_TRUE(SS::SoundIsLooping(handle));
    EXPECT_EQ(SS::GetSoundID(handle), kSound);
}

TEST_F(Voices, PlayingASoundThatHoldsAVoiceChangesNothing) {
    const int32_t handle = SS::Create3dSound(kSound, &kAhead, 21.0f, 1.0f);
    ASSERT_TRUE(SS::PlaySound(handle, true));
    Recorder::Clear();
    EXPECT_TRUE(SS::PlaySound(handle, false));
    EXPECT_TRUE(SS::SoundIsLooping(handle)) << "not even the looping flag";
    EXPECT_EQ(Recorder::GetCount(), 0u);
}

TEST_F(Voices, AnInaudibleLoopTakesItsVoiceOnceAudible) {
    MoveListener(kFarAway);
    SS::Update();
    const int32_t handle = SS::Create3dSound(kSound, &kAhead, 21.0f, 1.0f);
    // True does not promise a voice: an inaudible loop is accepted and waits with m_iVoice at -1.
    // Compare RunningOutOfVoices, where an audible loop that finds no voice gets false.
    EXPECT_TRUE(SS::PlaySound(handle, true)) << "counts as playing";
    EXPECT_EQ(Record(handle).m_iVoice, -1);
    SS::Update();
    EXPECT_EQ(Record(handle).m_iVoice, -1);
    MoveListener({0.0f, 0.0f, 0.0f});
    SS::Update();
    EXPECT_GE(Record(handle).m_iVoice, 0);
    EXPECT_TRUE(SS::SoundIsPlaying(handle));
}

TEST_F(Voices, ThePositionedVolumeReachesTheVoiceOnTheNextUpdate) {
    const int32_t handle = SS::Create3dSound(kSound, &kAhead, 21.0f, 1.0f);
    ASSERT_TRUE(SS::PlaySound(handle, true));
    // Mixed with the distance, 2.0 x 0.5 x 0.75 = 0.75; the 4.0 set later would give 1.5 and is
    // held at 1.0.
    SS::SetSoundVolume(handle, 2.0f);
    EXPECT_FLOAT_EQ(VoiceOf(handle).m_fVolume, 0.375f) << "only stored";
    SS::Update();
    EXPECT_FLOAT_EQ(VoiceOf(handle).m_fVolume, 0.75f);
    SS::SetSoundVolume(handle, 4.0f);
    SS::Update();
    EXPECT_FLOAT_EQ(VoiceOf(handle).m_fVolume, 1.0f) << "the console never gets more than 1.0";
}

TEST_F(Voices, AFlatSoundsVolumeReachesItsVoiceAtOnce) {
    const int32_t handle = SS::CreateSound(kSound);
    ASSERT_TRUE(SS::PlaySound(handle, true));
    // No Update follows: with no position to mix, the volume goes straight to the voice, 0.4 x
    // 0.75 = 0.3.
    SS::SetSoundVolume(handle, 0.4f);
    EXPECT_FLOAT_EQ(VoiceOf(handle).m_fVolume, 0.3f);
    EXPECT_FLOAT_EQ(VoiceOf(handle).m_fPan, 0.5f);
    EXPECT_FLOAT_EQ(VoiceOf(handle).m_fFade, 1.0f);
}

// How a held voice falls silent: a loop moving out of range, a one-shot finishing while still audible,
// or a loop handed over to free itself.
struct SilenceCase {
    const char* name;
    bool loop;
    bool handOver;
    bool listenerLeaves;  // else the voice stops playing
    // Only a record whose handle was handed over goes by itself; one the caller still holds stays
    // in use without a voice.
    bool recordFreedAfterwards;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name; without it a
// failure would show the struct's raw bytes.
void PrintTo(const SilenceCase& c, std::ostream* os) { *os << c.name; }

class VoiceGiveUp : public Voices, public testing::WithParamInterface<SilenceCase> {};

// Ten silent updates leave the voice held, the eleventh gives it up and the twelfth frees the
// record if nobody holds its handle. The count is the same whether the distance or a finished
// voice causes the silence.
TEST_P(VoiceGiveUp, TheVoiceGoesInTheEleventhSilentUpdate) {
    const SilenceCase& c = GetParam();
    int32_t handle = SS::Create3dSound(kSound, &kAhead, 21.0f, 1.0f);
    ASSERT_TRUE(SS::PlaySound(handle, c.loop));
    // FinishedWithSoundHandle sets the caller's variable to -1, so a copy is needed to go on
    // watching the record.
    const int32_t kept = handle;
    if (c.handOver) {
        SS::FinishedWithSoundHandle(handle);
        EXPECT_EQ(handle, -1);
    }
    if (c.listenerLeaves) {
        SS::Update();
        const float lastVolume = VoiceOf(kept).m_fVolume;
        MoveListener(kFarAway);
        for (int update = 1; update <= 10; ++update) {
            SS::Update();
            ASSERT_GE(Record(kept).m_iVoice, 0) << "update " << update;
            // The distance volume is 0 by now, yet the voice still shows 0.5 x 0.75 = 0.375;
            // waiting for this value to drop would not reveal the silence.
            EXPECT_FLOAT_EQ(VoiceOf(kept).m_fVolume, lastVolume) << "keeps its last volume, update " << update;
        }
    } else {
        // The listener stays in range, so here the silent updates can only be counted from the
        // voice having stopped.
        RunOutOneShots();
        for (int update = 1; update <= 10; ++update) {
            SS::Update();
            ASSERT_GE(Record(kept).m_iVoice, 0) << "update " << update;
        }
    }
    SS::Update();
    EXPECT_EQ(Record(kept).m_iVoice, -1) << "the 11th update gives the voice up";
    EXPECT_TRUE(SS::SoundHandleIsInUse(kept)) << "the record stays for now";
    SS::Update();
    EXPECT_EQ(SS::SoundHandleIsInUse(kept), !c.recordFreedAfterwards);
}

// The names become part of the test names, so each must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, VoiceGiveUp,
                         testing::Values(SilenceCase{"LoopOutOfRange", true, false, true, false},
                                         SilenceCase{"FinishedOneShotStillAudible", false, false, false, false},
                                         SilenceCase{"HandedOverLoopOutOfRange", true, true, true, true}),
                         [](const testing::TestParamInfo<SilenceCase>& info) { return std::string(info.param.name); });

TEST_F(Voices, ALoopThatGaveUpItsVoiceStartsAgainFromTheBeginning) {
    const int32_t handle = SS::Create3dSound(kSound, &kAhead, 21.0f, 1.0f);
    ASSERT_TRUE(SS::PlaySound(handle, true));
    MoveListener(kFarAway);
    // Eleven updates are just enough to lose the voice; with ten it would still be held and
    // nothing would be created again below.
    for (int update = 0; update < 11; ++update) {
        SS::Update();
    }
    ASSERT_EQ(Record(handle).m_iVoice, -1);
    Recorder::Clear();
    MoveListener({0.0f, 0.0f, 0.0f});
    SS::Update();
    ASSERT_GE(Record(handle).m_iVoice, 0);
    EXPECT_EQ(Recorder::CountOf(Call::CREATE_SOUND), 1u);
    EXPECT_EQ(Recorder::CountOf(Call::PLAY_SOUND), 1u);
    // The count has to start over with the new voice. Left at its old value, it would cost the
    // loop that voice after fewer than ten silent updates.
    EXPECT_EQ(SilentCountOf(handle), 0u);
}

TEST_F(Voices, OneShotsFreeThemselvesWhenFinished) {
    SS::PlayOneShotSound(kSound, &kAhead, -1.0f, -1.0f, 1.0f, 1.0f);
    SS::Play2DSound(kSound, 1.0f);
    ASSERT_EQ(SS::GetNumActiveSounds(), 2);
    SS::Update();
    EXPECT_EQ(SS::GetNumActiveSounds(), 2) << "still playing";
    RunOutOneShots();
    // One update is enough here: finished one-shots started by these two calls skip the ten silent
    // updates that a record with a caller goes through.
    SS::Update();
    EXPECT_EQ(SS::GetNumActiveSounds(), 0);
    EXPECT_EQ(Recorder::CountOf(Call::DESTROY_SOUND), 2u);

    MoveListener(kFarAway);
    SS::Update();
    // Unlike a loop, a one-shot out of range does not wait to become audible: its record is made,
    // gets no voice and goes in the next update.
    SS::PlayOneShotSound(kSound, &kAhead, -1.0f, -1.0f, 1.0f, 1.0f);
    EXPECT_EQ(SS::GetNumActiveSounds(), 1) << "an inaudible one-shot is not started";
    SS::Update();
    EXPECT_EQ(SS::GetNumActiveSounds(), 0) << "and is freed by the next update";
}

TEST_F(Voices, StopAllLeavesTheRecordsCallersHold) {
    const int32_t held = SS::PlayLoopingSound(kSound, &kAhead, -1.0f, -1.0f);
    SS::Play2DSound(kSound, 1.0f);
    // This one is never started, so handing over the handle is by itself enough for StopAll to
    // free the record. Of the three records only the held loop is left, and it plays on.
    int32_t handedOver = SS::CreateSound(kSound);
    SS::FinishedWithSoundHandle(handedOver);
    SS::StopAll();
    EXPECT_EQ(SS::GetNumActiveSounds(), 1);
    EXPECT_TRUE(SS::SoundIsPlaying(held));
}

TEST_F(Voices, RunningOutOfVoices) {
    std::vector<int32_t> loops;
    for (int32_t i = 0; i < kNumVoices; ++i) {
        loops.push_back(SS::PlayLoopingSound(kSound, &kAhead, -1.0f, -1.0f));
        ASSERT_GE(loops.back(), 0) << i;
    }
    // PlayLoopingSound cleans up after a refusal, since its caller gets no handle. With
    // Create3dSound and PlaySound, as below, the record stays with the caller.
    EXPECT_EQ(SS::PlayLoopingSound(kSound, &kAhead, -1.0f, -1.0f), -1);
    EXPECT_EQ(SS::GetNumActiveSounds(), kNumVoices) << "the refused loop's record is destroyed";
    const int32_t oneShot = SS::Create3dSound(kSound, &kAhead, -1.0f, -1.0f);
    EXPECT_FALSE(SS::PlaySound(oneShot, false));

    // A loop created and started while no voice is free keeps trying while it is audible.
    const int32_t waiting = SS::Create3dSound(kSound, &kAhead, -1.0f, -1.0f);
    EXPECT_FALSE(SS::PlaySound(waiting, true));
    // Destroying a loop frees its voice and sets the passed handle to -1. The next Update gives
    // the voice to the waiting loop, although the one-shot was refused earlier.
    SS::DestroySound(loops.front());
    EXPECT_EQ(loops.front(), -1);
    SS::Update();
    EXPECT_GE(Record(waiting).m_iVoice, 0);
    EXPECT_EQ(Record(oneShot).m_iVoice, -1) << "a one-shot is not retried";
}

TEST_F(Voices, ARefusedVoiceIsGivenBack) {
    {
        // The inner block limits how long the voices are taken. Had the refused start kept a voice
        // for itself, the loop after the block would come up one short.
        const AllVoicesTaken taken;
        EXPECT_EQ(SS::PlayLoopingSound(kSound, &kAhead, -1.0f, -1.0f), -1);
    }
    for (int32_t i = 0; i < kNumVoices; ++i) {
        ASSERT_GE(SS::PlayLoopingSound(kSound, &kAhead, -1.0f, -1.0f), 0) << "every voice is still free: " << i;
    }
}

TEST_F(Voices, CreationTakesTheIdsDefaultsAndProperties) {
    // The id's properties are changed before the sound is created, because creation copies them
    // into the record. A radius of -1 asks for the id's value: the 30 set here and the untouched
    // inner 1.
    Tavik_Sound_Properties* properties = SS::GetSoundPropertiesByID(kSound);
    properties->m_fVolume = 0.5f;
    properties->m_fPitch = 2.0f;
    properties->m_fOuterRadius = 30.0f;
    const int32_t handle = SS::Create3dSound(kSound, &kAhead, -1.0f, -1.0f);
    EXPECT_EQ(Record(handle).m_fOuterRadius, 30.0f);
    EXPECT_EQ(Record(handle).m_fInnerRadius, 1.0f);
    EXPECT_EQ(Record(handle).m_fVolume, 0.5f);
    EXPECT_EQ(Record(handle).m_uFlags, Sample::RESET_FLAGS | Sample::FLAG_POSITIONED | Sample::FLAG_USE_EQ);
    // Both setters scale the id's values instead of replacing them: pitch 2.0 x 0.75 = 1.5 and
    // volume 0.5 x 0.5 = 0.25.
    SS::SetSoundPitch(handle, 0.75f);
    SS::SetSoundVolume(handle, 0.5f);
    EXPECT_EQ(Record(handle).m_fPitch, 1.5f);
    EXPECT_EQ(Record(handle).m_fVolume, 0.25f);
    // The inner radius comes first here, the reverse of Create3dSound. With -1 for the outer one,
    // it is still 30 afterwards.
    SS::SetSoundRadius(handle, 3.0f, -1.0f);
    EXPECT_EQ(Record(handle).m_fInnerRadius, 3.0f);
    EXPECT_EQ(Record(handle).m_fOuterRadius, 30.0f);

    EXPECT_EQ(SS::CreateSound(0x999), -1) << "not loaded";
    // A null position makes a flat sound, and the radii passed with it are dropped.
    const int32_t flat = SS::Create3dSound(kSound, nullptr, 5.0f, 2.0f);
    EXPECT_EQ(Record(flat).m_uFlags & Sample::FLAG_POSITIONED, 0u);
    EXPECT_EQ(Record(flat).m_fOuterRadius, 0.0f);
}

// Nothing is played until the end, so this limit is on records, not voices. Play2DSound has no
// handle to refuse with, so it must simply do nothing when no record is free.
TEST_F(Voices, AllRecordsInUseRefuseCreation) {
    for (int32_t i = 0; i < SS::MAX_ACTIVE_SOUNDS; ++i) {
        ASSERT_GE(SS::CreateSound(kSound), 0) << i;
    }
    EXPECT_EQ(SS::CreateSound(kSound), -1);
    EXPECT_EQ(SS::Create3dSound(kSound, &kAhead, -1.0f, -1.0f), -1);
    SS::Play2DSound(kSound, 1.0f);
    EXPECT_EQ(SS::GetNumActiveSounds(), SS::MAX_ACTIVE_SOUNDS);
}

TEST_F(Voices, TheFramesConsoleCallsComeInOrder) {
    const int32_t handle = SS::Create3dSound(kSound, &kAhead, 21.0f, 1.0f);
    ASSERT_TRUE(SS::PlaySound(handle, true));
    const int32_t voice = Record(handle).m_iVoice;
    SS::SetSoundPitch(handle, 1.5f);
    Recorder::Clear();
    Tavik_Timers::s_fGameTimeScale = 0.5f;
    SS::Update();
    // Volume and pitch reach the voice before the console's own update, so that update already
    // works with this frame's values. The pitch is 1.5 x 0.5 = 0.75.
    const struct {
        Call::Kind kind;
        int32_t a;
        float f0;
    } expected[] = {
        {Call::SET_VOLUME_PAN_AND_FADE, voice, 0.375f},
        {Call::SET_PITCH, voice, 0.75f},  // the new time scale times the pitch
        {Call::UPDATE, 0, 0.0f},
    };
    // Asserted, not expected, so that the loop below cannot read records that do not exist.
    ASSERT_EQ(Recorder::GetCount(), std::size(expected));
    for (uint32_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(Recorder::Get(i).m_eKind, expected[i].kind) << i;
        EXPECT_EQ(Recorder::Get(i).m_iA, expected[i].a) << i;
        EXPECT_FLOAT_EQ(Recorder::Get(i).m_fF0, expected[i].f0) << i;
    }
    Recorder::Clear();
    SS::Update();
    EXPECT_EQ(Recorder::CountOf(Call::SET_PITCH), 0u) << "the scale did not change";
}

TEST_F(Voices, PitchFollowsTheTimeScaleOnlyForSoundsThatAskForIt) {
    const int32_t follows = SS::PlayLoopingSound(kSound, &kAhead, -1.0f, -1.0f);
    const int32_t fixed = SS::PlayLoopingSound(kSound, &kAhead, -1.0f, -1.0f);
    const int32_t paused = SS::PlayLoopingSound(kSound, &kAhead, -1.0f, -1.0f);
    // Passing false detaches the sound from the time scale and sets 1.25 as its pitch, which the
    // system pause then leaves alone.
    SS::SetSoundPitchUsesTimeScale(fixed, false, 1.25f);
    SS::PauseSound(paused);
    Tavik_Timers::s_bSystemPause = true;
    SS::Update();
    EXPECT_EQ(VoiceOf(follows).m_fPitch, 0.0f) << "the system pause stops time";
    EXPECT_EQ(VoiceOf(fixed).m_fPitch, 1.25f);
    EXPECT_EQ(VoiceOf(paused).m_fPitch, 1.0f) << "a paused sound is left alone";
    Tavik_Timers::s_bSystemPause = false;
    SS::Update();
    EXPECT_EQ(VoiceOf(follows).m_fPitch, 1.0f);
}

TEST_F(Voices, AMappedIdPlaysItsTargetsSampleWithItsOwnProperties) {
    SS::LoadSoundIDMapping(0x20, kSound, 0);
    // Set before the loop starts, since creation reads them. The mapping has properties of its
    // own, so the target's volume and radius do not change.
    SS::GetSoundPropertiesByID(0x20)->m_fVolume = 0.5f;
    SS::GetSoundPropertiesByID(0x20)->m_fOuterRadius = 41.0f;
    const int32_t handle = SS::PlayLoopingSound(0x20, &kAhead, -1.0f, -1.0f);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(VoiceOf(handle).m_iSample, SS::GetLoadedIndex(kSound));
    // Radii 1 and 41, 11 away: 0.75, times the mapping's 0.5, times 0.75 at the console.
    EXPECT_FLOAT_EQ(VoiceOf(handle).m_fVolume, 0.75f * 0.5f * 0.75f);
}

}  // namespace
}  // namespace Tavik_Sound_System_Voices_test_scope
}  // namespace sound_test
