// Positional emitters over whole sound-system frames: when an emitter holds a sound of the core, how it
// loops, repeats or waits for a trigger, its random volume, pitch and delays, and the GUID look-up the
// sound controllers use.
#include "engine/sound/Tavik_Phonon_System.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/os.h"
#include "engine/core/Tavik_ProjectHooks.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/platform/Tavik_Platform_Sound.h"
#include "tests/engine/sound/SoundSystemFixture.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/sound/Tavik_Sound_System.h"

namespace {
namespace Tavik_Phonon_System_test_scope {

using SS = Tavik_Sound_System;
using Recorder = Tavik_Platform_SoundRecorder;
using Call = Tavik_Platform_SoundCall;

// The id that SetUp loads the sample under and Make gives to each emitter.
constexpr Tavik_Sound_ID kSound = 0x5150;
// A binary fraction, so that delays count down to exactly zero.
constexpr float kStep = 0.125f;
// Far enough that the core gives up a finished shot's voice before the next shot is due.
constexpr int kShortestGapFrames = 16;

// The report lines of the current test.
std::string g_sReports;
// Appends, so two reports in one frame show up as two lines and not just as the last one.
void CaptureReport(const char* text) { g_sReports += text; }

// Left as it is, this describes a single shot without delay at full volume and normal pitch. The
// volume and pitch ranges are empty by default, so such an emitter takes no random numbers for
// them.
struct EmitterSetup {
    uint32_t guid = 7;
    bool looped = false;
    float minDelay = 0.0f;
    float maxDelay = 0.0f;
    bool randomStartDelay = false;
    float minVolume = 1.0f;
    float maxVolume = 1.0f;
    float minPitch = 1.0f;
    float maxPitch = 1.0f;
    bool cuboid = false;
    Tavik_Vector_3 cuboidOuter{10.0f, 10.0f, 10.0f};
    bool active = true;
};

// Runs whole sound-system frames with one emitter or a few and a listener moved by the test. What
// happened is read from three sides: the emitter's own fields, the core's record of the sound it
// holds, and the platform calls of the last frame.
class PhononFrames : public testing::Test {
protected:
    void SetUp() override {
        m_xHooks->pfnLoadCoreProjectSounds = [] { return 0; };
        m_xHooks->pfnProject_Update = [] {};
        // The volume and pan are left as the core worked them out; the result merely says whether
        // there is anything to hear.
        m_xHooks->pfnProject_Adjust3dVolumePanAndFade = [](int32_t, float& volume, float&, float&) {
            return volume != 0.0f;
        };
        m_xHooks->pfnProject_Adjust2dVolume = [](int32_t, float& volume) { return volume != 0.0f; };
        g_sReports.clear();
        console::os::SetReportSink(CaptureReport);
        // File access comes up before the sound system, and the sample is loaded once both are
        // there. TearDown shuts them down the other way round.
        Tavik_FileAccess::Initialise();
        Recorder::Clear();
        Recorder::Enable(true);
        SS::Initialise();
        ASSERT_TRUE(sound_test::LoadSample(kSound, "emitter.wav"));
        Tavik_Random::Initialise();
        Tavik_Phonon_System::Reset();
        // Reset leaves this counter alone, so it has to be set back by hand for the GUID test to
        // start from a known number.
        Tavik_Phonon_System::s_uNextGuid = Tavik_Phonon_System::FIRST_AUTOMATIC_GUID;
        Tavik_Phonon_System::s_bDisablePhonons = false;
        Tavik_Phonon_System::s_fVolumeScale = 1.0f;
        m_fSavedGameTime = Tavik_Timers::s_fGameTime;
        Tavik_Timers::s_fGameTime = kStep;
        Tavik_Camera::SetNumberOfCameras(1);
        Tavik_Camera::SetCurrentCamera(0);
        Tavik_Camera::SetToDefaults();
        // The listener starts out of every emitter's range, so nothing sounds until a test brings
        // it near.
        ListenAt(Far());
    }
    void TearDown() override {
        // The emitters give their sounds back while the sound system is still up to take them.
        Tavik_Phonon_System::Reset();
        Tavik_Phonon_System::s_bDisablePhonons = false;
        Tavik_Phonon_System::s_fVolumeScale = 1.0f;
        SS::Shutdown();
        Tavik_FileAccess::Shutdown();
        Recorder::Enable(false);
        Recorder::Clear();
        Tavik_Timers::s_fGameTime = m_fSavedGameTime;
        Tavik_Camera::SetCurrentCamera(0);
        Tavik_Camera::SetToDefaults();
        Tavik_Camera::SetPosition(Tavik_Vector_3());
        console::os::SetReportSink(nullptr);
    }

