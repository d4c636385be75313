// What the engine's event kinds do when they fire: loops, fades, subtitles, the field of view, depth of
// field, the time scale and the camera cut.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/cutscene/Tavik_Cutscene_Actor_Hierarchy.h"
#include "engine/cutscene/Tavik_Cutscene_Attachment.h"
#include "engine/cutscene/Tavik_Cutscene_Event_Kinds.h"
#include "engine/cutscene/Tavik_Cutscene_Track.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/net/Tavik_Network.h"
#include "engine/render/Tavik_DepthOfField_System.h"
#include "engine/render/Tavik_FullScreenSFX_System.h"
#include "tests/engine/animation/AnimationPlayTestSupport.h"
#include "tests/engine/cutscene/CutsceneTestSupport.h"
#include "tests/engine/entities/Tavik_TriggerTestSupport.h"

namespace {
namespace Tavik_Cutscene_Event_Firing_test_scope {

using namespace cutscene_test;

// A skinned actor that records the animation commands it is given.
class RecordingHierarchy : public Tavik_Cutscene_Actor_Hierarchy {
public:
    // Only passes the cutscene on. What the tests read back is Log(), which the overrides below
    // fill with one line of text per call, in call order.
    explicit RecordingHierarchy(Tavik_Cutscene* cutscene) : Tavik_Cutscene_Actor_Hierarchy(cutscene) {}
    void ChangeAnimation(int32_t index, float time, int32_t mode, float tween) override {
        Record("change", index, time, mode, tween);
    }
    // Logs a text of its own, so a command that went by hash instead of by table index would fail
    // the log comparison.
    void ChangeAnimation(uint32_t, float, int32_t, float) override { Log().push_back("change by hash"); }
    void PlayAnimationToPos(int32_t index, float time, float from, float to, int32_t mode, float tween) override {
        Record("to position", index, time, mode, tween, " " + Number(from) + ".." + Number(to));
    }
    // Returns the fixed handle 7, so a later "remove 7" can be tied to a call of this method. Two
    // calls get the same handle, which means the number of "remove" lines counts, not the handle.
    int32_t PlaySecondaryAnimation(int32_t index, float time, int32_t mode, float weight, float tween,
                                   bool extraMode) override {
        Record("secondary", index, time, mode, tween, " weight " + Number(weight) + Removes(extraMode));
        return 7;
    }
    // Returns 8 rather than 7, so a removal shows which of the two play methods supplied the
    // handle. The positions and the weight are left unnamed and do not reach the log.
    int32_t PlaySecondaryAnimationToPos(int32_t index, float time, float, float, int32_t mode, float, float tween,
                                        bool extraMode) override {
        Record("secondary to position", index, time, mode, tween, Removes(extraMode));
        return 8;
    }
    void RemoveSecondaryAnimation(int32_t handle) override { Log().push_back("remove " + std::to_string(handle)); }
    // The speed goes through Number, so a speed of 1.0 is logged as "1" and the whole call reads
    // like "texture 2 1 3".
    void ChangeTextureAnimation(int32_t sequence, float speed, uint32_t which) override {
        Log().push_back("texture " + std::to_string(sequence) + " " + Number(speed) + " " + std::to_string(which));
    }
    // Passes on the result of AllocateAttachments, so a test can assert that the slots exist
    // before it adds attachments.
    bool MakeAttachmentSlots(int32_t count) { return AllocateAttachments(count); }

private:
    static std::string Removes(bool extraMode) { return extraMode ? " removes itself" : ""; }
    // "%g" prints at most six significant digits and drops trailing zeros: 0.2f becomes "0.2" and
    // 1.0f becomes "1". The expected strings in the tests rely on this, because a float such as
    // 0.2f is not exactly 0.2.
    static std::string Number(float value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }
    // The mode is cast to unsigned and printed as eight hex digits, so its high bits stay visible
    // and a mode word with the top bit set does not print as a negative number. The optional tail
    // is appended as a string after formatting, so it takes no room in the 128-byte buffer.
    static void Record(const char* what, int32_t index, float time, int32_t mode, float tween, const std::string& more = "") {
        char text[128];
        std::snprintf(text, sizeof text, "%s %d at %g mode %08X tween %g", what, index, time, static_cast<uint32_t>(mode), tween);
        Log().push_back(text + more);
    }
};

// An attachment that records its switching.
class RecordingAttachment : public Tavik_Cutscene_Attachment {
public:
    // Sets the id that the events look for and clears the flags, so each attachment in a test
    // starts from the same state.
    RecordingAttachment(Tavik_Cutscene_Actor_Hierarchy* owner, uint32_t id) : Tavik_Cutscene_Attachment(owner) {
        m_uId = id;
        m_uFlags = 0;
    }
    int32_t GetType() const override { return 1; }
    // Reads IsActive() at the moment of the call, so the log holds the state after each switch and
    // a double switch leaves two lines.
    void HandleActiveStatusChange() override {
        Log().push_back("attachment " + std::to_string(m_uId) + (IsActive() ? " on" : " off"));
    }
};

// Accepts each message without looking at it. The trigger test needs a non-null server handler to
// install, and this is it.
bool ServerHandler(Tavik_Message*) { return true; }

// A track that holds its actor at the origin for ten seconds.
Tavik_Cutscene_Track* StandingTrack() {
    auto* const track = new Tavik_Cutscene_Track();
    const Tavik_Vector_3 points[] = {{0, 0, 0}, {0, 0, 0}};
    // The order matters: the points come first, then the time of the second one, and the lengths
    // are worked out last from both. Two equal points make a path of length zero, so an actor on
    // this track stands still.
    track->SetPoints(2, points);
    track->m_pfTimes[1] = 10.0f;
    track->CalculateLengths();
    return track;
}

// Fades, depth of field and the time scale are global state that these events change. The fixture
// puts them into a known state before each test and back again afterwards, so no test sees what
// the one before it left.
class EventFiring : public CutsceneTest {
protected:
    void SetUp() override {
        CutsceneTest::SetUp();
        Tavik_FullScreenSFX_System::Initialise();
        Tavik_DepthOfField_System::Reset();
        m_fSavedScale = Tavik_Timers::s_fGameTimeScale;
    }
    // Undoes the global effects before the base class takes down its own part, the reverse of the
    // order in SetUp.
    void TearDown() override {
        Tavik_FullScreenSFX_System::CancelFade();
        Tavik_DepthOfField_System::Reset();
        Tavik_Timers::s_fGameTimeScale = m_fSavedScale;
        CutsceneTest::TearDown();
    }
    // Creates an event of the given kind, sets its time and hands it to the cutscene; the caller
    // fills in the other fields through the returned pointer and does not delete it. The check is
    // an EXPECT because GoogleTest's ASSERT macros return without a value and do not compile in a
    // function that returns one.
    template <class Kind>
    static Kind* Add(Tavik_Cutscene* cutscene, float time) {
        auto* const event = new Kind(cutscene);
        event->m_fTime = time;
        EXPECT_TRUE(cutscene->AddEvent(event));
        return event;
    }
    static Tavik_ClientCutscene_Actor_Camera* AddCamera(Tavik_Cutscene* cutscene, const char* name) {
        auto* const camera = new Tavik_ClientCutscene_Actor_Camera(cutscene);
        camera->m_xName.Set(name);
        EXPECT_TRUE(cutscene->AddActor(camera));
        return camera;
    }

