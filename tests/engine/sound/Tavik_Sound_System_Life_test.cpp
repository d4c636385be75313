// The sound system's life between levels and around pauses: the core bank surviving resets, handles
// kept past their records, setters on free records, pause nesting, mapped sounds and unloaded samples,
// console refusals, EQ slots and group volumes.
#include <functional>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_ProjectHooks.h"
#include "engine/sound/Tavik_Phonon_System.h"
#include "tests/engine/sound/SoundSystemFixture.h"

namespace sound_test {
namespace Tavik_Sound_System_Life_test_scope {
namespace {

// Two units straight ahead of the listener that SetUp puts at the origin, so a sound played from
// here is audible and has a voice for the pause tests to look at.
const Tavik_Vector_3 kNear(0.0f, 0.0f, 2.0f);
constexpr Tavik_Sound_ID kCore = 0xC0;
constexpr Tavik_Sound_ID kCoreMapping = 0xC1;
// The core bank occupies this id on purpose. A later load under ASSIGN_ID then has to pass over
// it, and the reset test expects 0x10004000 instead.
constexpr Tavik_Sound_ID kFirstAssignedID = 0x10008000u;

// Stands in for a game's core bank through pfnLoadCoreProjectSounds. It registers three ids, two
// with samples and one a mapping onto the first, and that is the count the reset test expects to
// be left.
int32_t LoadTestCoreBank() {
    LoadSample(kCore, "core.wav");
    SS::LoadSoundIDMapping(kCoreMapping, kCore, 0);
    LoadSample(kFirstAssignedID, "taken.wav");
    return 1;
}

class Life : public SoundSystemTest {
protected:
    // Listener and camera get the same place and facing because SS::Update copies the cameras over
    // the listeners. A test hears the same thing whether or not it runs an update.
    void SetUp() override {
        SoundSystemTest::SetUp();
        PlaceListeners({{{0.0f, 0.0f, 0.0f}, FacingZ()}});
        PlaceCameras({{{0.0f, 0.0f, 0.0f}, FacingZ()}});
    }

