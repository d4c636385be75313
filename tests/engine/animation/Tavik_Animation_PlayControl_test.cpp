/*
 * Drives single Tavik_Animation instances through starting, layering, reordering and fading clips,
 * then reads back the status list. The list holds fading older primaries first, then the primary
 * under handle 0, then the one-shots by rising priority, and most checks compare that order as
 * clip names or handles. Time moves through pairs of NextFrame and UpdateTimers, whose argument is
 * a step added to the running times. The fixture registers the skin and four clips for every test
 * and compares the status pool's block count before and after, so a status that is not given back
 * fails the test that took it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation.h"
#include "tests/engine/animation/AnimationPlayTestSupport.h"

namespace {
namespace Tavik_Animation_PlayControl_test_scope {

using animation_play_test::AnimationRegistryTest;
using Names = std::vector<std::string>;
using Handles_ = std::vector<int>;

// Instances are locals of the test bodies, so they are destroyed before TearDown runs. An instance
// kept in the fixture would still hold its statuses at the pool check and make it fail.
class PlayControlTest : public AnimationRegistryTest {
protected:
    void SetUp() override {
        AnimationRegistryTest::SetUp();
        // The count is taken after the base set-up and before a test makes its first instance, so
        // it is the level the pool must return to.
        m_uBlocksAtStart = Tavik_Animation_System::s_xAnimationStatusMempool.GetBlockCount();
        MakeSkin("actor", 2);
        MakeClip("idle", 1.0f, 0.0f, 2);
        MakeClip("walk", 1.0f, 0.0f, 2);
        MakeClip("run", 1.0f, 0.0f, 2);
        MakeClip("wave", 1.0f, 0.0f, 2);
    }
    void TearDown() override {
        // Compared while the base fixture is still set up; a difference means that statuses were
        // not freed, or were freed more than once.
        EXPECT_EQ(Tavik_Animation_System::s_xAnimationStatusMempool.GetBlockCount(), m_uBlocksAtStart);
        AnimationRegistryTest::TearDown();
    }
    // Pool level at the end of the base set-up, compared again in TearDown.
    uint32_t m_uBlocksAtStart = 0;
};

// ---- Missing skins, clips and handles ----------------------------------------------------------------------------

struct PlayCase {
    const char* name;
    const char* skin;
    std::function<int(Tavik_Animation&)> call;
    int expectedResult;  // what the call returns (0 for calls that return nothing)
    // Clip names in list order; "-" stands for a status that plays no clip, so {"-"} still means
    // one status, the primary.
    Names expectedClips;
};

// Every case first starts "idle" on a new instance, so an ignored call shows as {"idle"} and a
// cleared primary as {"-"}. The skin "nobody" is not made by the fixture, so there even the first
// start has no effect and the list is {"-"} from the beginning.
TEST_F(PlayControlTest, CallsWithoutSkinOrClipChangeNothing) {
    const PlayCase cases[] = {
        {"StartUnknownHashKeepsPlaying", "actor",
         [](Tavik_Animation& a) {
             // A hash that matches no clip is ignored and idle plays on, whereas hash 0 in the
             // next case does take the clip off the primary.
             a.StartAnim2(Tavik_GetHashID("nothing"), TAVIK_ANIM_LOOPED, 0.0f, 0.0f);
             return 0;
         },
         0, {"idle"}},
        {"StartHashZeroPlaysNothing", "actor",
         [](Tavik_Animation& a) {
             a.StartAnim2(0u, 0, 0.0f, 0.0f);
             return 0;
         },
         0, {"-"}},
        {"StartNullNameDoesNothing", "actor",
         [](Tavik_Animation& a) {
             // A null name is ignored, unlike hash 0 in the case above. The cast makes the name
             // overload the one under test.
             a.StartAnim2(static_cast<const char*>(nullptr), 0, 0.0f, 0.0f);
             return 0;
         },
         0, {"idle"}},
        {"StartWithoutSkin", "nobody",
         [](Tavik_Animation& a) {
             a.StartAnim("walk", true, false, false);
             return 0;
         },
         0, {"-"}},
        {"PlayToPosHashZeroDoesNothing", "actor",
         [](Tavik_Animation& a) {
             // Hash 0 is ignored here, although StartAnim2 clears the primary for the same value.
             a.PlayAnimToPos(0u, 0.0f, 1.0f, 0, 0.0f);
             return 0;
         },
         0, {"idle"}},
        {"OneShotUnknown", "actor", [](Tavik_Animation& a) { return a.AddOneShotAnim2("nothing", 1.0f, 0, 0.0f); }, -1,
         {"idle"}},
        {"OneShotHashZero", "actor", [](Tavik_Animation& a) { return a.AddOneShotAnim2(0u, 1.0f, 0, 0.0f); }, -1,
         {"idle"}},
        {"OneShotWithoutSkin", "nobody", [](Tavik_Animation& a) { return a.AddOneShotAnim2("wave", 1.0f, 0, 0.0f); },
         -1, {"-"}},
        {"OneShotToPosUnknown", "actor",
         [](Tavik_Animation& a) { return a.PlayOneShotAnimToPos("nothing", 1.0f, 0.0f, 1.0f, 0); }, -1, {"idle"}},
        {"OneShotFound", "actor", [](Tavik_Animation& a) { return a.AddOneShotAnim2("wave", 1.0f, 0, 0.0f); }, 1,
         {"idle", "wave"}},
    };
    for (const PlayCase& c : cases) {
        Tavik_Animation instance(c.skin);
        instance.StartAnim("idle", true, false, false);
        // The call must come before the ClipNames check below, which reads the list the call
        // leaves behind.
        EXPECT_EQ(c.call(instance), c.expectedResult) << c.name;
        EXPECT_EQ(ClipNames(instance), c.expectedClips) << c.name;
    }
}

TEST_F(PlayControlTest, HandleLookupsAnswerDefaultsForUnknownHandles) {
    Tavik_Animation instance("actor");
    instance.StartAnim("walk", true, false, false);
    instance.SetTimer(0.5f, 0);
    // -1 is what a failed add returns, 3 was never handed out on this instance, and 256 is one
    // past the largest handle, 255.
    for (int handle : {-1, 3, 256}) {
        EXPECT_FLOAT_EQ(instance.GetTimer(handle), 0.0f) << handle;
        EXPECT_FALSE(instance.GetLooped(handle)) << handle;
        EXPECT_FALSE(instance.GetPaused(handle)) << handle;
        EXPECT_FLOAT_EQ(instance.GetEndTime(handle), 0.0f) << handle;
        // An unknown handle counts as finished, so a caller polling a one-shot that is already
        // gone sees an end instead of waiting for ever.
        EXPECT_TRUE(instance.HasFinished(handle)) << handle;
        EXPECT_EQ(instance.GetFlagsForLastFrame(handle), 0u) << handle;
        // 0.9 and paused both differ from the primary's state, so a write that fell through to
        // handle 0 would show in the checks after the loop.
        instance.SetTimer(0.9f, handle);
        instance.SetPaused(true, handle);
        instance.RemoveOneShotAnim(handle);
    }
    // The primary was left alone.
    EXPECT_FLOAT_EQ(instance.GetTimer(0), 0.5f);
    EXPECT_FALSE(instance.GetPaused(0));
    EXPECT_TRUE(instance.GetLooped(0));
    EXPECT_FALSE(instance.HasFinished(0));
    EXPECT_EQ(instance.GetPrimaryAnimHashID(), Tavik_GetHashID("walk"));
    // Removing handle 0 never removes the primary.
    instance.RemoveOneShotAnim(0);
    EXPECT_EQ(ClipNames(instance), (Names{"walk"}));
}

// The primary owns handle 0, which leaves 1 to 255 for one-shots and older primaries together.
// With all of them taken, adding fails with -1 and changes nothing.
TEST_F(PlayControlTest, HandlesRunOutAt255AndAreReusedLowestFirst) {
    Tavik_Animation instance("actor");
    instance.StartAnim("idle", true, false, false);
    for (int expected = 1; expected <= 255; ++expected) {
        // An assert, because the steps below rely on every handle from 1 to 255 being in use.
        ASSERT_EQ(instance.AddOneShotAnim2("wave", 1.0f, 0, 0.0f), expected);
    }
    EXPECT_EQ(instance.GetNewAnimationHandle(), -1);
    EXPECT_EQ(instance.AddOneShotAnim2("wave", 1.0f, 0, 0.0f), -1);
    EXPECT_EQ(instance.PlayOneShotAnimToPos("wave", 1.0f, 0.0f, 1.0f, 0), -1);
    // An animated tween needs a handle for the old primary: without one it plays as a plain start.
    instance.StartAnim2("walk", TAVIK_ANIM_ANIMATED_TWEEN, 0.5f, 0.0f);
    // The list head is the primary itself, so no older primary was kept in front of it to fade
    // from.
    EXPECT_EQ(instance.GetStatusList(), instance.GetPrimaryStatus());
    EXPECT_EQ(instance.GetPrimaryAnimHashID(), Tavik_GetHashID("walk"));
    EXPECT_FALSE(instance.GetPrimaryStatus()->IsTweening());

    // Handle 200 is freed before 7, so handing handles out in the order they were freed would give
    // 200 first; the expected 7 shows that the lowest one wins.
    instance.RemoveOneShotAnim(200);
    instance.RemoveOneShotAnim(7);
    // The largest handle is still 255, so the lowest free one comes next.
    EXPECT_EQ(instance.AddOneShotAnim2("wave", 1.0f, 0, 0.0f), 7);
    EXPECT_EQ(instance.AddOneShotAnim2("wave", 1.0f, 0, 0.0f), 200);
    EXPECT_EQ(instance.AddOneShotAnim2("wave", 1.0f, 0, 0.0f), -1);

    // Handle 0 survives this call, and with the one-shots gone numbering starts again at 1.
    instance.RemoveAllOneShotAnims();
    EXPECT_EQ(Handles(instance), (Handles_{0}));
    EXPECT_EQ(instance.GetNewAnimationHandle(), 1);
}

// ---- Priorities -------------------------------------------------------------------------------------------------

TEST_F(PlayControlTest, PrioritiesOrderTheOneShots) {
    Tavik_Animation instance("actor");
    instance.StartAnim("idle", true, false, false);
    const int a = instance.AddOneShotAnim2("wave", 1.0f, 0, 0.0f);
    const int b = instance.AddOneShotAnim2("wave", 1.0f, 0, 0.0f);
    const int c = instance.AddOneShotAnim2("wave", 1.0f, 0, 0.0f);
    // All three have priority 0, and a new one-shot goes behind those of equal priority, so the
    // list keeps the order of the adds.
    ASSERT_EQ(Handles(instance), (Handles_{0, a, b, c}));

    // The steps build on each other, so their order matters. A changed one-shot moves behind the
    // others of its new priority, and priorities are clamped to -8 to 7. For example, before "a to
    // 9" the list is a(-1), c(-1), b(7); a becomes 7 and lands behind b, giving c, b, a. A
    // one-shot whose priority stays the same in effect, or is already in place, does not move past
    // its neighbours.
    struct Step {
        const char* what;
        int handle;
        int priority;
        Handles_ expected;
    } steps[] = {
        {"a to -1 stays in front", a, -1, {0, a, b, c}},
        {"c to -1 goes behind a", c, -1, {0, a, c, b}},
        {"b to 7 stays last", b, 7, {0, a, c, b}},
        {"a to 9 is clamped to 7 and goes behind b", a, 9, {0, c, b, a}},
        {"b to -8 goes straight after the primary", b, -8, {0, b, c, a}},
        {"c to -20 is clamped to -8 and goes behind b", c, -20, {0, b, c, a}},
        {"the primary is not a one-shot", 0, 5, {0, b, c, a}},
        {"an unknown handle changes nothing", 77, -8, {0, b, c, a}},
    };
    for (const Step& step : steps) {
        instance.ChangeOneShotAnimPriority(step.handle, step.priority);
        EXPECT_EQ(Handles(instance), step.expected) << step.what;
    }
    // The clamped value is what gets stored, not the 9 or -20 that was passed.
    EXPECT_EQ(instance.FindStatus(a)->GetPriority(), 7);
    EXPECT_EQ(instance.FindStatus(c)->GetPriority(), -8);
    EXPECT_EQ(instance.GetPrimaryStatus()->GetPriority(), 0);

    // A new one-shot has priority 0: behind the negative ones, in front of the positive ones.
    const int d = instance.AddOneShotAnim2("wave", 1.0f, 0, 0.0f);
    // At this point b and c are at -8 and a is at 7, so d with 0 falls between c and a.
    EXPECT_EQ(Handles(instance), (Handles_{0, b, c, d, a}));
}

// An animated tween keeps the old primary in the list under a new handle, in front of handle 0.
// That place is part of the fade, so a priority change through its handle must be ignored; sorted
// by 7 it would end up behind the wave.
TEST_F(PlayControlTest, PriorityChangesCannotReachFadingOlderPrimaries) {
    Tavik_Animation instance("actor");
    instance.StartAnim("idle", true, false, false);
    instance.StartAnim2("walk", TAVIK_ANIM_LOOPED | TAVIK_ANIM_ANIMATED_TWEEN, 0.5f, 0.0f);
    const int older = instance.GetStatusList()->GetHandle();
    ASSERT_NE(older, 0);
    const int wave = instance.AddOneShotAnim2("wave", 1.0f, 0, 0.0f);
    instance.ChangeOneShotAnimPriority(older, 7);
    EXPECT_EQ(Handles(instance), (Handles_{older, 0, wave}));
    EXPECT_EQ(instance.GetStatusList()->GetPriority(), 0);
}

// ---- Weights, flags and one-shots to a position -------------------------------------------------------------------

TEST_F(PlayControlTest, OneShotsCarryWeightDelayAndSync) {
    Tavik_Animation instance("actor");
    instance.StartAnim("walk", true, false, false);
    instance.SetTimer(0.375f, 0);
    // The sync flag copies the primary's time, 0.375, when the one-shot is added, as no timer
    // update runs in this test. The last argument is the start delay, not a tween time.
    const int synced = instance.AddOneShotAnim2("wave", 0.5f, TAVIK_ANIM_SYNC_TO_PRIMARY | TAVIK_ANIM_TWEEN, 0.25f);
    const Tavik_AnimationStatus* const status = instance.FindStatus(synced);
    ASSERT_NE(status, nullptr);
    EXPECT_FLOAT_EQ(status->m_fWeight, 0.5f);
    EXPECT_FLOAT_EQ(status->m_fTimeDelay, 0.25f);
    EXPECT_FLOAT_EQ(status->m_fTime, 0.375f);
    // A one-shot always tweens for the default time and never from the snapshot.
    EXPECT_FLOAT_EQ(status->m_fTweenDuration, 0.2f);
    EXPECT_FALSE(status->TweensFromSnapshot());
    instance.ChangeOneShotAnimWeighting(synced, 0.125f);
    EXPECT_FLOAT_EQ(status->m_fWeight, 0.125f);
    // Handle 0 does reach the primary here, unlike in priority changes and one-shot removal.
    instance.ChangeOneShotAnimWeighting(0, 0.75f);
    EXPECT_FLOAT_EQ(instance.GetPrimaryStatus()->m_fWeight, 0.75f);
}

TEST_F(PlayControlTest, PlayingToAPositionSetsDirectionAndEnd) {
    struct Case {
        const char* name;
        float start;
        float end;
        int mode;
        bool reversed;
        float expectedEnd;
    } cases[] = {
        {"Forward", 0.25f, 0.75f, TAVIK_ANIM_REVERSE, false, 0.75f},
        {"Backward", 0.75f, 0.25f, 0, true, 0.25f},
        {"LoopedKeepsItsModeAndEnd", 0.75f, 0.25f, TAVIK_ANIM_LOOPED, false, 1.0f},
    };
    for (const Case& c : cases) {
        Tavik_Animation instance("actor");
        instance.StartAnim("idle", true, false, false);
        instance.PlayAnimToPos("walk", c.start, c.end, c.mode, 0.0f);
        const Tavik_AnimationStatus* const primary = instance.GetPrimaryStatus();
        EXPECT_EQ(ClipNames(instance), (Names{"walk"})) << c.name;
        EXPECT_EQ(primary->IsReversed(), c.reversed) << c.name;
        EXPECT_FLOAT_EQ(primary->m_fTime, c.start) << c.name;
        EXPECT_FLOAT_EQ(primary->m_fPreviousTime, c.start) << c.name;
        EXPECT_FLOAT_EQ(primary->m_fEndTime, c.expectedEnd) << c.name;

        // The same rows are run through the one-shot call, with a tween flag added to show that it
        // is dropped.
        const int shot = instance.PlayOneShotAnimToPos("wave", 0.5f, c.start, c.end, c.mode | TAVIK_ANIM_TWEEN);
        const Tavik_AnimationStatus* const status = instance.FindStatus(shot);
        ASSERT_NE(status, nullptr) << c.name;
        EXPECT_EQ(status->IsReversed(), c.reversed) << c.name;
        EXPECT_FALSE(status->IsTweening()) << c.name << ": a one-shot to a position never tweens";
        EXPECT_FLOAT_EQ(status->m_fTime, c.start) << c.name;
        EXPECT_FLOAT_EQ(status->m_fEndTime, c.expectedEnd) << c.name;
        EXPECT_FLOAT_EQ(status->m_fWeight, 0.5f) << c.name;
    }
}

// A status that is tweening out still plays, but its event flags are left out unless the argument
// is true.
TEST_F(PlayControlTest, FlagsOfAllStatusesSkipThoseTweeningOut) {
    Tavik_Hierarchy_Anim* const walk = Tavik_Animation_System::s_xHandler.GetAnimationByHash(Tavik_GetHashID("walk"));
    Tavik_Hierarchy_Anim* const wave = Tavik_Animation_System::s_xHandler.GetAnimationByHash(Tavik_GetHashID("wave"));
    SetEventFlags(*walk, {{0x1, 0.0f, 1.0f}});
    SetEventFlags(*wave, {{0x2, 0.0f, 1.0f}});
    Tavik_Animation instance("actor");
    instance.StartAnim("walk", true, false, false);
    const int shot = instance.AddOneShotAnim2("wave", 1.0f, TAVIK_ANIM_TWEEN_OUT, 0.0f);
    // The fade begins once the wave passes its end. The first step reaches 0.5 and the second
    // 1.25, beyond 1.0; a fade of 10 seconds then keeps the wave in the list long enough to be
    // read.
    instance.SetTweenDuration(10.0f, shot);
    NextFrame();
    instance.UpdateTimers(0.5f);
    EXPECT_EQ(instance.GetFlagsForAllAnimsLastFrame(false), 0x3u);
    EXPECT_EQ(instance.GetFlagsForLastFrame(shot), 0x2u);
    NextFrame();
    instance.UpdateTimers(0.75f);
    ASSERT_TRUE(instance.FindStatus(shot)->IsTweeningOut());
    EXPECT_EQ(instance.GetFlagsForAllAnimsLastFrame(false), 0x1u);
    EXPECT_EQ(instance.GetFlagsForAllAnimsLastFrame(true), 0x3u);
}

// ---- Tweens -------------------------------------------------------------------------------------------------------

TEST_F(PlayControlTest, PlainTweenFreezesTheLastPoseAndHoldsTheNewClip) {
    Tavik_Animation instance("actor");
    instance.StartAnim("idle", true, false, false);
    Tavik_Hierarchy_Tween& tween = instance.GetTweenStore();
    // No bone evaluation runs here, so the last pose is put in by hand and marked valid. Starting
    // the tween then copies the 9.0 into the snapshot frames.
    tween.m_pxCurrentFrames[1].m_xPos.Set(9.0f, 0.0f, 0.0f);
    tween.m_uHeader |= Tavik_Hierarchy_Tween::HEADER_POSE_VALID;

    instance.StartAnim("walk", true, 0.5f, false, 0.0f);
    const Tavik_AnimationStatus* const primary = instance.GetPrimaryStatus();
    EXPECT_TRUE(primary->TweensFromSnapshot());
    EXPECT_TRUE(tween.HoldsSnapshot());
    EXPECT_FLOAT_EQ(tween.m_pxSnapshotFrames[1].m_xPos.x, 9.0f);
    EXPECT_EQ(ClipNames(instance), (Names{"walk"}));

    NextFrame();
    instance.UpdateTimers(0.25f);
    // 0.25 of a 0.5 second tween gives weight 0.5, while the clip itself is held at time 0.
    EXPECT_FLOAT_EQ(primary->m_fTweenWeight, 0.5f);
    EXPECT_FLOAT_EQ(primary->m_fTime, 0.0f);
    NextFrame();
    instance.UpdateTimers(0.5f);
    EXPECT_FALSE(primary->IsTweening());
    // The steps add up to 0.75: the tween uses 0.5 and the remaining 0.25 goes into the clip.
    EXPECT_FLOAT_EQ(primary->m_fTime, 0.25f);

    // The bool form tweens for 0.2 seconds; a zero time does not tween.
    instance.StartAnim("run", true, true, false);
    EXPECT_FLOAT_EQ(instance.GetPrimaryStatus()->m_fTweenDuration, 0.2f);
    // The type of the third argument picks the overload: a float is a tween time, a bool turns the
    // default tween on or off. The last argument is the delay.
    instance.StartAnim("idle", true, 0.0f, false, 0.5f);
    EXPECT_FALSE(instance.GetPrimaryStatus()->IsTweening());
    EXPECT_FLOAT_EQ(instance.GetPrimaryStatus()->m_fTimeDelay, 0.5f);
}

TEST_F(PlayControlTest, AnimatedTweenFadesOverTheOldPrimaryUntilItIsCovered) {
    Tavik_Animation instance("actor");
    instance.StartAnim("walk", true, false, false);
    NextFrame();
    instance.UpdateTimers(0.25f);

    instance.StartAnim2("run", TAVIK_ANIM_LOOPED | TAVIK_ANIM_ANIMATED_TWEEN, 0.5f, 0.0f);
    EXPECT_EQ(ClipNames(instance), (Names{"walk", "run"}));
    const Tavik_AnimationStatus* const run = instance.GetPrimaryStatus();
    const Tavik_AnimationStatus* const walk = instance.GetStatusList();
    // The new clip takes over handle 0 and the old primary moves to the lowest free handle, so a
    // caller that keeps using 0 follows the new clip.
    EXPECT_EQ(run->GetHandle(), 0);
    EXPECT_EQ(walk->GetHandle(), 1);
    EXPECT_FALSE(walk->IsPrimary());
    EXPECT_TRUE(run->IsAnimatedTween());
    EXPECT_FLOAT_EQ(run->m_fTweenWeight, 0.0f);

    NextFrame();
    instance.UpdateTimers(0.25f);
    // Both timers run while the new clip fades in.
    EXPECT_FLOAT_EQ(run->m_fTweenWeight, 0.5f);
    EXPECT_FLOAT_EQ(run->m_fTime, 0.25f);
    EXPECT_FLOAT_EQ(walk->m_fTime, 0.5f);
    EXPECT_EQ(ClipNames(instance), (Names{"walk", "run"}));

    NextFrame();
    // The fade has now run 0.25 + 0.375 = 0.625 of its 0.5 seconds. This update frees the old
    // status, so the walk pointer must not be read after it.
    instance.UpdateTimers(0.375f);
    // Fully faded in: the old primary is covered and freed.
    EXPECT_EQ(ClipNames(instance), (Names{"run"}));
    EXPECT_EQ(instance.GetStatusList(), instance.GetPrimaryStatus());
}

// Going back to a clip that is still fading swaps the two statuses instead of adding a third, so
// both pointers stay valid and only their handles and weights change.
TEST_F(PlayControlTest, AnimatedTweenBackToAFadingClipReusesItWithoutAJump) {
    Tavik_Animation instance("actor");
    instance.StartAnim("walk", true, false, false);
    instance.StartAnim2("run", TAVIK_ANIM_LOOPED | TAVIK_ANIM_ANIMATED_TWEEN, 0.5f, 0.0f);
    NextFrame();
    instance.UpdateTimers(0.25f);
    Tavik_AnimationStatus* const walk = instance.GetStatusList();
    Tavik_AnimationStatus* const run = instance.GetPrimaryStatus();
    ASSERT_FLOAT_EQ(run->m_fTweenWeight, 0.5f);
    // Shown now: walk x (1 - 0.5), run x 0.5.

    instance.StartAnim2("walk", TAVIK_ANIM_LOOPED | TAVIK_ANIM_ANIMATED_TWEEN, 0.5f, 0.0f);
    EXPECT_EQ(ClipNames(instance), (Names{"run", "walk"}));
    EXPECT_EQ(instance.GetPrimaryStatus(), walk) << "the fading walk is reused";
    EXPECT_EQ(walk->GetHandle(), 0);
    EXPECT_EQ(run->GetHandle(), 1);
    // Walk comes back at the weight it showed; run, now underneath, is rescaled to full so the mix stays.
    EXPECT_FLOAT_EQ(walk->m_fTweenWeight, 0.5f);
    // Before the swap walk shows 1 - 0.5 = 0.5 and run 0.5. Afterwards run lies underneath at 1.0
    // and walk covers it at 0.5, so run still shows 1.0 x (1 - 0.5) = 0.5 and the picture does not
    // jump.
    EXPECT_FLOAT_EQ(run->m_fTweenWeight, 1.0f);
    EXPECT_TRUE(walk->IsAnimatedTween());
}

TEST_F(PlayControlTest, AnimatedTweenWithNothingOlderStartsAtOnce) {
    Tavik_Animation instance("actor");
    // The primary plays nothing yet: there is nothing to fade from.
    instance.StartAnim2("walk", TAVIK_ANIM_LOOPED | TAVIK_ANIM_ANIMATED_TWEEN, 0.5f, 0.0f);
    EXPECT_EQ(ClipNames(instance), (Names{"walk"}));
    EXPECT_FALSE(instance.GetPrimaryStatus()->IsTweening());
    // A synced animated tween keeps the old primary's time.
    instance.SetTimer(0.625f, 0);
    instance.StartAnim2("run", TAVIK_ANIM_LOOPED | TAVIK_ANIM_ANIMATED_TWEEN_SYNCED, 0.5f, 0.0f);
    EXPECT_EQ(ClipNames(instance), (Names{"walk", "run"}));
    EXPECT_FLOAT_EQ(instance.GetPrimaryStatus()->m_fTime, 0.625f);
    // The list head is the outgoing walk; it is the old status that gets the sync flag, so that it
    // follows the new primary.
    EXPECT_NE(instance.GetStatusList()->m_uFlags & Tavik_AnimationStatus::FLAG_SYNC_TO_PRIMARY, 0u);
    // Synced playing to a position starts from the current primary time.
    instance.PlayAnimToPos("idle", 0.0f, 1.0f, TAVIK_ANIM_ANIMATED_TWEEN_SYNCED, 0.5f);
    // The start position 0.0 passed above is overridden by the old primary's 0.625.
    EXPECT_FLOAT_EQ(instance.GetPrimaryStatus()->m_fTime, 0.625f);
}

}  // namespace Tavik_Animation_PlayControl_test_scope
}  // namespace