    static Tavik_Vector_3 Near() { return {0.0f, 0.0f, 5.0f}; }
    static Tavik_Vector_3 Far() { return {0.0f, 0.0f, 500.0f}; }
    static void ListenAt(const Tavik_Vector_3& position) {
        Tavik_Camera::SetCurrentCamera(0);
        Tavik_Camera::SetPosition(position);
    }

    // An emitter at the origin (inner radius 1, outer 10) as the level's chunk leaves it.
    static Tavik_Phonon* Make(const EmitterSetup& setup) {
        // Gives null for a GUID that is already taken, so a test that makes several emitters has
        // to give each its own.
        Tavik_Phonon* phonon = Tavik_Phonon_System::s_xHandler.AllocatePhonon(setup.guid);
        if (phonon == nullptr) return nullptr;
        phonon->m_uSoundID = kSound;
        phonon->m_fInnerRadius = 1.0f;
        phonon->m_fOuterRadius = 10.0f;
        phonon->m_bCuboidFalloff = setup.cuboid;
        phonon->m_xCuboidInnerExtent = Tavik_Vector_3(1.0f, 1.0f, 1.0f);
        phonon->m_xCuboidOuterExtent = setup.cuboidOuter;
        phonon->m_bLooped = setup.looped;
        phonon->m_bSpatial = true;
        phonon->m_fMinDelay = setup.minDelay;
        phonon->m_fMaxDelay = setup.maxDelay;
        phonon->m_bRandomStartDelay = setup.randomStartDelay;
        phonon->m_fMinVolume = setup.minVolume;
        phonon->m_fMaxVolume = setup.maxVolume;
        phonon->m_fMinPitch = setup.minPitch;
        phonon->m_fMaxPitch = setup.maxPitch;
        phonon->m_bActiveAtStart = setup.active;
        phonon->m_bActive = setup.active;
        phonon->m_bSetupPending = true;
        // The first wait is the shortest delay and not a random one; a random start delay replaces
        // it when the sound is taken.
        phonon->m_fDelayTimer = setup.minDelay;
        // The radius is worked out from the radii, extents and kind of falloff set above, so this
        // has to come after them.
        phonon->CalculateLargestRadius();
        return phonon;
    }

    // One frame of the sound system; the platform's record holds that frame's calls only.
    static void Frame() {
        Recorder::Clear();
        SS::Update();
    }
    static bool Playing(const Tavik_Phonon& phonon) { return SS::SoundIsPlaying(phonon.m_iSoundHandle); }
    // Makes the held shot end, as the console's voice reports it.
    static void FinishShot(const Tavik_Phonon& phonon) {
        const Tavik_ActiveSoundSample* record = SS::GetActiveSound(phonon.m_iSoundHandle);
        // A failed ASSERT leaves this function but not the test that called it, which goes on with
        // its next line.
        ASSERT_NE(record, nullptr);
        ASSERT_GE(record->m_iVoice, 0);
        sound_test::RunOutOneShots();
        // Confirms that the voice has really ended, since the core learns from it that the shot is
        // over.
        ASSERT_FALSE(SS::PlatformSoundIsPlaying(record->m_iVoice));
    }