    // Index in the log of the first call of that kind with that first argument; -1 when there is none.
    static int32_t FindCall(Call::Kind kind, int32_t a) {
        // Scans from the oldest entry, so two results can be compared to tell which call came
        // first. Clear the recorder before the step under test, or an earlier call with the same
        // argument is found instead.
        for (uint32_t i = 0; i < Recorder::GetCount(); ++i) {
            if (Recorder::Get(i).m_eKind == kind && Recorder::Get(i).m_iA == a) {
                return static_cast<int32_t>(i);
            }
        }
        return -1;
    }
};

TEST_F(Life, ResetKeepsTheCoreBankAndDropsTheLevelsSounds) {
    SS::Shutdown();
    // The hook has to be in place before Initialise, which is the call that loads the core bank.
    // The Shutdown above is needed because the fixture's system is already running.
    Tavik_ProjectHooksOverride<SS::ProjectHooks> hooks(SS::s_xProjectHooks);
    hooks->pfnLoadCoreProjectSounds = &LoadTestCoreBank;
    SS::Initialise();
    // Kept to tell the two samples under kCore apart: once the level loads its own, the id leads
    // to another index, and after the reset it must lead back to this one.
    const int32_t coreIndex = SS::GetLoadedIndex(kCore);
    ASSERT_GE(coreIndex, 0);
    EXPECT_EQ(Tavik_Wii_Sound::GetLoadStatus(coreIndex), Tavik_Wii_Sound::STATUS_PERMANENT_DSP)
        << "loaded before the reset point";

    // The level brings its own sound under the core's id (found first), and an assigned id skips the
    // one the core bank holds.
    ASSERT_TRUE(LoadSample(kCore, "level_core.wav"));
    ASSERT_TRUE(LoadSample(SS::ASSIGN_ID, "assigned.wav"));
    EXPECT_NE(SS::GetLoadedIndex(kCore), coreIndex);
    EXPECT_EQ(SS::GetSoundIDFromHash(Tavik_GetHashID("assigned.wav")), 0x10004000u);
    // Played through the core mapping, so that the record belongs to a sound that outlives the
    // reset. The check below then shows that surviving samples do not keep their records alive.
    const int32_t coreSound = SS::PlayLoopingSound(kCoreMapping, &kNear, -1.0f, -1.0f);
    ASSERT_GE(coreSound, 0);

    // Drops the loads and the play from the log, so the search for an unload of coreIndex sees
    // only what Reset sends.
    Recorder::Clear();
    SS::Reset();
    EXPECT_EQ(SS::GetLoadedIndex(kCore), coreIndex);
    EXPECT_TRUE(SS::SoundIsLoaded(kCoreMapping));
    EXPECT_TRUE(SS::SoundIsLoaded(kFirstAssignedID));
    EXPECT_EQ(SS::GetSoundIDFromHash(Tavik_GetHashID("core.wav")), kCore);
    EXPECT_EQ(SS::GetSoundIDFromHash(Tavik_GetHashID("assigned.wav")), 0u);
    // The core sample, its mapping and the sample under the first assigned id; the level's two
    // samples are gone.
    EXPECT_EQ(SS::GetNumLoadedSounds(), 3);
    EXPECT_EQ(FindCall(Call::UNLOAD_SOUND, coreIndex), -1) << "the core sample is not offered for unloading";
    EXPECT_FALSE(SS::SoundHandleIsInUse(coreSound)) << "every record goes at a reset, core sounds' too";
    EXPECT_GE(SS::PlayLoopingSound(kCore, &kNear, -1.0f, -1.0f), 0) << "and core sounds play on";
}

// After the reset the handle is still a number within the record array, but the record behind it
// is free. Each call through it must neither revive the record nor change it.
TEST_F(Life, HandlesKeptAcrossAResetReachFreeRecordsHarmlessly) {
    int32_t handle = SS::PlayLoopingSound(kSound, &kNear, -1.0f, -1.0f);
    ASSERT_GE(handle, 0);
    SS::Reset();
    Recorder::Clear();
    EXPECT_FALSE(SS::PlaySound(handle, true));
    EXPECT_FALSE(SS::SoundIsPlaying(handle));
    EXPECT_EQ(SS::GetSoundID(handle), 0u);
    SS::SetSoundVolume(handle, 3.0f);
    SS::PauseSound(handle);
    SS::UpdateSound(handle);
    EXPECT_EQ(SS::GetActiveSound(handle), nullptr);
    // Looks at the record itself, past the handle checks. Had the volume of 3.0 been written to
    // the free record, it would show here in place of the resting 1.0.
    EXPECT_EQ(Record(handle).m_uFlags, Sample::RESET_FLAGS);
    EXPECT_EQ(Record(handle).m_fVolume, 1.0f);
    // DestroySound sets the variable it is given to -1, so a second variable is needed to bring
    // the stale number to FinishedWithSoundHandle as well.
    int32_t copy = handle;
    SS::DestroySound(handle);
    SS::FinishedWithSoundHandle(copy);
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(copy, -1);
    EXPECT_EQ(Recorder::GetCount(), 0u) << "nothing reaches the console";
    EXPECT_EQ(SS::GetNumActiveSounds(), 0);
}

TEST_F(Life, SettersLeaveFreeRecordsAlone) {
    // The values passed differ from what a free record holds, such as volume 2.0 against 1.0 or
    // inner radius 2.0 against 0.0, so a write that slips through shows in the checks below. A new
    // setter needs such a value too.
    const struct {
        const char* name;
        std::function<void(int32_t)> set;
    } setters[] = {
        {"volume", [](int32_t h) { SS::SetSoundVolume(h, 2.0f); }},
        {"pitch", [](int32_t h) { SS::SetSoundPitch(h, 2.0f); }},
        {"pitch time scale", [](int32_t h) { SS::SetSoundPitchUsesTimeScale(h, false, 2.0f); }},
        {"position", [](int32_t h) { SS::SetSoundPosition(h, kNear, true); }},
        {"radius", [](int32_t h) { SS::SetSoundRadius(h, 2.0f, 3.0f); }},
        {"cuboid", [](int32_t h) { SS::SetSoundCuboidParameters(h, {1.0f, 1.0f, 1.0f}, {2.0f, 2.0f, 2.0f}); }},
        {"cuboid fall-off", [](int32_t h) { SS::SetSoundUseCuboidFalloff(h, true); }},
        {"spatial", [](int32_t h) { SS::SetSoundSpatial(h, false); }},
        {"hard pan", [](int32_t h) { SS::SetSoundHardPan(h, 1); }},
        {"box", [](int32_t h) { SS::SetSoundBoundingBox(h, Tavik_Bounding_Box(0, 1, 0, 1, 0, 1)); }},
        {"use box", [](int32_t h) { SS::SetSoundUseBoundingBox(h, true); }},
        {"invert box", [](int32_t h) { SS::SetSoundInvertBoundingBox(h, true); }},
        {"orient", [](int32_t h) { SS::SetSoundOrient(h, Tavik_Quat(1, 0, 0, 0)); }},
        {"use orient", [](int32_t h) { SS::SetSoundUseOrient(h, true); }},
        {"use EQ", [](int32_t h) { SS::SetSoundUseEQ(h, true); }},
        {"pause", [](int32_t h) { SS::PauseSound(h); }},
        {"play", [](int32_t h) { SS::PlaySound(h, true); }},
    };
    // One handle below the range, one in range whose record is free, the first one past the end,
    // and one far beyond it.
    const int32_t handles[] = {-1, 5, SS::MAX_ACTIVE_SOUNDS, 100000};
    Recorder::Clear();
    for (const auto& setter : setters) {
        for (const int32_t handle : handles) {
            setter.set(handle);
        }
        // Checked after each setter rather than once at the end, so that a failure names the
        // setter that wrote to the record.
        const Sample& record = Record(5);
        EXPECT_EQ(record.m_uFlags, Sample::RESET_FLAGS) << setter.name;
        EXPECT_EQ(record.m_fVolume, 1.0f) << setter.name;
        EXPECT_EQ(record.m_fPitch, 1.0f) << setter.name;
        EXPECT_EQ(record.m_fInnerRadius, 0.0f) << setter.name;
        EXPECT_EQ(record.m_xPosition, Tavik_Vector_3()) << setter.name;
        EXPECT_EQ(record.m_xCuboid.m_xOuter, Tavik_Vector_3()) << setter.name;
        EXPECT_EQ(record.m_xBoundingBox, Tavik_Bounding_Box()) << setter.name;
        EXPECT_EQ(record.m_xOrientation, Tavik_Quat()) << setter.name;
    }
    EXPECT_EQ(SS::GetNumActiveSounds(), 0);
    EXPECT_EQ(Recorder::GetCount(), 0u);
}

// PauseAll and UnpauseAll work as a counter: two pauses take it to 2, the first unpause to 1 with
// the voices still held, and the second to 0, where they resume.
TEST_F(Life, GameplayPausesNestAndAnUnmatchedUnpauseIsIgnored) {
    const int32_t first = SS::PlayLoopingSound(kSound, &kNear, -1.0f, -1.0f);
    const int32_t second = SS::PlayLoopingSound(kSound, &kNear, -1.0f, -1.0f);
    SS::PauseSound(second);
    SS::PauseAll();
    SS::PauseAll();
    EXPECT_TRUE(VoiceOf(first).m_bPaused);
    SS::UnpauseAll();
    EXPECT_TRUE(VoiceOf(first).m_bPaused) << "one pause still stands";
    SS::UnpauseAll();
    EXPECT_FALSE(VoiceOf(first).m_bPaused);
    EXPECT_FALSE(VoiceOf(second).m_bPaused) << "a sound paused on its own is resumed too";

    // The counter already stands at 0. Stepping an unsigned count below that would give its
    // largest value, and the next PauseAll would no longer be seen as the first.
    SS::UnpauseAll();
    EXPECT_EQ(SS::s_uNumActivePauses, 0u) << "the counter does not wrap";
    SS::PauseAll();
    EXPECT_TRUE(VoiceOf(first).m_bPaused) << "so the next pause still acts";
    SS::UnpauseAll();
    EXPECT_FALSE(VoiceOf(first).m_bPaused);
}

// A system pause has a counter of its own. Only the first one pauses the streams, turns the
// emitters off and adds a single gameplay pause, and only the unpause that brings the counter back
// to 0 undoes this.
TEST_F(Life, SystemPausesTakeTheStreamsAndEmittersAlong) {
    const int32_t sound = SS::PlayLoopingSound(kSound, &kNear, -1.0f, -1.0f);
    // The stream's file only has to be on the disc for the channel to open (its decoding is not wanted).
    SampleDisc().WriteFile("music.bik", std::vector<uint8_t>(64, 0));
    const int32_t stream = SS::CreateStreamingSound("music.bik", SS::SOUNDGROUP_MUSIC);
    ASSERT_GE(stream, 0);
    SS::PlayStreamingSound(stream, true, false);
    // Leaves out the calls that opened and started the stream, so the counts below belong to the
    // pauses alone.
    Recorder::Clear();
    SS::PauseAllSystems(false);
    SS::PauseAllSystems(false);
    EXPECT_TRUE(VoiceOf(sound).m_bPaused);
    EXPECT_EQ(Recorder::CountOf(Call::PAUSE_STREAM), 1u) << "the stream is paused once";
    EXPECT_TRUE(Tavik_Phonon_System::s_bDisablePhonons);
    // Two system pauses stand, yet they add only one to the gameplay count.
    EXPECT_EQ(SS::s_uNumActivePauses, 1u);
    SS::UnpauseAllSystems();
    EXPECT_EQ(Recorder::CountOf(Call::RESUME_STREAM), 0u) << "one system pause still stands";
    SS::UnpauseAllSystems();
    EXPECT_FALSE(VoiceOf(sound).m_bPaused);
    EXPECT_EQ(Recorder::CountOf(Call::RESUME_STREAM), 1u);
    EXPECT_FALSE(Tavik_Phonon_System::s_bDisablePhonons);
    EXPECT_EQ(SS::s_uNumActivePauses, 0u);

    SS::UnpauseAllSystems();
    EXPECT_EQ(SS::s_uNumSystemPauses, 0u) << "an unmatched unpause is ignored";
    // Without this the earlier pause and resume of the stream would still be in the log while the
    // release form is counted.
    Recorder::Clear();
    SS::PauseAllSystems(true);
    EXPECT_TRUE(VoiceOf(sound).m_bPaused);
    EXPECT_EQ(Recorder::CountOf(Call::STOP_STREAM), 1u) << "the release form stops the streams";
    EXPECT_EQ(Recorder::CountOf(Call::RELEASE_STREAM), 0u) << "but keeps them open";
    EXPECT_EQ(SS::GetNumStreamingSoundsInUse(), 1);
    EXPECT_EQ(Recorder::CountOf(Call::ENSURE_STREAMS_STOPPED), 1u);
    // Balances the release pause, so the test does not end with the systems paused.
    SS::UnpauseAllSystems();
}

// With the system shut down, a system pause moves only its own counter. The gameplay count, the
// emitters and the console stay untouched, and the matching unpause brings the counter back to 0.
TEST_F(Life, APauseBeforeInitialiseOnlyCounts) {
    SS::Shutdown();
    // Shutdown itself sends calls to the console, so the log is emptied after it and not before.
    Recorder::Clear();
    SS::PauseAllSystems(false);
    EXPECT_EQ(SS::s_uNumSystemPauses, 1u);
    EXPECT_EQ(SS::s_uNumActivePauses, 0u);
    EXPECT_FALSE(Tavik_Phonon_System::s_bDisablePhonons);
    SS::UnpauseAllSystems();
    EXPECT_EQ(SS::s_uNumSystemPauses, 0u);
    EXPECT_EQ(SS::s_uNumActivePauses, 0u);
    EXPECT_EQ(Recorder::GetCount(), 0u);
}

TEST_F(Life, ResetClearsBothPauseCounters) {
    SS::PauseAll();
    SS::PauseAllSystems(false);
    SS::Reset();
    EXPECT_EQ(SS::s_uNumActivePauses, 0u);
    EXPECT_EQ(SS::s_uNumSystemPauses, 0u);
    // PauseAllSystems set this static flag. The test puts it back itself, so that the next one
    // starts with the emitters on whatever Reset does about them.
    Tavik_Phonon_System::s_bDisablePhonons = false;
}

TEST_F(Life, AMappedSoundStopsBeforeItsSampleIsUnloaded) {
    // kSound is the tree's root; the sample lies to its left and the mapping to its right, so the sample
    // is unloaded first and the mapping's records, which play that sample, would otherwise play on.
    constexpr Tavik_Sound_ID sampleID = 0x08;
    // The two ids must stay on either side of kSound. With both on the same side the samples would
    // go in another order, and the test would no longer reach the case it is for.
    constexpr Tavik_Sound_ID mappedID = 0x20;
    ASSERT_TRUE(LoadSample(sampleID, "sample.wav"));
    SS::LoadSoundIDMapping(mappedID, sampleID, 0);
    const int32_t sampleIndex = SS::GetLoadedIndex(sampleID);
    const int32_t handle = SS::PlayLoopingSound(mappedID, &kNear, -1.0f, -1.0f);
    ASSERT_GE(handle, 0);
    // Read now because Shutdown frees the record; afterwards the voice number is the only way to
    // find this sound's DESTROY_SOUND in the log.
    const int32_t voice = Record(handle).m_iVoice;
    ASSERT_EQ(ViewVoice(voice).m_iSample, sampleIndex);
    Recorder::Clear();
    SS::Shutdown();  // records held by callers are still alive when the samples go
    const int32_t destroyed = FindCall(Call::DESTROY_SOUND, voice);
    const int32_t unloaded = FindCall(Call::UNLOAD_SOUND, sampleIndex);
    // FindCall gives -1 for a missing call, and a missing destroy would pass the less-than check
    // below, so both calls are required first.
    ASSERT_GE(destroyed, 0);
    ASSERT_GE(unloaded, 0);
    EXPECT_LT(destroyed, unloaded);
    EXPECT_EQ(Recorder::CountOf(Call::UNLOAD_SOUND), 2u) << "a mapping has no sample of its own to unload";
}

TEST_F(Life, ASampleTheConsoleRefusesIsNotRegistered) {
    // A refusal has to undo the whole registration: the id, the name's hash and the loaded index.
    // The count before the attempt is what the last of these is measured against.
    const int32_t loaded = SS::GetNumLoadedSounds();
    EXPECT_FALSE(LoadSample(0x33, "refused.wav", UnknownEntry()));
    EXPECT_FALSE(SS::SoundIsLoaded(0x33));
    EXPECT_EQ(SS::GetSoundIDFromHash(Tavik_GetHashID("refused.wav")), 0u);
    EXPECT_EQ(SS::GetNumLoadedSounds(), loaded) << "its loaded index is free again";
    EXPECT_TRUE(LoadSample(0x33, "refused.wav")) << "and the id can be loaded later";
}

TEST_F(Life, AGameHookRefusingASoundSkipsIt) {
    Tavik_ProjectHooksOverride<SS::ProjectHooks> hooks(SS::s_xProjectHooks);
    // Refuses one id and lets the others through, so a single LOAD_SOUND in the log shows that the
    // hook is asked before the console is.
    hooks->pfnProject_ShouldLoadSound = [](Tavik_Sound_ID id) { return id != 0x44; };
    Recorder::Clear();
    EXPECT_FALSE(LoadSample(0x44, "no.wav"));
    EXPECT_TRUE(LoadSample(0x45, "yes.wav"));
    EXPECT_EQ(Recorder::CountOf(Call::LOAD_SOUND), 1u) << "the refused sample never reaches the console";
}

// Both ids have to be loaded, and 0x999 is not, so it fails as the sound replaced and as the
// replacement. Replacing a sound with itself is accepted.
TEST_F(Life, ReplaceableSounds) {
    EXPECT_TRUE(SS::LoadReplaceableSound(kSound));
    EXPECT_FALSE(SS::LoadReplaceableSound(0x999));
    EXPECT_TRUE(SS::ReplaceSound(kSound, kSound));
    EXPECT_FALSE(SS::ReplaceSound(kSound, 0x999));
    EXPECT_FALSE(SS::ReplaceSound(0x999, kSound));
}

// There are two EQ slots, and a third request gives -1. Releasing a slot clears its type and
// level, sets the caller's handle to -1 and makes the slot the next one given out.
TEST_F(Life, EQSlotsAndGroupVolumes) {
    int32_t first = SS::GetEQHandle();
    const int32_t second = SS::GetEQHandle();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(SS::GetEQHandle(), -1);
    SS::SetEQType(first, 3, 0.5f);
    EXPECT_EQ(SS::s_aeEQType[0], 3);
    SS::ReleaseEQHandle(first);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(SS::s_aeEQType[0], 0);
    EXPECT_EQ(SS::s_afEQLevel[0], 0.0f);
    // The release must reach the console too: the last call sent is a SET_EQ_TYPE with type 0.
    const Call& last = Recorder::Get(Recorder::GetCount() - 1);
    EXPECT_EQ(last.m_eKind, Call::SET_EQ_TYPE);
    EXPECT_EQ(last.m_iB, 0);
    EXPECT_EQ(SS::GetEQHandle(), 0);

    EXPECT_EQ(SS::GetSoundGroupVolume(SS::SOUNDGROUP_MUSIC), 1.0f);
    SS::SetSoundGroupVolume(SS::SOUNDGROUP_MUSIC, 0.25f);
    EXPECT_EQ(SS::GetSoundGroupVolume(SS::SOUNDGROUP_MUSIC), 0.25f);
    EXPECT_EQ(SS::GetSoundGroupVolume(SS::SOUNDGROUP_SFX), 1.0f);
    // An index outside the groups is ignored by the setter and read back as 0.0, not as the 0.5
    // just passed.
    SS::SetSoundGroupVolume(static_cast<SS::SoundGroup>(7), 0.5f);
    EXPECT_EQ(SS::GetSoundGroupVolume(static_cast<SS::SoundGroup>(7)), 0.0f) << "no such group";
}

}  // namespace
}  // namespace Tavik_Sound_System_Life_test_scope
}  // namespace sound_test
