#include "engine/cutscene/Tavik_Cutscene_Event.h"

#include <gtest/gtest.h>

#include "tests/engine/cutscene/CutsceneTestSupport.h"

namespace {
namespace Tavik_Cutscene_Event_test_scope {

using namespace cutscene_test;

using CutsceneEvent = CutsceneTest;

TEST_F(CutsceneEvent, TimeEventFiresOnceOnTheFirstUpdateAtOrAfterItsTime) {
    TestCutscene* const scene = Make("scene", 0.0f);
    TestEvent* const event = AddEvent(scene, "two", 2.0f);
    TestEvent* const zero = AddEvent(scene, "zero", 0.0f);
    scene->Initialise();
    scene->Update(0.0f);
    EXPECT_EQ(zero->m_iPerformed, 1);
    scene->Update(1.98f);
    EXPECT_EQ(event->m_iPerformed, 0);
    scene->Update(0.03f);
    EXPECT_EQ(event->m_iPerformed, 1);
    scene->Update(1.0f);
    EXPECT_EQ(event->m_iPerformed, 1);
}

TEST_F(CutsceneEvent, EventsPassedInOneUpdateFireInListOrder) {
    TestCutscene* const scene = Make("scene", 0.0f);
    AddEvent(scene, "five", 5.0f);
    AddEvent(scene, "four", 4.0f);
    scene->Initialise();
    Log().clear();
    scene->Update(6.0f);
    EXPECT_EQ(Log(), (std::vector<std::string>{"fire five", "fire four"}));
}

TEST_F(CutsceneEvent, ConditionsNameBitsOneToThirtyTwo) {
    const struct {
        const char* name;
        int32_t condition;
        uint32_t mask;
        bool performs;
    } cases[] = {
        {"ThreeBlocked", 3, 0xFFFFFFFBu, false},
        {"ThreeAllowed", 3, 0x4u, true},
        {"NoCondition", 0, 0u, true},
        {"FortyNamesNoBit", 40, 0xFFFFFFFFu, false},
        {"SixtyFiveIsBitZero", 65, 0x1u, true},
        {"Negative", -1, 0xFFFFFFFFu, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Tavik_Cutscene_System::Reset();
        TestCutscene* const scene = Make("scene", 0.0f);
        TestEvent* const event = AddEvent(scene, "e", 1.0f);
        event->m_iCondition = row.condition;
        scene->Initialise();
        scene->SetConditionMask(row.mask);
        scene->Update(1.0f);
        EXPECT_EQ(event->m_iPerformed, row.performs ? 1 : 0);
        EXPECT_TRUE(event->IsTriggered()) << "consumed either way";
        scene->SetConditionMask(0xFFFFFFFFu);
        scene->Update(1.0f);
        EXPECT_EQ(event->m_iPerformed, row.performs ? 1 : 0) << "a later condition does not bring it back";
    }
}

TEST_F(CutsceneEvent, FrameFlagEventWaitsItsTimeBeforeTestingTheFlagsAgain) {
    TestCutscene* const scene = Make("scene", 0.0f);
    TestActor* const source = AddActor(scene, "source");
    TestEvent* const event = AddEvent(scene, "flag", 0.5f);
    event->m_pxFlagSourceActor = source;
    event->m_uFrameFlagMask = 0x2;
    scene->Initialise();

    source->m_uFrameFlags = 0x1;
    scene->Update(0.1f);
    EXPECT_EQ(event->m_iPerformed, 0) << "unmasked flag";
    source->m_uFrameFlags = 0x2;
    scene->Update(0.1f);  // t = 0.2
    EXPECT_EQ(event->m_iPerformed, 1);
    EXPECT_FLOAT_EQ(event->GetTriggerTime(), 0.7f);
    scene->Update(0.5f);  // t = 0.7: not past 0.7 yet
    EXPECT_TRUE(event->IsTriggered());
    scene->Update(0.1f);  // t = 0.8: re-armed
    EXPECT_FALSE(event->IsTriggered());
    EXPECT_EQ(event->m_iPerformed, 1);
    scene->Update(0.1f);  // flags tested again
    EXPECT_EQ(event->m_iPerformed, 2);
}

TEST_F(CutsceneEvent, FactoryKnowsTheEngineKindsOnly) {
    TestCutscene* const scene = Make("scene", 0.0f);
    // The engine's own answers, without the game's kinds.
    const Tavik_Cutscene_Event::ProjectHooks saved = Tavik_Cutscene_Event::s_xProjectHooks;
    Tavik_Cutscene_Event::s_xProjectHooks.pfnProject_AllocateEvent = nullptr;
    for (int32_t type : {0, 4, 19}) {
        Tavik_Cutscene_Event* const event = Tavik_Cutscene_Event::AllocateEvent(type, scene);
        ASSERT_NE(event, nullptr) << type;
        EXPECT_EQ(event->GetType(), type);
        delete event;
    }
    for (int32_t type : {-1, 20, 999, 1000}) {
        EXPECT_EQ(Tavik_Cutscene_Event::AllocateEvent(type, scene), nullptr) << type;
    }
    Tavik_Cutscene_Event::s_xProjectHooks = saved;
}

TEST_F(CutsceneEvent, SendAllMessagesTriggersTheTriggerEventsThatMayRunInCatchUp) {
    TestCutscene* const scene = Make("scene", 0.0f);
    auto* const trigger = new TestEvent(scene, "trigger", 9.0f, Tavik_Cutscene_Event::kTypeTrigger);
    auto* const shy = new TestEvent(scene, "shy", 9.0f, Tavik_Cutscene_Event::kTypeTrigger);
    auto* const other = new TestEvent(scene, "other", 9.0f);
    shy->m_uEventFlags = Tavik_Cutscene_Event::kFlagNotDuringCatchUp;
    ASSERT_TRUE(scene->AddEvent(trigger) && scene->AddEvent(shy) && scene->AddEvent(other));
    scene->SendAllMessages();
    EXPECT_EQ(Log(), (std::vector<std::string>{"fire trigger"}));
    EXPECT_EQ(scene->m_iEndTasks, 1);
    EXPECT_FALSE(scene->IsPlaying());
}

}  // namespace Tavik_Cutscene_Event_test_scope
}  // namespace