    // A soldier standing through the scene, playing "idle" with a second clip beside it; both clips four
    // seconds long unless given.
    static Tavik_ClientCutscene_Actor_Hierarchy* AddSoldier(TestCutscene* scene, const char* second,
                                                            float secondLength) {
        // The skin and both clips are made before the scene's tables name them. Tests that use
        // this helper end by calling ReleaseAll() on the animation handler, after the scene has
        // finished.
        animation_play_test::AnimationRegistryTest::MakeSkin("soldier", 2);
        animation_play_test::AnimationRegistryTest::MakeClip("idle", 4.0f, 0.0f, 2);
        animation_play_test::AnimationRegistryTest::MakeClip(second, secondLength, 0.0f, 2);
        EXPECT_TRUE(scene->m_xSkinNames.Resize(1));
        scene->m_xSkinNames.m_pxEntries[0].Set("soldier");
        EXPECT_TRUE(scene->m_xAnimationNames.Resize(2));
        // Entry 0 is the clip the actor plays from the start and entry 1 is the second clip. The
        // tests address them by these positions, so the order must not change.
        scene->m_xAnimationNames.m_pxEntries[0].Set("idle");
        scene->m_xAnimationNames.m_pxEntries[1].Set(second);
        auto* const actor = new Tavik_ClientCutscene_Actor_Hierarchy(scene);
        actor->m_iSkinIndex = 0;
        actor->m_iAnimationIndex = 0;
        actor->m_uAnimationMode = 1;
        // Room for the track has to be allocated before AddTrack can accept one. The actor gets
        // its track and table indices before it joins the scene.
        EXPECT_TRUE(actor->AllocateTracks(1));
        EXPECT_TRUE(actor->AddTrack(StandingTrack()));
        EXPECT_TRUE(scene->AddActor(actor));
        return actor;
    }

