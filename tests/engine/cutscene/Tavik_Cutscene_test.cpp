/*
 * Drives whole cutscenes through start, update, time jumps, skip and finish, and checks what their
 * actors and events were told. A scene is made, filled and then initialised; after that its clock
 * moves, and the test actors and events note what happens to them in counters and a shared log.
 * Reaching the end, looping, catching up and skipping are different ways of moving that one clock.
 * The last test covers the growing name table on its own.
 */
#include "engine/cutscene/Tavik_Cutscene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/engine/cutscene/CutsceneTestSupport.h"

namespace {
namespace Tavik_Cutscene_test_scope {

using namespace cutscene_test;

using Cutscene = CutsceneTest;

TEST_F(Cutscene, ReachesItsDurationAndEndsOnTheNextUpdate) {
    TestCutscene* const scene = Make("scene", 2.0f);
    TestActor* const actor = AddActor(scene, "a");
    AddEvent(scene, "late", 1.9f);
    scene->Initialise();
    // Four half seconds bring the clock to exactly 2, and the scene still plays there. The end
    // comes with the fifth update, which finishes the event before the actor.
    for (int call = 1; call <= 4; ++call) {
        scene->Update(0.5f);
        EXPECT_TRUE(scene->IsPlaying()) << call;
    }
    EXPECT_FLOAT_EQ(scene->GetCurrentTime(), 2.0f);
    EXPECT_FLOAT_EQ(actor->m_fTime, 2.0f);
    Log().clear();
    scene->Update(0.5f);
    EXPECT_FALSE(scene->IsPlaying());
    EXPECT_EQ(scene->m_iEndTasks, 1);
    EXPECT_EQ(Log(), (std::vector<std::string>{"event finish late", "finish a"}));
}

TEST_F(Cutscene, LoopWrapsAndStaysCurrent) {
    TestCutscene* const scene = Make("loop", 2.0f);
    TestActor* const actor = AddActor(scene, "a");
    scene->SetFlags(scene->GetFlags() | Tavik_Cutscene::kFlagLoop);
    scene->Initialise();
    Tavik_Cutscene_System::Update();
    scene->Update(1.75f);
    // 1.75 + 0.5 = 2.25 passes the end by 0.25, and that remainder is kept.
    scene->Update(0.5f);
    EXPECT_TRUE(scene->IsPlaying());
    EXPECT_NEAR(scene->GetCurrentTime(), 0.25f, 1e-6f);
    EXPECT_NEAR(actor->m_fTime, 0.25f, 1e-6f);
    Tavik_Cutscene_System::Update();
    EXPECT_TRUE(IsCurrent(scene));
    // A step of many loops wraps at once.
    scene->Update(2.0e6f + 0.5f);
    EXPECT_LT(scene->GetCurrentTime(), 2.0f);
    EXPECT_GE(scene->GetCurrentTime(), 0.0f);
}

TEST_F(Cutscene, BadDurationsAndStartTimesAreZero) {
    TestCutscene* const scene = Make("bad", 0.0f);
    // NaN has to be caught separately from negative values, since a test such as value < 0 is
    // false for it.
    for (float bad : {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        scene->SetDuration(bad);
        EXPECT_EQ(scene->GetDuration(), 0.0f);
        scene->SetStartTime(bad);
        EXPECT_EQ(scene->GetStartTime(), 0.0f);
    }
}

TEST_F(Cutscene, AdvanceToTimeCatchesUpOrRestarts) {
    TestCutscene* const scene = Make("scene", 10.0f);
    TestEvent* const early = AddEvent(scene, "early", 1.0f);
    TestEvent* const shy = AddEvent(scene, "shy", 2.0f);
    shy->m_uEventFlags = Tavik_Cutscene_Event::kFlagNotDuringCatchUp;
    scene->Initialise();
    scene->AdvanceToTime(5.0f);
    EXPECT_FLOAT_EQ(scene->GetCurrentTime(), 5.0f);
    EXPECT_EQ(early->m_iPerformed, 1);
    // The catch-up marks this event as triggered without performing it.
    EXPECT_EQ(shy->m_iPerformed, 0);
    EXPECT_TRUE(shy->IsTriggered());
    EXPECT_FALSE(scene->IsCatchingUp());

    scene->AdvanceToTime(3.0f);  // back: restarts, then catches up again
    EXPECT_FLOAT_EQ(scene->GetCurrentTime(), 3.0f);
    EXPECT_EQ(early->m_iPerformed, 2);
    EXPECT_EQ(shy->m_iPerformed, 0);

    scene->Finish();
    scene->Initialise();
    // The new start has cleared the triggered mark, so when the clock passes 2.0 in an ordinary
    // update the event is performed.
    scene->Update(2.5f);
    EXPECT_EQ(shy->m_iPerformed, 1) << "an ordinary update performs it after a new start";
}

TEST_F(Cutscene, SkipSendsTheEndBlockOnlyWhenTheCutsceneHasAnEnd) {
    // A duration of 0 means no end, so the skip has nowhere to jump to and the scene stops without
    // its end tasks. With 4 seconds the skip passes 3.9 and performs the event there.
    TestCutscene* const endless = Make("endless", 0.0f);
    endless->Initialise();
    endless->SkipToEndOfCutscene();
    EXPECT_FALSE(endless->IsPlaying());
    EXPECT_EQ(endless->m_iEndTasks, 0);

    TestCutscene* const ended = Make("ended", 4.0f);
    TestEvent* const last = AddEvent(ended, "last", 3.9f);
    ended->Initialise();
    ended->SkipToEndOfCutscene();
    EXPECT_FALSE(ended->IsPlaying());
    EXPECT_EQ(ended->m_iEndTasks, 1);
    EXPECT_EQ(last->m_iPerformed, 1);
}

TEST_F(Cutscene, StartTimeCatchesUpAtEveryStart) {
    TestCutscene* const scene = Make("late", 10.0f);
    TestEvent* const event = AddEvent(scene, "e", 2.0f);
    scene->SetStartTime(3.0f);
    // Initialise itself moves the clock to 3, past the event at 2, without any update.
    scene->Initialise();
    EXPECT_FLOAT_EQ(scene->GetCurrentTime(), 3.0f);
    EXPECT_EQ(event->m_iPerformed, 1);
}

TEST_F(Cutscene, DurationFromTracksTakesTheLatestLastPoint) {
    TestCutscene* const scene = Make("tracks", 1.0f);
    AddActor(scene, "a", Tavik_Cutscene_Actor::kKindShape, 3.0f);
    AddActor(scene, "b", Tavik_Cutscene_Actor::kKindShape, 4.5f);
    scene->SetFlags(scene->GetFlags() | Tavik_Cutscene::kFlagDurationFromTracks);
    scene->Initialise();
    EXPECT_FLOAT_EQ(scene->GetDuration(), 4.5f);
}

TEST_F(Cutscene, CameraFlagIsClearedByTheCutsceneThatSetItEvenWhenCameraControlWasSwitchedOff) {
    TestCutscene* const scene = Make("camera", 0.0f);
    AddActor(scene, "cam", Tavik_Cutscene_Actor::kKindCamera);
    scene->Initialise();
    EXPECT_TRUE(Tavik_Render::s_bCutsceneHasCameraControl);
    // Set while the scene holds the camera. Finish must still give back what this scene took, or
    // the flag would stay set with no cutscene playing.
    Tavik_ClientCutscene_Actor_Camera::Disable = true;  // a kill move begins
    scene->Finish();
    EXPECT_FALSE(Tavik_Render::s_bCutsceneHasCameraControl);

    // While disabled a start takes neither the camera nor the bars.
    scene->Initialise();
    EXPECT_FALSE(Tavik_Render::s_bCutsceneHasCameraControl);
    EXPECT_FALSE(scene->ShouldRenderWidescreenBars());
}

TEST_F(Cutscene, SubtitleFadesInAndOutOverAQuarterSecond) {
    TestCutscene* const scene = Make("subs", 0.0f);
    scene->Initialise();
    scene->SetSubtitle(5, 1.0f);
    // The fade is the smaller of the time gone and the time left, divided by 0.25 and capped at 1:
    // at 0.75 that is 0.25 / 0.25 = 1, at 1.0 it is 0. The moment 1.0 still counts as shown, 1.01
    // does not.
    const struct {
        float at;
        float fade;
    } cases[] = {{0.0f, 0.0f}, {0.25f, 1.0f}, {0.5f, 1.0f}, {0.75f, 1.0f}, {1.0f, 0.0f}};
    float now = 0.0f;
    for (const auto& row : cases) {
        scene->Update(row.at - now);
        now = row.at;
        float fade = -1.0f;
        EXPECT_TRUE(scene->GetSubtitleFade(fade)) << row.at;
        EXPECT_NEAR(fade, row.fade, 1e-5f) << row.at;
        EXPECT_EQ(std::lround(255.0f * fade), row.fade > 0.5f ? 255 : 0);
    }
    scene->Update(0.01f);
    float fade = 0.0f;
    EXPECT_FALSE(scene->GetSubtitleFade(fade));
}

TEST_F(Cutscene, ActiveCameraNeedsAPlayingCutsceneAndACamera) {
    TestCutscene* const scene = Make("cams", 0.0f);
    auto* const camera = new Tavik_Cutscene_Actor_Camera(scene);
    ASSERT_TRUE(scene->AddActor(camera));
    EXPECT_FALSE(scene->SetActiveCamera(camera)) << "not playing";
    scene->Initialise();
    EXPECT_FALSE(scene->SetActiveCamera(nullptr));
    EXPECT_TRUE(scene->SetActiveCamera(camera));
    EXPECT_EQ(scene->GetActiveCamera(), camera);
}

TEST_F(Cutscene, OnlyTheSlotsThatWereFilledAreCalled) {
    TestCutscene* const scene = Make("sparse", 0.0f, 4, 4);
    AddActor(scene, "only");
    EXPECT_EQ(scene->GetActorCount(), 1);
    scene->Initialise();
    scene->Update(0.5f);
    scene->Render();
    EXPECT_EQ(Log(), (std::vector<std::string>{"init only"}));
    EXPECT_FALSE(scene->AllocateSlots(-1, 0));
    EXPECT_FALSE(scene->AllocateSlots(0, 1025));
}

// A table's first eight entries live in the table itself: growing past them keeps every entry, and a
// resize back into them drops what the larger table held.
TEST(CutsceneNameTable, EntriesSurviveGrowingPastTheTablesOwnRoom) {
    Tavik_Cutscene_StringTable table;
    ASSERT_EQ(table.m_iCapacity, Tavik_Cutscene_StringTable::kInitialCapacity);
    for (int32_t index = 0; index < table.m_iCapacity; ++index) {
        ASSERT_TRUE(table.m_pxEntries[index].Set(std::to_string(index).c_str()));
    }
    EXPECT_EQ(table.FirstEmptySlot(), -1);
    ASSERT_TRUE(table.Grow());
    // Growing doubles the 8 entries to 16, so the first free slot is 8.
    ASSERT_EQ(table.m_iCapacity, 16);
    EXPECT_STREQ(table.Get(7), "7");
    EXPECT_EQ(table.FirstEmptySlot(), 8);
    ASSERT_TRUE(table.m_pxEntries[15].Set("last"));
    ASSERT_TRUE(table.Resize(3));
    // The shrunk table starts out empty: entries 0 to 2 are gone as well.
    EXPECT_EQ(table.HighestStoredIndex(), -1);
    EXPECT_STREQ(table.Get(15), nullptr) << "outside reads the first entry, empty now";
    ASSERT_TRUE(table.Resize(0));
    EXPECT_EQ(table.Get(0), nullptr);
    ASSERT_TRUE(table.Grow());
    // Doubling 0 would stay 0, so growing from nothing starts again at the initial capacity.
    EXPECT_EQ(table.m_iCapacity, Tavik_Cutscene_StringTable::kInitialCapacity);
    EXPECT_EQ(table.HighestStoredIndex(), -1);
}

}  // namespace Tavik_Cutscene_test_scope
}  // namespace
