// Shared fixtures of the cutscene tests: an actor and an event that record what the cutscene asks of
// them, a cutscene built from them, and a clean cutscene system around each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Chunk_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_Actor.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Camera.h"
#include "engine/cutscene/Tavik_Cutscene_Event.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Render.h"

namespace cutscene_test {

// Every TestActor and TestEvent writes to this one list, so a test can compare the order of calls
// across parts. As a static inside an inline function it is the same list in every source file
// that includes the header, and its lines stay until CutsceneTest::SetUp clears them.
inline std::vector<std::string>& Log() {
    static std::vector<std::string> s_aLog;
    return s_aLog;
}

// Stands in for a real actor. Initialise, Finish and Update do not call the base class, so a test
// sees just the log lines and the time kept here. The last point time is handed back exactly as
// given to the constructor.
class TestActor : public Tavik_Cutscene_Actor {
public:
    TestActor(Tavik_Cutscene* cutscene, const char* name, int32_t kind = kKindShape, float lastPointTime = 0.0f)
        : Tavik_Cutscene_Actor(kind, cutscene), m_fLastPointTime(lastPointTime) {
        m_xName.Set(name);
    }
    // Setting the time back to zero means that m_fTime after a replay covers the latest run alone.
    void Initialise() override {
        m_fTime = 0.0f;
        Log().push_back(std::string("init ") + m_xName.GetText());
    }
    void Finish() override { Log().push_back(std::string("finish ") + m_xName.GetText()); }
    // Adds up the steps since the last Initialise: steps of 0.5 and 0.25 leave 0.75. Updates are
    // not logged, which keeps the log down to starts and finishes.
    void Update(float step) override { m_fTime += step; }
    float GetLastPointTime() const override { return m_fLastPointTime; }
    uint32_t GetAnimationFlagsForLastFrame() const override { return m_uFrameFlags; }

    float m_fTime = 0.0f;
    float m_fLastPointTime;
    uint32_t m_uFrameFlags = 0;
};

// A time event that logs its name whenever it performs.
class TestEvent : public Tavik_Cutscene_Event {
public:
    TestEvent(Tavik_Cutscene* cutscene, const char* name, float time, int32_t type = 13)
        : Tavik_Cutscene_Event(type, cutscene), m_xLabel(name) {
        m_fTime = time;
    }
    // The base class goes first, so anything it causes to be logged stands before this event's
    // "fire" line.
    void Trigger(Tavik_Cutscene* cutscene) override {
        Tavik_Cutscene_Event::Trigger(cutscene);
        ++m_iPerformed;
        Log().push_back(std::string("fire ") + m_xLabel);
    }
    // The longer prefix keeps an event apart from an actor of the same name, which logs "finish".
    void Finish() override { Log().push_back(std::string("event finish ") + m_xLabel); }

    std::string m_xLabel;
    int32_t m_iPerformed = 0;
};

// Counts the end tasks (the end message block goes out from there).
class TestCutscene : public Tavik_Cutscene {
public:
    explicit TestCutscene(const char* name) : Tavik_Cutscene(Tavik_String(name)) {}
    void PerformEndOfCutsceneTasks() override {
        ++m_iEndTasks;
        Tavik_Cutscene::PerformEndOfCutsceneTasks();
    }
    int32_t m_iEndTasks = 0;
};

// Puts the static state that cutscenes share into a known condition before each test, and offers
// helpers that build a cutscene from the recording parts above.
class CutsceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes before the log is cleared, so that lines logged while leftovers are
        // dropped cannot show up in the new test.
        Tavik_Cutscene_System::Reset();
        Log().clear();
        Tavik_Render::s_bCutsceneHasCameraControl = false;
        Tavik_ClientCutscene_Actor_Camera::Disable = false;
        Tavik_Cutscene_System::s_fWidescreenRatio = 2.35f;
        // Kept so that TearDown can put it back, whatever a test or a running cutscene does to the
        // ratio.
        m_fSavedAspect = Tavik_Camera::s_fPhysicalScreenXOverYAspectRatio;
        Tavik_Timers::s_fGameTime = 0.5f;
    }
    void TearDown() override {
        Tavik_Cutscene_System::Reset();
        Tavik_Render::s_bCutsceneHasCameraControl = false;
        Tavik_ClientCutscene_Actor_Camera::Disable = false;
        Tavik_Camera::s_fPhysicalScreenXOverYAspectRatio = m_fSavedAspect;
    }

    // A registered cutscene with room for the given numbers of parts.
    TestCutscene* Make(const char* name, float duration, int32_t actors = 2, int32_t events = 8) {
        auto* const cutscene = new TestCutscene(name);
        // The slots must exist before AddActor or AddEvent is used. The checks here are EXPECT
        // because ASSERT needs a function returning void, and this one returns the cutscene.
        EXPECT_TRUE(cutscene->AllocateSlots(actors, events));
        cutscene->SetDuration(duration);
        EXPECT_TRUE(Tavik_Cutscene_System::s_xHandler.AddCutscene(cutscene));
        return cutscene;
    }
    static TestActor* AddActor(Tavik_Cutscene* cutscene, const char* name, int32_t kind = Tavik_Cutscene_Actor::kKindShape,
                               float last = 0.0f) {
        auto* const actor = new TestActor(cutscene, name, kind, last);
        EXPECT_TRUE(cutscene->AddActor(actor));
        return actor;
    }
    static TestEvent* AddEvent(Tavik_Cutscene* cutscene, const char* name, float time) {
        auto* const event = new TestEvent(cutscene, name, time);
        EXPECT_TRUE(cutscene->AddEvent(event));
        return event;
    }
    static bool IsCurrent(const Tavik_Cutscene* cutscene) {
        // The lambda captures nothing, so the wanted pointer and the answer travel through the
        // user pointer.
        struct Search {
            const Tavik_Cutscene* wanted;
            bool found;
        } search{cutscene, false};
        Tavik_Cutscene_System::TraverseCurrentCutscenes(
            [](uint32_t, Tavik_Cutscene** entry, void* user) {
                auto* const s = static_cast<Search*>(user);
                // The "or" keeps an earlier match when a later entry is a different cutscene.
                s->found = s->found || *entry == s->wanted;
                return true;
            },
            &search);
        return search.found;
    }

    float m_fSavedAspect = 0.0f;
};

// Cutscene files read through the engine's own chunk readers: the game's allocation hook is set aside,
// so a scene of kind 0 is the engine's cutscene.
class CutsceneReadingTest : public CutsceneTest {
protected:
    void SetUp() override {
        CutsceneTest::SetUp();
        Tavik_Chunk_Cutscene::RegisterReaders();
        // The whole set is copied before one hook is cleared, so TearDown can restore it in a
        // single assignment; the other hooks stay as they were.
        m_xSavedHooks = Tavik_Cutscene::s_xProjectHooks;
        Tavik_Cutscene::s_xProjectHooks.pfnProject_AllocateCutscene = nullptr;
    }
    void TearDown() override {
        Tavik_Cutscene::s_xProjectHooks = m_xSavedHooks;
        CutsceneTest::TearDown();
    }

    Tavik_Cutscene::ProjectHooks m_xSavedHooks{};
};

}  // namespace cutscene_test