    // The generator's next draws, taken from a copy so that the emitters' own draws are not disturbed.
    struct Mirror {
        // Must be made before the frame whose draws it is to foretell. As it copies the
        // generator's present state, the tests depend on no particular seed.
        Tavik_RandomGenerator generator = Tavik_Random::s_xSharedGenerator;
        // An empty range gives its low end without drawing. This has to match the emitter, as one
        // draw more or less would shift all the values after it.
        float InRange(float low, float high) { return low < high ? low + (high - low) * generator.GetUniformFloat() : low; }
    };
    // The frames a delay timer takes to run out at kStep per frame, counted as the emitter counts them.
    static int FramesToRunOut(float timer) {
        int frames = 0;
        // Counts before it compares, so a timer of 0 takes one frame just as 0.125 does, and 2.0
        // takes 16. Subtracting step by step, and not dividing, also repeats the rounding of the
        // emitter's own timer.
        do {
            timer -= kStep;
            ++frames;
        } while (timer > 0.0f);
        return frames;
    }

    Tavik_ProjectHooksOverride<SS::ProjectHooks> m_xHooks{SS::s_xProjectHooks};
    float m_fSavedGameTime = 0.0f;
};

// ---- Hearing range ---------------------------------------------------------------------------------------------

TEST_F(PhononFrames, AnEmitterHoldsASoundOnlyWhileOnAndHeard) {
    struct Case {
        const char* name;
        EmitterSetup setup;
        float listenerDistance;
        int cameras;
        bool disabled;
        bool holds;
    };
    EmitterSetup off;
    off.active = false;
    EmitterSetup cuboid;
    cuboid.cuboid = true;
    // The corner lies sqrt(9 + 16 + 144) = 13 from the centre. The listener at 12.5 is past the
    // box's face at 12 and is still in hearing range; at 13.5 it is not.
    cuboid.cuboidOuter = Tavik_Vector_3(3.0f, 4.0f, 12.0f);
    // The outer radius itself is already out of range: at exactly 10 the emitter holds nothing.
    const Case cases[] = {
        {"inside the outer radius", {}, 5.0f, 1, false, true},
        {"on the outer radius", {}, 10.0f, 1, false, false},
        {"beyond the outer radius", {}, 15.0f, 1, false, false},
        {"switched off", off, 5.0f, 1, false, false},
        {"emitters disabled", {}, 5.0f, 1, true, false},
        {"no listener", {}, 5.0f, 0, false, false},
        {"cuboid heard to its outer corner", cuboid, 12.5f, 1, false, true},
        {"cuboid beyond its outer corner", cuboid, 13.5f, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Frees the last case's emitter together with its sound, so that GUID 7 can be given again
        // and the count of active sounds starts from zero.
        Tavik_Phonon_System::Reset();
        Tavik_Phonon* phonon = Make(c.setup);
        ASSERT_NE(phonon, nullptr);
        Tavik_Camera::SetNumberOfCameras(c.cameras);
        ListenAt({0.0f, 0.0f, c.listenerDistance});
        Tavik_Phonon_System::s_bDisablePhonons = c.disabled;
        Frame();
        EXPECT_EQ(phonon->HoldsSound(), c.holds);
        EXPECT_EQ(SS::GetNumActiveSounds(), c.holds ? 1 : 0);
        Tavik_Phonon_System::s_bDisablePhonons = false;
        Tavik_Camera::SetNumberOfCameras(1);
    }
}

TEST_F(PhononFrames, TheSoundIsGivenBackTheMomentTheEmitterIsNotHeardOrNotOn) {
    EmitterSetup loop;
    loop.looped = true;
    Tavik_Phonon* phonon = Make(loop);
    ASSERT_NE(phonon, nullptr);
    struct Step {
        const char* name;
        void (*change)(Tavik_Phonon&);
        bool holds;
    };
    // Each step starts from what the one before it left, so the order cannot be changed. Taking
    // and giving back alternate, and each of the three ways to lose the sound is followed by the
    // change that undoes it.
    const Step steps[] = {
        {"listener comes near", [](Tavik_Phonon&) { ListenAt(Near()); }, true},
        {"listener walks away", [](Tavik_Phonon&) { ListenAt(Far()); }, false},
        {"listener is back", [](Tavik_Phonon&) { ListenAt(Near()); }, true},
        {"switched off", [](Tavik_Phonon& p) { p.Deactivate(); }, false},
        {"switched on", [](Tavik_Phonon& p) { p.Activate(); }, true},
        {"emitters disabled", [](Tavik_Phonon&) { Tavik_Phonon_System::s_bDisablePhonons = true; }, false},
        {"emitters enabled", [](Tavik_Phonon&) { Tavik_Phonon_System::s_bDisablePhonons = false; }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(*phonon);
        g_sReports.clear();
        Frame();
        // Compared whole, so a change has to be reported once and nothing else may be reported in
        // that frame.
        EXPECT_EQ(g_sReports, step.holds ? "Emitter 7 starts\n" : "Emitter 7 stops\n");
        EXPECT_EQ(phonon->HoldsSound(), step.holds);
        EXPECT_EQ(Playing(*phonon), step.holds) << "a continuous loop plays whenever it holds its sound";
        EXPECT_EQ(SS::GetNumActiveSounds(), step.holds ? 1 : 0) << "a given-back sound's record is freed";
        EXPECT_EQ(Tavik_Phonon_System::s_uNumPlayingPhonons, step.holds ? 1u : 0u);
        if (!step.holds) {
            // One voice is destroyed in the very frame of the change, without fading out first.
            EXPECT_EQ(Recorder::CountOf(Call::DESTROY_SOUND), 1u) << "its voice stops at once";
        }
    }
}

TEST_F(PhononFrames, ASoundTheCoreCannotGiveIsAskedForAgainNextFrame) {
    EmitterSetup setup;
    Tavik_Phonon* phonon = Make(setup);
    ASSERT_NE(phonon, nullptr);
    // Changed before the listener comes near, so the emitter's first request is already for the
    // unknown sound.
    phonon->m_uSoundID = 0x9999;  // not loaded yet
    ListenAt(Near());
    Frame();
    EXPECT_FALSE(phonon->HoldsSound());
    ASSERT_TRUE(sound_test::LoadSample(0x9999, "late.wav"));
    // Neither the listener nor the emitter was touched since the failed request; the emitter has
    // to try again by itself.
    Frame();
    EXPECT_TRUE(phonon->HoldsSound());
    EXPECT_EQ(SS::GetSoundID(phonon->m_iSoundHandle), 0x9999u);
}

// ---- Repeat rules ------------------------------------------------------------------------------------------------

TEST_F(PhononFrames, LoopsRepeatsAndSingleShotsStartOnTheirFrames) {
    struct Case {
        const char* name;
        bool looped;
        float minDelay;
        float maxDelay;
        int shotFrames;    // how long each shot plays (0: never ends)
        int triggerFrame;  // Trigger() before this frame's update (-1: none)
        int frames;
        std::vector<int> shotStarts;
    };
    // In the looped case the 16 waiting frames are 0 to 15, so the first shot starts on 15. It
    // plays through 18, the wait starts over on 19 and ends on 34, and the same 19 frames later
    // comes 53. A delay of 1 s is 8 frames, ending on 7. The shot triggered on 10 would have come
    // on 31 by itself; nothing follows there, so the trigger uses up the waiting shot.
    const Case cases[] = {
        // A loop with no maximum delay ignores its minimum one and plays at once, for good.
        {"continuous loop", true, 3.0f, 0.0f, 0, -1, 60, {0}},
        // 2 s = 16 frames of waiting, counted only while nothing plays.
        {"looped one-shots", true, 2.0f, 2.0f, 4, -1, 60, {15, 34, 53}},
        {"single shot, then only when triggered", false, 1.0f, 1.0f, 4, 40, 60, {7, 40}},
        {"single shot triggered while waiting", false, 4.0f, 4.0f, 4, 10, 60, {10}},
        {"no delay at all", false, 0.0f, 0.0f, 4, -1, 20, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tavik_Phonon_System::Reset();
        EmitterSetup setup;
        setup.looped = c.looped;
        setup.minDelay = c.minDelay;
        setup.maxDelay = c.maxDelay;
        Tavik_Phonon* phonon = Make(setup);
        ASSERT_NE(phonon, nullptr);
        ListenAt(Near());
        std::vector<int> starts;
        int playedFrames = 0;
        for (int frame = 0; frame < c.frames; ++frame) {
            // Called ahead of the update, so the shot starts on the trigger's own frame and not on
            // the next.
            if (frame == c.triggerFrame) phonon->Trigger();
            Frame();
            if (Recorder::CountOf(Call::PLAY_SOUND) != 0) {
                starts.push_back(frame);
                playedFrames = 0;
            }
            // Counts the frames in which the shot is heard, its starting frame included. The count
            // is at least 1 when compared, so a length of 0 is never reached and the sound goes
            // on.
            if (Playing(*phonon) && ++playedFrames == c.shotFrames) FinishShot(*phonon);
        }
        EXPECT_EQ(starts, c.shotStarts);
        // The core loops the sound itself only for a loop without a maximum delay. Repeated shots
        // are separate plays of a sound that does not loop.
        EXPECT_EQ(SS::SoundIsLooping(phonon->m_iSoundHandle), c.looped && c.maxDelay == 0.0f);
    }
}

TEST_F(PhononFrames, EachShotDrawsItsVolumePitchAndNextDelayFromTheirRanges) {
    EmitterSetup setup;
    setup.looped = true;
    setup.minDelay = 2.0f;
    setup.maxDelay = 5.0f;
    setup.minVolume = 0.2f;
    setup.maxVolume = 0.8f;
    setup.minPitch = 0.9f;
    setup.maxPitch = 1.3f;
    Tavik_Phonon* phonon = Make(setup);
    ASSERT_NE(phonon, nullptr);
    // A scale other than 1 keeps the volume the emitter drew apart from the one it hands to the
    // core.
    Tavik_Phonon_System::s_fVolumeScale = 0.5f;
    ListenAt(Near());

    Mirror mirror;
    // Taking the sound sets it up with a volume and pitch of its own.
    float volume = mirror.InRange(0.2f, 0.8f);
    // The order of the draws is part of what is tested: volume, then pitch, and at a shot the next
    // delay after them.
    float pitch = mirror.InRange(0.9f, 1.3f);
    // There is no random start delay, so the first wait is the minimum of 2 s, 16 frames, and
    // draws nothing.
    int dueIn = FramesToRunOut(2.0f);
    int shots = 0;
    for (int frame = 0; shots < 6; ++frame) {
        // Ends the test if the shots stop coming, instead of letting the loop run on.
        ASSERT_LT(frame, 2000);
        Frame();
        // The sound is held from the first frame but waits for its delay. Its record already has a
        // volume and pitch, which the first shot then draws anew.
        if (frame == 0) {
            const Tavik_ActiveSoundSample* record = SS::GetActiveSound(phonon->m_iSoundHandle);
            ASSERT_NE(record, nullptr);
            EXPECT_FLOAT_EQ(record->m_fVolume, volume * 0.5f);
            EXPECT_FLOAT_EQ(record->m_fPitch, pitch);
        }
        --dueIn;
        if (Recorder::CountOf(Call::PLAY_SOUND) == 0) {
            // A frame without a shot must still have waiting left. Together with the check for
            // zero below, this catches shots that come too late as well as too early.
            ASSERT_GT(dueIn, 0) << "no shot came when its delay ran out";
            continue;
        }
        SCOPED_TRACE(shots);
        EXPECT_EQ(dueIn, 0) << "the shot starts on the frame its delay runs out";
        volume = mirror.InRange(0.2f, 0.8f);
        pitch = mirror.InRange(0.9f, 1.3f);
        const float delay = mirror.InRange(2.0f, 5.0f);
        const Tavik_ActiveSoundSample* record = SS::GetActiveSound(phonon->m_iSoundHandle);
        ASSERT_NE(record, nullptr);
        EXPECT_FLOAT_EQ(record->m_fVolume, volume * 0.5f) << "the volume scale applies to every emitter";
        // The emitter keeps the volume it drew; the scale of 0.5 shows in the core's record alone.
        EXPECT_FLOAT_EQ(phonon->m_fCurrentVolume, volume);
        EXPECT_FLOAT_EQ(record->m_fPitch, pitch);
        EXPECT_GE(volume, 0.2f);
        EXPECT_LT(volume, 0.8f);
        EXPECT_GE(pitch, 0.9f);
        EXPECT_LT(pitch, 1.3f);
        EXPECT_FLOAT_EQ(phonon->m_fDelayTimer, delay);
        ASSERT_GE(delay, 2.0f);
        ASSERT_LT(delay, 5.0f);
        // The shortest delay, 2 s, is just these 16 frames, so no draw from the range can come out
        // below it.
        ASSERT_GE(FramesToRunOut(delay), kShortestGapFrames);
        // The shot plays three frames more, during which the next delay stands still.
        for (int playing = 0; playing < 3; ++playing) {
            Frame();
            // These frames are run inside the loop's body, so they are added by hand to keep the
            // limit of 2000 honest.
            ++frame;
            EXPECT_FLOAT_EQ(phonon->m_fDelayTimer, delay);
            EXPECT_EQ(Recorder::CountOf(Call::PLAY_SOUND), 0u);
        }
        FinishShot(*phonon);
        // Counted from the end of the shot and not from its start, because the timer stood still
        // while it played.
        dueIn = FramesToRunOut(delay);
        ++shots;
    }
}

TEST_F(PhononFrames, ComingBackIntoRangeKeepsTheDelayOrDrawsANewOneWithARandomStart) {
    for (bool randomStart : {false, true}) {
        SCOPED_TRACE(randomStart ? "random start delay" : "delay carries on");
        Tavik_Phonon_System::Reset();
        EmitterSetup setup;
        setup.looped = true;
        setup.minDelay = 2.0f;
        setup.maxDelay = 5.0f;
        setup.randomStartDelay = randomStart;
        Tavik_Phonon* phonon = Make(setup);
        ASSERT_NE(phonon, nullptr);
        // Each visit uses up two frames of 0.125 s, so three of them take 0.75 s off the delay of
        // 2 s or more. No shot falls due, and none can draw numbers of its own in between.
        for (int visit = 0; visit < 3; ++visit) {
            // The volume and pitch ranges are empty and draw nothing.
            Mirror mirror;
            const float before = phonon->m_fDelayTimer;
            const float start = randomStart ? mirror.InRange(2.0f, 5.0f) : before;
            ListenAt(Near());
            Frame();
            // The frame in which the sound is taken already counts: the delay is set and the first
            // step comes off it in one update.
            EXPECT_FLOAT_EQ(phonon->m_fDelayTimer, start - kStep);
            Frame();
            ListenAt(Far());
            Frame();
            EXPECT_FALSE(phonon->HoldsSound());
            EXPECT_FLOAT_EQ(phonon->m_fDelayTimer, start - 2 * kStep) << "no time passes out of range";
        }
    }
}

TEST_F(PhononFrames, OnlyEmittersWhoseSoundPlaysAreCounted) {
    EmitterSetup looping;
    looping.guid = 1;
    looping.looped = true;
    EmitterSetup waiting;
    waiting.guid = 2;
    // 10 s are 80 frames, so this emitter stays silent for the two frames run here.
    waiting.minDelay = waiting.maxDelay = 10.0f;
    EmitterSetup off;
    off.guid = 3;
    off.looped = true;
    off.active = false;
    ASSERT_NE(Make(looping), nullptr);
    ASSERT_NE(Make(waiting), nullptr);
    ASSERT_NE(Make(off), nullptr);
    ListenAt(Near());
    Frame();
    Frame();
    // Still 1 after the second frame: the number is counted afresh at each update and not added
    // up.
    EXPECT_EQ(Tavik_Phonon_System::s_uNumPlayingPhonons, 1u);
    EXPECT_EQ(SS::GetNumActiveSounds(), 2) << "the waiting emitter holds its sound too";
}

// ---- Keys, look-up and the system's life -------------------------------------------------------------------------

TEST_F(PhononFrames, AutomaticGuidsSkipTakenOnesAndLevelGuidsMoveTheCounterOn) {
    struct Step {
        const char* name;
        uint32_t asked;
        uint32_t given;  // 0: refused
        uint32_t nextAfter;
    };
    // Asking for 999 means any free GUID, and the counter supplies it. Another number is used as
    // asked, and one at or above the counter moves it to the number after. The emitters of earlier
    // steps stay in the tree, which is how 42 comes to be taken, and a refusal leaves the counter
    // as it was.
    const Step steps[] = {
        {"first automatic", 999, 100000, 100001},
        {"a level GUID below the counter", 42, 42, 100001},
        {"a level GUID above the counter", 100005, 100005, 100006},
        {"automatic after it", 999, 100006, 100007},
        {"a taken GUID", 42, 0, 100007},
        {"a level GUID at the counter", 100007, 100007, 100008},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Tavik_Phonon* phonon = Tavik_Phonon_System::s_xHandler.AllocatePhonon(step.asked);
        if (step.given == 0) {
            EXPECT_EQ(phonon, nullptr);
        } else {
            ASSERT_NE(phonon, nullptr);
            EXPECT_EQ(phonon->m_uGuid, step.given);
            EXPECT_EQ(Tavik_Phonon_System::s_xHandler.GetDataByHash(step.given), phonon);
            EXPECT_FALSE(phonon->m_bActive) << "the caller switches it on";
            EXPECT_EQ(phonon->m_iSoundHandle, -1);
        }
        EXPECT_EQ(Tavik_Phonon_System::s_uNextGuid, step.nextAfter);
    }
    // Automatic GUIDs step over ones already in the tree.
    Tavik_Phonon_System::s_uNextGuid = 100005;
    // With the counter put back to 100005, that number and the two after it are taken by the steps
    // above. The search goes on to 100008 and leaves the counter one past it.
    ASSERT_NE(Tavik_Phonon_System::s_xHandler.AllocatePhonon(999), nullptr);
    EXPECT_NE(Tavik_Phonon_System::s_xHandler.GetDataByHash(100008), nullptr);
    EXPECT_EQ(Tavik_Phonon_System::s_uNextGuid, 100009u);
}

TEST_F(PhononFrames, SoundControllersFindTheirEmitterByGuidAndDriveIt) {
    // A single shot that waits long before it sounds on its own.
    EmitterSetup setup;
    setup.guid = 4321;
    // 50 s are 400 frames. Any sound in this test therefore comes from the trigger and not from
    // the delay.
    setup.minDelay = setup.maxDelay = 50.0f;
    setup.active = false;
    ASSERT_NE(Make(setup), nullptr);
    EXPECT_EQ(Tavik_Phonon_System::s_xHandler.GetDataByHash(1234), nullptr) << "an unknown GUID finds nothing";
    ListenAt(Near());

    Tavik_Phonon* phonon = Tavik_Phonon_System::s_xHandler.GetDataByHash(4321);
    ASSERT_NE(phonon, nullptr);
    Frame();
    EXPECT_FALSE(phonon->HoldsSound()) << "off until switched on";
    phonon->Activate();
    Frame();
    // Switched on and heard, it takes its sound, but the sound waits: holding and playing are two
    // things.
    ASSERT_TRUE(phonon->HoldsSound());
    EXPECT_FALSE(Playing(*phonon));

    // Moving the emitter moves the sound it holds, at once.
    phonon->SetPosition(Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(phonon->m_xPosition, Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    // No frame was run since the move, so it is SetPosition that passes the position on and not
    // the next update.
    EXPECT_EQ(SS::GetActiveSound(phonon->m_iSoundHandle)->m_xPosition, Tavik_Vector_3(1.0f, 2.0f, 3.0f));

    phonon->Deactivate();
    // The update is what gives the sound back; Deactivate alone only switches the emitter off.
    Frame();
    EXPECT_FALSE(phonon->HoldsSound());
    phonon->SetPosition(Tavik_Vector_3(0.0f, 0.0f, 0.0f));  // without a sound only the emitter moves
    EXPECT_EQ(SS::GetNumActiveSounds(), 0);

    // A trigger switches it on and sounds it at the next update.
    phonon->Trigger();
    // Trigger also switches on an emitter that was off, here right after Deactivate, so a
    // controller need not call Activate first.
    EXPECT_TRUE(phonon->m_bActive);
    Frame();
    EXPECT_TRUE(Playing(*phonon));
}

TEST_F(PhononFrames, AHandleTheCoreTookBackIsDroppedWithoutStoppingItsNewOwner) {
    EmitterSetup setup;
    setup.looped = true;
    Tavik_Phonon* phonon = Make(setup);
    ASSERT_NE(phonon, nullptr);
    ListenAt(Near());
    Frame();
    ASSERT_TRUE(phonon->HoldsSound());
    // The record is freed behind the emitter's back and handed to another sound.
    int32_t stolen = phonon->m_iSoundHandle;
    SS::DestroySound(stolen);
    ASSERT_TRUE(sound_test::LoadSample(0x7777, "other.wav"));
    int32_t other = SS::CreateSound(0x7777);
    // The test rests on this: the new sound has to get the very number that the emitter still
    // holds.
    ASSERT_EQ(other, phonon->m_iSoundHandle);
    // Out of range the emitter would give its sound back. It has to notice first that the record
    // is no longer its own, or it would stop the other sound.
    ListenAt(Far());
    Frame();
    EXPECT_FALSE(phonon->HoldsSound());
    EXPECT_TRUE(SS::SoundHandleIsInUse(other)) << "the other sound keeps its record";
    EXPECT_EQ(SS::GetSoundID(other), 0x7777u);
    SS::DestroySound(other);
}

TEST_F(PhononFrames, SilenceKeepsTheEmittersAndResetFreesThem) {
    EmitterSetup loop;
    loop.looped = true;
    ASSERT_NE(Make(loop), nullptr);
    ListenAt(Near());
    Frame();
    ASSERT_EQ(SS::GetNumActiveSounds(), 1);

    Tavik_Phonon_System::Silence();
    // No frame was run, so Silence itself gives the sounds back, while the emitter stays in the
    // tree with its GUID.
    EXPECT_EQ(SS::GetNumActiveSounds(), 0);
    ASSERT_NE(Tavik_Phonon_System::s_xHandler.GetDataByHash(7), nullptr);
    EXPECT_FALSE(Tavik_Phonon_System::s_xHandler.GetDataByHash(7)->HoldsSound());
    // The listener is still near and the emitter still on, which is all it needs to take a sound
    // again.
    Frame();
    EXPECT_EQ(SS::GetNumActiveSounds(), 1) << "a silenced emitter takes a sound again when heard";

    const uint32_t nextGuid = Tavik_Phonon_System::s_uNextGuid;
    Tavik_Phonon_System::Reset();
    EXPECT_EQ(SS::GetNumActiveSounds(), 0);
    EXPECT_EQ(Tavik_Phonon_System::s_xHandler.GetNumPhonons(), 0u);
    EXPECT_EQ(Tavik_Phonon_System::s_uNextGuid, nextGuid) << "GUIDs go on counting across levels";

    // The sound system's own reset gives the emitters' sounds back before it frees any record.
    ASSERT_NE(Make(loop), nullptr);
    Frame();
    ASSERT_EQ(SS::GetNumActiveSounds(), 1);
    SS::Reset();
    // The reset reaches the emitters as well: they are freed and not merely silenced.
    EXPECT_EQ(Tavik_Phonon_System::s_xHandler.GetNumPhonons(), 0u);
    EXPECT_EQ(SS::GetNumActiveSounds(), 0);
}

}  // namespace Tavik_Phonon_System_test_scope
}  // namespace