    // The time scale found in SetUp, put back in TearDown even if a test ended early on a failed
    // assertion.
    float m_fSavedScale = 1.0f;
};

// With a loop length of 3 the loop-back at 8.0 covers the time from 5.0 on. "before" at 4.0 lies
// outside and stays performed; "inside" and "after" move along with the loop-back itself. Fired on
// time, the shift is one length, so "inside" goes from 6 to 9. Caught up to 15.5 it is four
// lengths, so "inside" goes to 18; three would put it at 15, which has already passed.
TEST_F(EventFiring, LoopBackMovesTheLoopByWholeLengths) {
    const struct {
        const char* name;
        float firstUpdate;
        float shift;
    } cases[] = {
        {"FiredOnTime", 8.0f, 3.0f},
        {"CaughtUpToFifteenAndAHalf", 15.5f, 12.0f},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Tavik_Cutscene_System::Reset();
        // The scene has a duration of 0, which means it has no end, so the update to 15.5 cannot
        // finish it.
        TestCutscene* const scene = Make("loop", 0.0f, 2, 8);
        TestEvent* const before = AddEvent(scene, "before", 4.0f);
        TestEvent* const inside = AddEvent(scene, "inside", 6.0f);
        auto* const loop = Add<Tavik_Cutscene_Event_LoopBack>(scene, 8.0f);
        loop->m_fLoopLength = 3.0f;
        TestEvent* const after = AddEvent(scene, "after", 9.0f);
        scene->Initialise();
        scene->Update(row.firstUpdate);
        EXPECT_EQ(before->m_iPerformed, 1);
        // A re-armed event counts as not triggered again, even when the catch-up ran past its old
        // time.
        EXPECT_FALSE(inside->IsTriggered());
        EXPECT_FLOAT_EQ(inside->GetTriggerTime(), 6.0f + row.shift);
        EXPECT_FLOAT_EQ(loop->GetTriggerTime(), 8.0f + row.shift);
        EXPECT_FLOAT_EQ(after->GetTriggerTime(), 9.0f + row.shift);
        EXPECT_FALSE(before->GetTriggerTime() != 4.0f);
    }
}

// Checks that a loop-back re-arms itself as well, so the loop goes on without a further event.
TEST_F(EventFiring, LoopBackRepeatsFollowEachOther) {
    TestCutscene* const scene = Make("loop", 0.0f, 2, 8);
    TestEvent* const inside = AddEvent(scene, "inside", 6.0f);
    auto* const loop = Add<Tavik_Cutscene_Event_LoopBack>(scene, 8.0f);
    loop->m_fLoopLength = 3.0f;
    scene->Initialise();
    scene->Update(8.0f);  // the loop-back fires and re-arms 6.0 at 9.0, itself at 11.0
    // Update takes a step, not a time: 8.0 plus 1.0 reaches 9.0, exactly the new time of "inside",
    // which is therefore performed a second time.
    scene->Update(1.0f);
    EXPECT_EQ(inside->m_iPerformed, 2);
    scene->Update(2.0f);  // 11.0: the second repeat
    EXPECT_FLOAT_EQ(inside->GetTriggerTime(), 12.0f);
    EXPECT_FLOAT_EQ(loop->GetTriggerTime(), 14.0f);
}

// A valid start index overrides the loop length: the event at 2.0 makes the loop 8 - 2 = 6 long,
// so "inside" moves from 6 to 12. The scene holds three events, at indices 0 to 2, so 3, 7 and -5
// name none. The length of 3 then applies and "inside" moves to 9.
TEST_F(EventFiring, LoopStartIndexCountsOnlyForAnEventOfTheCutscene) {
    const struct {
        const char* name;
        int32_t index;
        float shift;
    } cases[] = {
        {"NamesTheEventAtTwo", 0, 6.0f},
        {"PastTheEvents", 7, 3.0f},
        {"AnEmptySlot", 3, 3.0f},
        {"Negative", -5, 3.0f},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Tavik_Cutscene_System::Reset();
        TestCutscene* const scene = Make("loop", 0.0f, 2, 8);
        AddEvent(scene, "start", 2.0f);
        TestEvent* const inside = AddEvent(scene, "inside", 6.0f);
        auto* const loop = Add<Tavik_Cutscene_Event_LoopBack>(scene, 8.0f);
        loop->m_fLoopLength = 3.0f;
        // The index refers to the order in which the events were added, so "start" has to be added
        // first to be index 0.
        loop->m_iLoopStartEvent = row.index;
        scene->Initialise();
        scene->Update(8.0f);
        EXPECT_FLOAT_EQ(inside->GetTriggerTime(), 6.0f + row.shift);
    }
}

// The colour has a full top byte, followed by red, green and blue. 0.5 * 255 = 127.5 becomes 128,
// or 0x80. 1.5 is held at 0xFF, so it cannot spill into the byte above, and -0.5 is held at 0.
TEST_F(EventFiring, FadeColourRoundsAwayFromZeroAndHoldsEachByte) {
    const struct {
        const char* name;
        float red, green, blue;
        uint32_t colour;
    } cases[] = {
        {"HalfRoundsUp", 1.0f, 0.5f, 0.0f, 0xFFFF8000u},
        {"AboveOneStaysInItsByte", 1.5f, 0.0f, 0.0f, 0xFFFF0000u},
        {"BelowZeroIsZero", 0.0f, -0.5f, 1.0f, 0xFF0000FFu},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Needs no cutscene, since the colour is worked out from the event's own three fields.
        Tavik_Cutscene_Event_Fade fade(nullptr);
        fade.m_fRed = row.red;
        fade.m_fGreen = row.green;
        fade.m_fBlue = row.blue;
        EXPECT_EQ(fade.GetColour(), row.colour);
    }
}

// The fade runs from 10.0 to 12.0. Reached at 11.5 it has 0.5 seconds left; reached at 13.0 it has
// none left but is still started, so the screen ends up in the state the fade leads to.
TEST_F(EventFiring, FadeReachedByACatchUpIsShortened) {
    const struct {
        const char* name;
        float reached;
        float remaining;
    } cases[] = {
        {"HalfWayThrough", 11.5f, 0.5f},
        {"AlreadyOver", 13.0f, 0.0f},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Tavik_Cutscene_System::Reset();
        // The fade lives in the global full-screen system, so the one from the previous row has to
        // go before this row checks its own.
        Tavik_FullScreenSFX_System::CancelFade();
        TestCutscene* const scene = Make("fade", 20.0f);
        auto* const fade = Add<Tavik_Cutscene_Event_Fade>(scene, 10.0f);
        fade->m_fDuration = 2.0f;
        fade->m_uFadeFlags = 0;
        scene->Initialise();
        // AdvanceToTime takes the time to reach, unlike Update, which takes a step.
        scene->AdvanceToTime(row.reached);
        EXPECT_EQ(Tavik_FullScreenSFX_System::GetFadeKind(), Tavik_FullScreenSFX_System::FADE_FROM_COLOUR);
        EXPECT_NEAR(Tavik_FullScreenSFX_System::GetRemainingFadeTime(), row.remaining, 1e-4f);
    }
}

// The earliest candidate wins for a subtitle at 4.0. A display time of 3 ends it at 7, before the
// next one at 9. A display time of 8 would last until 12, so the subtitle at 9 cuts it short. With
// neither, it lasts to the scene's end at 20, or to 3.0e38 in a scene without a duration.
TEST_F(EventFiring, SubtitleEndsAtTheNextSubtitleItsDurationOrTheEnd) {
    const struct {
        const char* name;
        float sceneDuration;
        bool later;
        float display;
        float end;
    } cases[] = {
        {"OwnDurationFirst", 20.0f, true, 3.0f, 7.0f},
        {"NextSubtitleFirst", 20.0f, true, 8.0f, 9.0f},
        {"UntilTheCutsceneEnds", 20.0f, false, 0.0f, 20.0f},
        {"NoDurationMeansNoEnd", 0.0f, false, 0.0f, 3.0e38f},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Tavik_Cutscene_System::Reset();
        TestCutscene* const scene = Make("subs", row.sceneDuration);
        auto* const subtitle = Add<Tavik_Cutscene_Event_Subtitle>(scene, 4.0f);
        subtitle->m_uTextId = 7;
        subtitle->m_fDisplayDuration = row.display;
        if (row.later) {
            Add<Tavik_Cutscene_Event_Subtitle>(scene, 9.0f)->m_uTextId = 8;
        }
        // Asked before the scene is initialised, so the end time follows from the events and the
        // scene's duration alone. The later subtitle therefore has to be added before this call.
        EXPECT_FLOAT_EQ(subtitle->GetEndTime(scene), row.end);
        scene->Initialise();
        // 4.5 lies after the start at 4.0 and before the earliest end in the table, 7.0, so the
        // first subtitle is showing in each row.
        scene->Update(4.5f);
        EXPECT_EQ(scene->GetSubtitleTextId(), 7u);
        float fade = 0.0f;
        EXPECT_TRUE(scene->GetSubtitleFade(fade));
    }
}

// The event holds degrees while the camera reports radians, hence the factor 0.017453292, which is
// pi / 180. Neither event names a target, and both cameras are expected to follow.
TEST_F(EventFiring, FieldOfViewBlendsIntoEveryCameraOfTheCutscene) {
    TestCutscene* const scene = Make("fov", 20.0f);
    Tavik_ClientCutscene_Actor_Camera* const first = AddCamera(scene, "cam_a");
    Tavik_ClientCutscene_Actor_Camera* const second = AddCamera(scene, "cam_b");
    auto* const instant = Add<Tavik_Cutscene_Event_FieldOfView>(scene, 1.0f);
    // No blend duration is set, so the value applies at once when the event fires.
    instant->m_fFieldOfView = 60.0f;
    auto* const blend = Add<Tavik_Cutscene_Event_FieldOfView>(scene, 2.0f);
    blend->m_fBlendDuration = 2.0f;
    blend->m_fFieldOfView = 80.0f;
    scene->Initialise();
    scene->Update(1.0f);
    EXPECT_NEAR(first->GetFieldOfView(), 60.0f * 0.017453292f, 1e-5f);
    EXPECT_NEAR(second->GetFieldOfView(), 60.0f * 0.017453292f, 1e-5f);
    scene->Update(2.0f);  // half way from 60 to 80
    EXPECT_NEAR(first->GetFieldOfView(), 70.0f * 0.017453292f, 1e-4f);
    // While the cameras are disabled the scene's clock runs on, here to 4.0, but the field of view
    // stays at 70.
    Tavik_ClientCutscene_Actor_Camera::Disable = true;
    scene->Update(1.0f);
    EXPECT_NEAR(first->GetFieldOfView(), 70.0f * 0.017453292f, 1e-4f);
    Tavik_ClientCutscene_Actor_Camera::Disable = false;
    // At 4.5 the blend, which ran from 2.0 to 4.0, is over. The cameras take the final 80
    // directly, although they missed the second half of the blend.
    scene->Update(0.5f);
    EXPECT_NEAR(second->GetFieldOfView(), 80.0f * 0.017453292f, 1e-4f);
}

TEST_F(EventFiring, DepthOfFieldWaitsForTheCamerasAndIsRestoredAtTheEnd) {
    // These are the values the end of the scene must bring back. They differ from the event's 5
    // and 9, so both the change and the return can be seen.
    Tavik_DepthOfField_System::SetNearAndFarZ(1.0f, 2.0f);
    TestCutscene* const scene = Make("dof", 10.0f);
    auto* const depth = Add<Tavik_Cutscene_Event_DepthOfField>(scene, 1.0f);
    depth->m_fFirstDistance = 5.0f;
    depth->m_fSecondDistance = 9.0f;
    scene->Initialise();
    Tavik_ClientCutscene_Actor_Camera::Disable = true;
    // The scene is now a second past the event's time, yet the event stays untriggered. It is held
    // back rather than skipped, and fires in the first update after the cameras are enabled.
    scene->Update(2.0f);
    EXPECT_FALSE(depth->IsTriggered());
    EXPECT_FLOAT_EQ(Tavik_DepthOfField_System::s_fCurrentNearZ, 1.0f);
    Tavik_ClientCutscene_Actor_Camera::Disable = false;
    scene->Update(0.5f);
    EXPECT_TRUE(depth->IsTriggered());
    EXPECT_FLOAT_EQ(Tavik_DepthOfField_System::s_fCurrentNearZ, 5.0f);
    EXPECT_FLOAT_EQ(Tavik_DepthOfField_System::s_fCurrentFarZ, 9.0f);
    scene->Finish();
    EXPECT_FLOAT_EQ(Tavik_DepthOfField_System::s_fCurrentNearZ, 1.0f);
    EXPECT_FLOAT_EQ(Tavik_DepthOfField_System::s_fCurrentFarZ, 2.0f);
}

// The scale set by the event has no end time of its own; finishing the scene is what brings it
// back to 1.0.
TEST_F(EventFiring, TimeScaleHoldsUntilTheCutsceneFinishes) {
    Tavik_Timers::s_fGameTimeScale = 1.0f;
    TestCutscene* const scene = Make("slow", 10.0f);
    Add<Tavik_Cutscene_Event_TimeScale>(scene, 1.0f)->m_fTimeScale = 0.25f;
    scene->Initialise();
    scene->Update(1.0f);
    EXPECT_FLOAT_EQ(Tavik_Timers::s_fGameTimeScale, 0.25f);
    scene->Finish();
    EXPECT_FLOAT_EQ(Tavik_Timers::s_fGameTimeScale, 1.0f);
}

// Covers three cases: the first camera added is active without any event, an event aimed at a
// plain actor fires without effect, and one aimed at a camera switches to it.
TEST_F(EventFiring, ChangeCameraCutsToItsCameraAndIgnoresOtherTargets) {
    TestCutscene* const scene = Make("cut", 10.0f, 3, 8);
    Tavik_ClientCutscene_Actor_Camera* const first = AddCamera(scene, "cam_a");
    Tavik_ClientCutscene_Actor_Camera* const second = AddCamera(scene, "cam_b");
    TestActor* const prop = AddActor(scene, "prop");
    auto* const toProp = Add<Tavik_Cutscene_Event_ChangeCamera>(scene, 1.0f);
    toProp->m_pxTargetActor = prop;
    auto* const cut = Add<Tavik_Cutscene_Event_ChangeCamera>(scene, 2.0f);
    cut->m_pxTargetActor = second;
    scene->Initialise();
    // A step of zero is enough to choose the starting camera.
    scene->Update(0.0f);
    EXPECT_EQ(scene->GetActiveCamera(), first);
    // At 1.5 the event aimed at the prop is due and the cut at 2.0 is not, so the first camera
    // must still be active.
    scene->Update(1.5f);
    EXPECT_EQ(scene->GetActiveCamera(), first);
    scene->Update(1.0f);
    EXPECT_EQ(scene->GetActiveCamera(), second);
}

// The two top bits of the mode word are instructions to the event and are stripped from the mode
// passed on. 0x40000000 turns root motion off and 0x80000000 plays to a position. The latter also
// clears bit 0: 0xC0000003 leaves 3, and without bit 0 that is 2.
TEST_F(EventFiring, AnimationChangeSplitsItsModeWord) {
    const struct {
        const char* name;
        uint32_t mode;
        const char* call;
        bool rootMotionOff;
    } cases[] = {
        {"Plain", 0x00000005u, "change 2 at 1.5 mode 00000005 tween 0.2", false},
        {"RootMotionOff", 0x40000001u, "change 2 at 1.5 mode 00000001 tween 0.2", true},
        {"ToPositionDropsBitZero", 0xC0000003u, "to position 2 at 1.5 mode 00000002 tween 0.2 0.25..0.75", true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Tavik_Cutscene_System::Reset();
        // The log is shared by the rows, so it must be empty before each comparison.
        Log().clear();
        TestCutscene* const scene = Make("anim", 10.0f);
        auto* const actor = new RecordingHierarchy(scene);
        ASSERT_TRUE(scene->AddActor(actor));
        auto* const event = Add<Tavik_Cutscene_Event_AnimationChange>(scene, 1.5f);
        event->m_pxTargetActor = actor;
        event->m_iAnimationIndex = 2;
        event->m_uAnimationMode = row.mode;
        event->m_fStartPosition = 0.25f;
        event->m_fEndPosition = 0.75f;
        // The event is driven by hand here, Initialise first and then Trigger, without running the
        // scene.
        event->Initialise();
        event->Trigger(scene);  // fired late: the command still carries the scheduled time
        // Compares the whole log, so a second, unwanted command would fail as well.
        EXPECT_EQ(Log(), std::vector<std::string>{row.call});
        EXPECT_EQ(actor->IsRootMotionOff(), row.rootMotionOff);
    }
}

// Uses the same two top bits as the hierarchy cases, but aimed at a camera. The event must still
// count as triggered, and the camera must end up without an animation.
TEST_F(EventFiring, CameraAnimationTakesTheWholeModeWord) {
    TestCutscene* const scene = Make("anim", 10.0f);
    Tavik_ClientCutscene_Actor_Camera* const camera = AddCamera(scene, "cam");
    auto* const event = Add<Tavik_Cutscene_Event_AnimationChange>(scene, 1.0f);
    event->m_pxTargetActor = camera;
    event->m_iAnimationIndex = 0;  // the table is empty: the camera stops its animation
    event->m_uAnimationMode = 0xC0000001u;
    event->Initialise();
    event->Trigger(scene);
    EXPECT_EQ(camera->GetCameraAnimation(), nullptr);
    EXPECT_TRUE(event->IsTriggered());
}

TEST_F(EventFiring, AnEventWithoutAnAnimationStopsTheCamerasAnimation) {
    TestCutscene* const scene = Make("pan", 10.0f);
    // The clip's pointer is kept so that the check below can tell that the camera plays this very
    // clip and not just some animation.
    Tavik_Hierarchy_Anim* const pan = animation_play_test::AnimationRegistryTest::MakeClip("camera_pan", 4.0f);
    ASSERT_NE(pan, nullptr);
    ASSERT_TRUE(scene->m_xAnimationNames.Resize(1));
    scene->m_xAnimationNames.m_pxEntries[0].Set("camera_pan");
    Tavik_ClientCutscene_Actor_Camera* const camera = AddCamera(scene, "cam");
    auto* const start = Add<Tavik_Cutscene_Event_AnimationChange>(scene, 1.0f);
    start->m_pxTargetActor = camera;
    start->m_iAnimationIndex = 0;
    auto* const stop = Add<Tavik_Cutscene_Event_AnimationChange>(scene, 2.0f);
    stop->m_pxTargetActor = camera;
    stop->m_iAnimationIndex = -1;
    scene->Initialise();

    // 1.5 lies between the two events, so only the start has fired; the next step reaches 2.5,
    // past the stop.
    scene->Update(1.5f);
    EXPECT_EQ(camera->GetCameraAnimation(), pan) << "the first event starts the pan";
    scene->Update(1.0f);
    EXPECT_TRUE(stop->IsTriggered());
    EXPECT_EQ(camera->GetCameraAnimation(), nullptr) << "index -1 stops it";
    // Finishes the scene before the clips are released, so the cutscene is done with them first.
    scene->Finish();
    Tavik_Animation_System::s_xHandler.ReleaseAll();
}

// The timed event starts at 1.0 and lasts 2.0, so it is due for removal at 3.0 and goes in the
// update that reaches 3.5. The one without a duration is played with the self-removing mode
// instead, and neither its event nor Finish removes it. Both plays return handle 7, so a single
// "remove 7" proves a single removal.
TEST_F(EventFiring, SecondaryAnimationIsRemovedAfterItsDurationOnly) {
    TestCutscene* const scene = Make("anim", 10.0f);
    auto* const actor = new RecordingHierarchy(scene);
    ASSERT_TRUE(scene->AddActor(actor));
    auto* const timed = Add<Tavik_Cutscene_Event_SecondaryAnimation>(scene, 1.0f);
    timed->m_pxTargetActor = actor;
    timed->m_iAnimationIndex = 1;
    timed->m_fDuration = 2.0f;
    auto* const endless = Add<Tavik_Cutscene_Event_SecondaryAnimation>(scene, 1.0f);
    endless->m_pxTargetActor = actor;
    endless->m_iAnimationIndex = 3;
    endless->m_fWeight = 0.5f;
    scene->Initialise();
    // Cleared after Initialise, so the comparison covers only what the updates and the finish do.
    Log().clear();
    scene->Update(1.0f);
    scene->Update(1.5f);
    scene->Update(1.0f);
    scene->Finish();
    EXPECT_EQ(Log(), (std::vector<std::string>{"secondary 1 at 1 mode 00000001 tween 0 weight 1",
                                               "secondary 3 at 1 mode 00000001 tween 0 weight 0.5 removes itself",
                                               "remove 7"}));
}

// The same two events on a real client actor: the one without a duration plays with the animation's
// auto-remove mode and leaves the actor once its clip ends; the timed one plays without it and goes when
// the event removes it.
TEST_F(EventFiring, ASecondaryAnimationWithoutADurationRemovesItselfFromAClientActor) {
    // The clip is one second long and starts at 0.5, so it ends at 1.5, well before the timed
    // event's end at 3.5.
    TestCutscene* const scene = Make("anim", 10.0f);
    Tavik_ClientCutscene_Actor_Hierarchy* const actor = AddSoldier(scene, "wave", 1.0f);
    const struct {
        const char* name;
        float duration;
        bool autoRemove;
    } rows[] = {{"no duration", 0.0f, true}, {"timed", 3.0f, false}};
    std::vector<Tavik_Cutscene_Event_SecondaryAnimation*> events;
    for (const auto& row : rows) {
        auto* const event = Add<Tavik_Cutscene_Event_SecondaryAnimation>(scene, 0.5f);
        event->m_pxTargetActor = actor;
        event->m_iAnimationIndex = 1;
        // With a mode of 0, the auto-remove flag found below has to come from the missing duration
        // and not from the mode.
        event->m_uAnimationMode = 0;
        event->m_fDuration = row.duration;
        events.push_back(event);
    }
    scene->Initialise();
    scene->Update(0.5f);
    Tavik_Animation* const animation = actor->GetAnimation();
    ASSERT_NE(animation, nullptr);
    std::vector<uint32_t> flags;
    // The list also holds the actor's main "idle" animation, which is primary and is left out of
    // the count.
    for (const Tavik_AnimationStatus* status = animation->GetStatusList(); status != nullptr; status = status->m_pxNext) {
        if (!status->IsPrimary()) {
            flags.push_back(status->m_uFlags & Tavik_AnimationStatus::FLAG_AUTO_REMOVE);
        }
    }
    ASSERT_EQ(flags.size(), 2u);
    int32_t autoRemoving = 0;
    for (uint32_t flag : flags) {
        autoRemoving += flag != 0 ? 1 : 0;
    }
    EXPECT_EQ(autoRemoving, 1);
    // Past the one-second clip the self-removing one is gone; the timed one stays until 3.5.
    for (int32_t step = 0; step < 8; ++step) {
        // Eight steps of 0.25 take the scene from 0.5 to 2.5, after the clip's end at 1.5 and
        // before the timed removal at 3.5.
        ++Tavik_Timers::s_uFrameNumber;  // an animation advances once a frame
        scene->Update(0.25f);
    }
    int32_t remaining = 0;
    for (const Tavik_AnimationStatus* status = animation->GetStatusList(); status != nullptr; status = status->m_pxNext) {
        remaining += status->IsPrimary() ? 0 : 1;
    }
    EXPECT_EQ(remaining, 1);
    scene->Finish();
    Tavik_Animation_System::s_xHandler.ReleaseAll();
}

// A client actor's animation runs on the cutscene's clock: it advances by the cutscene's step, not the
// game's, once per step however often it is asked; a change fired late starts on schedule (a negative
// delay), and a standing track leaves the clip's own speed alone.
TEST_F(EventFiring, AClientActorsAnimationAdvancesByCutsceneTimeOncePerStep) {
    TestCutscene* const scene = Make("timing", 10.0f);
    Tavik_ClientCutscene_Actor_Hierarchy* const actor = AddSoldier(scene, "walk", 4.0f);
    Tavik_Timers::s_fGameTime = 0.5f;  // the game's step differs from the cutscene's
    scene->Initialise();
    Tavik_Animation* const animation = actor->GetAnimation();
    ASSERT_NE(animation, nullptr);
    // Kept to show later that the standing track has not stretched the clip.
    const float clipDuration = animation->GetPrimaryStatus()->GetDuration();

    // The status keeps its time as a share of the four-second clip.
    ++Tavik_Timers::s_uFrameNumber;
    scene->Update(0.25f);
    EXPECT_FLOAT_EQ(animation->GetPrimaryStatus()->GetTime(), 0.25f / 4.0f);
    // The frame number moves on but the cutscene does not. The once-a-frame rule would allow
    // another advance here, so only the cutscene's own step can hold the time still.
    ++Tavik_Timers::s_uFrameNumber;
    actor->UpdateAnimTimers();
    actor->Render();
    EXPECT_FLOAT_EQ(animation->GetPrimaryStatus()->GetTime(), 0.25f / 4.0f) << "asked again in the same cutscene step";
    ++Tavik_Timers::s_uFrameNumber;
    scene->Update(0.25f);
    EXPECT_FLOAT_EQ(animation->GetPrimaryStatus()->GetTime(), 0.5f / 4.0f);
    EXPECT_EQ(animation->GetPrimaryStatus()->GetDuration(), clipDuration);

    // The scene stands at 0.5 and the change was due at 0.4, so the new clip starts with a delay
    // of 0.4 - 0.5 = -0.1.
    actor->ChangeAnimation(1, 0.4f, 1, 0.0f);
    ASSERT_NE(animation->GetPrimaryStatus(), nullptr);
    EXPECT_EQ(animation->GetPrimaryStatus()->GetAnim()->m_xName.GetTextOrEmpty(), std::string("walk"));
    EXPECT_FLOAT_EQ(animation->GetPrimaryStatus()->GetTimeDelay(), -0.1f);
    scene->Finish();
    Tavik_Animation_System::s_xHandler.ReleaseAll();
}

// The first four lines of the expected log come from the three events on attachment 4, one of
// which switches it twice. The next four come from the records for attachment 5.
TEST_F(EventFiring, AttachmentKindsSwitchTheirAttachmentOnTheirActor) {
    TestCutscene* const scene = Make("attach", 10.0f);
    auto* const actor = new RecordingHierarchy(scene);
    ASSERT_TRUE(scene->AddActor(actor));
    ASSERT_TRUE(actor->MakeAttachmentSlots(2));
    ASSERT_TRUE(actor->AddAttachment(new RecordingAttachment(actor, 4)));
    ASSERT_TRUE(actor->AddAttachment(new RecordingAttachment(actor, 5)));
    for (int32_t type : {6, 11, 7}) {
        auto* const event = new Tavik_Cutscene_Event_Attachment(scene, type);
        event->m_pxTargetActor = actor;
        event->m_uAttachmentId = 4;
        event->Initialise();
        event->Trigger(scene);
        // These events were never added to the scene, so the test has to delete them itself.
        delete event;
    }
    Tavik_Cutscene_Event_AttachmentControl control(scene);
    control.m_pxTargetActor = actor;
    // The record array must have its size before the records are written.
    ASSERT_TRUE(control.SetRecordCount(4));
    control.m_pxRecords[0] = {5, 1};
    control.m_pxRecords[1] = {5, 3};
    // Action 9 is not one the event acts on: the log has no line for attachment 4 among those for
    // attachment 5.
    control.m_pxRecords[2] = {4, 9};
    control.m_pxRecords[3] = {5, 2};
    control.Trigger(scene);
    Tavik_Cutscene_Event_TextureAnimation texture(scene);
    texture.m_pxTargetActor = actor;
    texture.m_iSequence = 2;
    texture.m_uTextureFlags = 3;
    texture.Trigger(scene);
    EXPECT_EQ(Log(), (std::vector<std::string>{"attachment 4 on", "attachment 4 off", "attachment 4 on",
                                               "attachment 4 off", "attachment 5 on", "attachment 5 off",
                                               "attachment 5 on", "attachment 5 off", "texture 2 1 3"}));
}

// The events share one time and must go out in the order they were added. The event with block 1
// is added first, so the queue has to read 1 and then 0, which sorting by block number would
// reverse.
TEST_F(EventFiring, TriggerEventsSendTheirBlocksOnTheServerInListOrder) {
    Tavik_StaticMessage_System::Initialise();
    // Delayed messages wait in the queue, which shows which blocks went out and in what order.
    ASSERT_TRUE(trigger_test::LoadStaticMessages({{trigger_test::MessageTo(50, 40, 5.0f)},
                                                  {trigger_test::MessageTo(51, 41, 5.0f)}}));
    const Tavik_ProjectMessageHandler saved = Tavik_Network::s_pfnProject_ServerMessageHandler;
    TestCutscene* const scene = Make("trig", 10.0f);
    auto* const second = Add<Tavik_Cutscene_Event_Trigger>(scene, 1.0f);
    second->m_usMessageBlock = 1;
    auto* const first = Add<Tavik_Cutscene_Event_Trigger>(scene, 1.0f);
    first->m_usMessageBlock = 0;
    Add<Tavik_Cutscene_Event_Trigger>(scene, 1.0f);  // no block
    // Without a server handler the events must send nothing, so the queue stays empty although
    // their time has come.
    Tavik_Network::s_pfnProject_ServerMessageHandler = nullptr;
    scene->Initialise();
    scene->Update(1.0f);
    EXPECT_EQ(Tavik_StaticMessage_System::s_xHandler.GetQueuedCount(), 0u);
    Tavik_Network::s_pfnProject_ServerMessageHandler = &ServerHandler;
    // Initialising again re-arms the events that the first run used up, and the step of 1.0
    // reaches them once more.
    scene->Initialise();
    scene->Update(1.0f);
    // Put back before the assertion below, which leaves the test on failure and would otherwise
    // keep the test's handler installed.
    Tavik_Network::s_pfnProject_ServerMessageHandler = saved;
    // Two messages from three events: the one without a block adds nothing.
    ASSERT_EQ(Tavik_StaticMessage_System::s_xHandler.GetQueuedCount(), 2u);
    EXPECT_EQ(Tavik_StaticMessage_System::s_xHandler.GetRecord(0).m_usBlock, 1u);
    EXPECT_EQ(Tavik_StaticMessage_System::s_xHandler.GetRecord(1).m_usBlock, 0u);
    EXPECT_EQ(Tavik_StaticMessage_System::s_xHandler.GetRecord(0).m_uSourceGuid, 999u);
    // The cleanup makes the event give up its block, so its number is no longer 1 afterwards.
    second->PreDestructionCleanup(scene);
    EXPECT_EQ(second->m_usMessageBlock, 0xFFFFu);
    Tavik_StaticMessage_System::Shutdown();
}

}  // namespace Tavik_Cutscene_Event_Firing_test_scope
}  // namespace
