// A cutscene file's time-scale event on its whole road: read by the chunk reader, fired by the playing
// scene, turned into game time by the frame timer and taken in by the ragdoll clock.
#include "engine/cutscene/Tavik_Cutscene_Event_Kinds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "console/os.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Physics_System.h"
#include "tests/engine/cutscene/CutsceneTestSupport.h"
#include "tests/engine/resource/ChunkReadingSupport.h"
#include "tools/lib/CutsceneWriter.h"
#include "tools/lib/WordBytes.h"

namespace {
namespace Tavik_Cutscene_Event_TimeScale_test_scope {

using tools::ChunkWriter;
using tools::CutsceneWriter;

uint64_t g_uFakeTick = 0;
uint64_t FakeTick() { return g_uFakeTick; }

class TimeScaleFromFile : public cutscene_test::CutsceneReadingTest {
protected:
    void SetUp() override {
        CutsceneReadingTest::SetUp();
        g_uFakeTick = 1000;
        console::os::SetTimeSource(&FakeTick);
        Tavik_Timers::s_bSystemPause = false;
        Tavik_Timers::Initialise();
        Tavik_Physics_System::Initialise();
    }
    void TearDown() override {
        Tavik_Physics_System::Shutdown();
        Tavik_Timers::s_fGameTimeScale = 1.0f;
        console::os::SetTimeSource(nullptr);
        CutsceneReadingTest::TearDown();
    }

    // A scene of one time-scale event at 0.5 s giving the scale, read as a level's file is read.
    static Tavik_Cutscene* ReadScene(const char* name, float scale) {
        CutsceneWriter::Cutscene description;
        description.name = name;
        description.duration = 4.0f;
        description.eventCount = 1;
        ChunkWriter writer;
        CutsceneWriter::WriteCutscene(writer, description);
        CutsceneWriter::WriteEvent(writer, {.type = Tavik_Cutscene_Event_TimeScale::kType,
                                            .time = 0.5f,
                                            .kindFields = tools::WordBytes({tools::FloatWord(scale)})});
        EXPECT_EQ(chunk_test::ReadChunks(writer), (std::vector<bool>{true, true}));
        return Tavik_Cutscene_System::s_xHandler.GetCutsceneByHash(Tavik_GetHashID(name));
    }
};

// Whatever scale the file gives, game time runs at one from 0 (stopped) to ten times real time, the
// ragdoll clock returns from the frame with at most four steps, and the scene's end restores the scale
// it found. A scale that is not a number runs the game at its normal speed.
TEST_F(TimeScaleFromFile, AScaleFromAFileIsHeldBeforeItBecomesGameTime) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const float kFastest = Tavik_Timers::MAXIMUM_GAME_TIME_SCALE;
    const struct {
        const char* name;
        float scale;
        float held;
    } cases[] = {
        {"quarter", 0.25f, 0.25f},
        {"frozen", 0.0f, 0.0f},
        {"huge", 4.0e7f, kFastest},
        {"infinite", kInfinity, kFastest},
        {"not_a_number", std::numeric_limits<float>::quiet_NaN(), 1.0f},
        {"backwards", -1.0f, 0.0f},
        {"minus_infinite", -kInfinity, 0.0f},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Tavik_Cutscene* const scene = ReadScene(row.name, row.scale);
        ASSERT_NE(scene, nullptr);
        Tavik_Timers::s_fGameTimeScale = 1.0f;
        scene->Initialise();
        scene->Update(0.5f);
        EXPECT_EQ(Tavik_Timers::s_fGameTimeScale, row.held);

        Tavik_Physics_System::Reset();
        g_uFakeTick += console::os::kTicksPerSecond;  // a long frame: 0.2 s counted
        Tavik_Timers::HandlePrimaryTimer();
        const float step = Tavik_Timers::GetGameTimeSlice();
        EXPECT_FLOAT_EQ(step, 0.2f * row.held);
        Tavik_Physics_System::Update();
        EXPECT_LE(Tavik_Physics_System::GetStepsLastUpdate(), Tavik_Physics_System::kMaxStepsPerFrame);
        EXPECT_GE(Tavik_Physics_System::g_fTimeLeft, 0.0f);
        EXPECT_LT(Tavik_Physics_System::g_fTimeLeft, Tavik_Physics_System::kStepLength);

        scene->Finish();
        EXPECT_EQ(Tavik_Timers::s_fGameTimeScale, 1.0f);
    }
}

}  // namespace Tavik_Cutscene_Event_TimeScale_test_scope
}  // namespace
