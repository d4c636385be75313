// What the engine's event kinds do when they fire: loops, fades, subtitles, the field of view, depth of
// field, the time scale and the camera cut.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/cutscene/Tavik_Cutscene_Event_Kinds.h"
#include "engine/render/Tavik_DepthOfField_System.h"
#include "engine/render/Tavik_FullScreenSFX_System.h"
#include "tests/engine/cutscene/CutsceneTestSupport.h"

namespace {

using namespace cutscene_test;

class EventFiring : public CutsceneTest {
protected:
    void SetUp() override {
        CutsceneTest::SetUp();
        Tavik_FullScreenSFX_System::Initialise();
        Tavik_DepthOfField_System::Reset();
        m_fSavedScale = Tavik_Timers::s_fGameTimeScale;
    }
    void TearDown() override {
        Tavik_FullScreenSFX_System::CancelFade();
        Tavik_DepthOfField_System::Reset();
        Tavik_Timers::s_fGameTimeScale = m_fSavedScale;
        CutsceneTest::TearDown();
    }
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

    float m_fSavedScale = 1.0f;
};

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
        TestCutscene* const scene = Make("loop", 0.0f, 2, 8);
        TestEvent* const before = AddEvent(scene, "before", 4.0f);
        TestEvent* const inside = AddEvent(scene, "inside", 6.0f);
        auto* const loop = Add<Tavik_Cutscene_Event_LoopBack>(scene, 8.0f);
        loop->m_fLoopLength = 3.0f;
        TestEvent* const after = AddEvent(scene, "after", 9.0f);
        scene->Initialise();
        scene->Update(row.firstUpdate);
        EXPECT_EQ(before->m_iPerformed, 1);
        EXPECT_FALSE(inside->IsTriggered());
        EXPECT_FLOAT_EQ(inside->GetTriggerTime(), 6.0f + row.shift);
        EXPECT_FLOAT_EQ(loop->GetTriggerTime(), 8.0f + row.shift);
        EXPECT_FLOAT_EQ(after->GetTriggerTime(), 9.0f + row.shift);
        EXPECT_FALSE(before->GetTriggerTime() != 4.0f);
    }
}

TEST_F(EventFiring, LoopBackRepeatsFollowEachOther) {
    TestCutscene* const scene = Make("loop", 0.0f, 2, 8);
    TestEvent* const inside = AddEvent(scene, "inside", 6.0f);
    auto* const loop = Add<Tavik_Cutscene_Event_LoopBack>(scene, 8.0f);
    loop->m_fLoopLength = 3.0f;
    scene->Initialise();
    scene->Update(8.0f);  // the loop-back fires and re-arms 6.0 at 9.0, itself at 11.0
    scene->Update(1.0f);
    EXPECT_EQ(inside->m_iPerformed, 2);
    scene->Update(2.0f);  // 11.0: the second repeat
    EXPECT_FLOAT_EQ(inside->GetTriggerTime(), 12.0f);
    EXPECT_FLOAT_EQ(loop->GetTriggerTime(), 14.0f);
}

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
        loop->m_iLoopStartEvent = row.index;
        scene->Initialise();
        scene->Update(8.0f);
        EXPECT_FLOAT_EQ(inside->GetTriggerTime(), 6.0f + row.shift);
    }
}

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
        Tavik_Cutscene_Event_Fade fade(nullptr);
        fade.m_fRed = row.red;
        fade.m_fGreen = row.green;
        fade.m_fBlue = row.blue;
        EXPECT_EQ(fade.GetColour(), row.colour);
    }
}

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
        Tavik_FullScreenSFX_System::CancelFade();
        TestCutscene* const scene = Make("fade", 20.0f);
        auto* const fade = Add<Tavik_Cutscene_Event_Fade>(scene, 10.0f);
        fade->m_fDuration = 2.0f;
        fade->m_uFadeFlags = 0;
        scene->Initialise();
        scene->AdvanceToTime(row.reached);
        EXPECT_EQ(Tavik_FullScreenSFX_System::GetFadeKind(), Tavik_FullScreenSFX_System::FADE_FROM_COLOUR);
        EXPECT_NEAR(Tavik_FullScreenSFX_System::GetRemainingFadeTime(), row.remaining, 1e-4f);
    }
}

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
        EXPECT_FLOAT_EQ(subtitle->GetEndTime(scene), row.end);
        scene->Initialise();
        scene->Update(4.5f);
        EXPECT_EQ(scene->GetSubtitleTextId(), 7u);
        float fade = 0.0f;
        EXPECT_TRUE(scene->GetSubtitleFade(fade));
    }
}

TEST_F(EventFiring, FieldOfViewBlendsIntoEveryCameraOfTheCutscene) {
    TestCutscene* const scene = Make("fov", 20.0f);
    Tavik_ClientCutscene_Actor_Camera* const first = AddCamera(scene, "cam_a");
    Tavik_ClientCutscene_Actor_Camera* const second = AddCamera(scene, "cam_b");
    auto* const instant = Add<Tavik_Cutscene_Event_FieldOfView>(scene, 1.0f);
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
    Tavik_ClientCutscene_Actor_Camera::Disable = true;
    scene->Update(1.0f);
    EXPECT_NEAR(first->GetFieldOfView(), 70.0f * 0.017453292f, 1e-4f);
    Tavik_ClientCutscene_Actor_Camera::Disable = false;
    scene->Update(0.5f);
    EXPECT_NEAR(second->GetFieldOfView(), 80.0f * 0.017453292f, 1e-4f);
}

TEST_F(EventFiring, DepthOfFieldWaitsForTheCamerasAndIsRestoredAtTheEnd) {
    Tavik_DepthOfField_System::SetNearAndFarZ(1.0f, 2.0f);
    TestCutscene* const scene = Make("dof", 10.0f);
    auto* const depth = Add<Tavik_Cutscene_Event_DepthOfField>(scene, 1.0f);
    depth->m_fFirstDistance = 5.0f;
    depth->m_fSecondDistance = 9.0f;
    scene->Initialise();
    Tavik_ClientCutscene_Actor_Camera::Disable = true;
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
    scene->Update(0.0f);
    EXPECT_EQ(scene->GetActiveCamera(), first);
    scene->Update(1.5f);
    EXPECT_EQ(scene->GetActiveCamera(), first);
    scene->Update(1.0f);
    EXPECT_EQ(scene->GetActiveCamera(), second);
}

}  // namespace
