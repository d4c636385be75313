// Rumble effects, HUD and world rumbles, the per-player sums and the motor's on/off pulses.
#include "engine/input/Tavik_Rumble_System.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/pad.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/entity/Tavik_Entity_Renderable.h"
#include "engine/entity/Tavik_Entity_System.h"

namespace {
namespace Tavik_Rumble_System_test_scope {

// One step of an effect, with its fields in the argument order of CreateTavikRumble and
// AddRumbleStep. The end level stands before the start level, so {FLAT, 0, 1.0f, 0.0f, 1.0f, 0}
// starts at 0 and ends at 1.
struct StepValues {
    RUMBLE_BASE_EFFECT base;
    uint32_t adjust;
    float endLevel;
    float startLevel;
    // Plays per second before the template's own rate is applied: a step of rate 5 lasts 0.2 s,
    // and at template rate 2 it would last 0.1 s.
    float rate;
    // 1 plays the step once; 0 keeps it going with no end, which is what Constant relies on.
    int32_t repeats;
};

// Rumblers stand on the x axis at these distances from the origin.
float g_afRumblerX[4] = {};
// Cleared in SetUp, so a test that installs RumblerPosition has to switch on the slots it wants.
bool g_abHasRumbler[4] = {};
// Stands in for the project's position hook and knows the GUIDs 1000 to 1003 that SetUp hands out.
// The subtraction is unsigned, so a GUID below 1000 wraps to a huge slot number and the one upper
// bound rejects it too. On false the position is left untouched.
bool RumblerPosition(uint32_t uGUID, Tavik_Vector_3& xPosition) {
    const uint32_t uSlot = uGUID - 1000;
    if (uSlot >= 4 || !g_abHasRumbler[uSlot]) {
        return false;
    }
    xPosition.Set(g_afRumblerX[uSlot], 0.0f, 0.0f);
    return true;
}

// Gives each test a freshly initialised rumble system with four players. The system, the timers
// and the hooks are static, so whatever a test changes would leak into the next one if SetUp and
// TearDown did not put it back.
class Tavik_Rumble_SystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        console::pad::ResetStandIn();
        for (int32_t iChannel = 1; iChannel < 4; ++iChannel) {
            console::pad::SetConnected(iChannel, true);
        }
        Tavik_Timers::s_bSystemPause = false;
        Tavik_Timers::s_fGameTimeScale = 1.0f;
        Tavik_Timers::s_fFrameTime = 1.0f / 60.0f;
        Tavik_Rumble_System::s_pfnProjectGetRumblerPosition = nullptr;
        Tavik_Rumble_System::s_pfnProjectIsRumbleActive = nullptr;
        Tavik_Rumble_System::Initialise();
        // Players are added after Initialise because that resets the users to NO_RUMBLER.
        // AddPlayer also sets each multiplier to 1, without which the expected magnitudes would
        // not hold.
        for (uint32_t uSlot = 0; uSlot < 4; ++uSlot) {
            Tavik_Rumble_System::AddPlayer(uSlot, 1000 + uSlot);
            g_abHasRumbler[uSlot] = false;
        }
    }
    void TearDown() override {
        Tavik_Rumble_System::Shutdown();
        Tavik_Rumble_System::s_pfnProjectGetRumblerPosition = nullptr;
        Tavik_Rumble_System::s_pfnProjectIsRumbleActive = nullptr;
        // Tests change the pause flag, the time scale and the frame time, and other tests in the
        // same program read the same statics.
        Tavik_Timers::s_bSystemPause = false;
        Tavik_Timers::s_fGameTimeScale = 1.0f;
        Tavik_Timers::s_fFrameTime = 1.0f / 60.0f;
    }

    // Builds an effect from its steps: the first row creates the rumble and yields the handle, and
    // the later rows are appended to that handle in playing order. The returned effect lives in
    // the system's own list, so callers do not delete it.
    static Tavik_Platform_Rumble* MakeEffect(std::initializer_list<StepValues> steps) {
        int32_t iHandle = -1;
        for (const StepValues& s : steps) {
            // A negative handle means that no rumble has been created yet, so this branch is taken
            // for the first row only.
            if (iHandle < 0) {
                iHandle = Tavik_Rumble::CreateTavikRumble(s.base, s.adjust, s.endLevel, s.startLevel, s.rate, s.repeats);
            } else {
                Tavik_Rumble::AddRumbleStep(iHandle, s.base, s.adjust, s.endLevel, s.startLevel, s.rate, s.repeats);
            }
        }
        int32_t iPlatform = -1;
        Tavik_Platform_Rumble* const pxEffect = Tavik_Rumble_System::s_pxDynamicPlatformRumbleList->Allocate(&iPlatform);
        pxEffect->m_pxRumble = Tavik_Rumble::GetRumblePointer(iHandle);
        return pxEffect;
    }
    // Wraps an effect for AddHUDRumble. The number of plays is 1 for once, 2 for twice, 0 for a
    // rumble that stays silent and -1 for one that repeats until it is stopped.
    static Tavik_HUDRumble_Template HUD(Tavik_Platform_Rumble* pxEffect, float fMaximum, float fRate, int32_t iPlays) {
        Tavik_HUDRumble_Template xTemplate;
        xTemplate.Create(pxEffect, fMaximum, 0.0f, fRate, iPlays);
        return xTemplate;
    }
    // A constant strength for as long as it is not stopped.
    static Tavik_Platform_Rumble* Constant() { return MakeEffect({{RUMBLE_BASE_EFFECT_FLAT, 0, 1.0f, 0.0f, 1.0f, 0}}); }
    // Advances the system by one frame, then returns one slot's magnitude. Slots count from 0
    // while AddHUDRumble counts players from 1, so player 2 is read with Frame(1). To look at a
    // second slot in the same frame, read s_fCurrentMotorMagnitudes directly, as another call
    // would move time on.
    static float Frame(uint32_t uPlayer = 0) {
        Tavik_Rumble_System::Update();
        return Tavik_Rumble_System::s_fCurrentMotorMagnitudes[uPlayer];
    }
    static uint32_t HUDCount() { return Tavik_Rumble_System::s_pxHUDRumbleList->GetCount(); }
};

// Tests a step by itself, so no initialised system is needed. The input is clamped to 0..1,
// reversed if asked, shaped, inverted if asked and then spread between the start and end levels.
// For "reversed and inverted", 0.25 becomes 0.75, its square is 0.5625 and the result is 0.4375.
TEST(Tavik_Rumble_Step, ShapesAndAdjustments) {
    struct Case {
        const char* name;
        // Held as an integer so that the table can also carry 9, which has to behave like the flat
        // shape.
        int32_t base;
        uint32_t adjust;
        float v;
        float expected;
    };
    const Case cases[] = {
        {"flat", 0, 0, 0.3f, 1.0f},
        {"linear", 1, 0, 0.25f, 0.25f},
        {"quadratic", 2, 0, 0.5f, 0.25f},
        {"sine", 3, 0, 0.5f, std::sin(3.14159265f / 4.0f)},
        {"bump at start", 4, 0, 0.0f, 0.5f},
        {"bump in the middle", 4, 0, 0.5f, 1.0f},
        {"bump at end", 4, 0, 1.0f, 0.5f},
        {"unknown shape is flat", 9, 0, 0.3f, 1.0f},
        {"reversed input", 1, RUMBLE_ADJUST_REVERSE_INPUT, 0.25f, 0.75f},
        {"inverted output", 2, RUMBLE_ADJUST_INVERT_OUTPUT, 0.5f, 0.75f},
        {"reversed and inverted", 2, 3, 0.25f, 1.0f - 0.5625f},
        {"input clamped above", 1, 0, 1.5f, 1.0f},
        {"input clamped below", 1, 0, -0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        Tavik_Rumble_Step xStep;
        xStep.m_eBaseEffect = static_cast<RUMBLE_BASE_EFFECT>(c.base);
        xStep.m_uAdjust = c.adjust;
        xStep.m_fStartLevel = 0.0f;
        xStep.m_fEndLevel = 1.0f;
        EXPECT_NEAR(xStep.GetLevel(c.v), c.expected, 1e-6f) << c.name;
    }
    // Start and end levels other than 0 and 1: 0.2 + 0.5 × (0.6 - 0.2) = 0.4. The adjustment is
    // left at its default, which has to mean none for this result.
    Tavik_Rumble_Step xRamp;
    xRamp.m_eBaseEffect = RUMBLE_BASE_EFFECT_LINEAR;
    xRamp.m_fStartLevel = 0.2f;
    xRamp.m_fEndLevel = 0.6f;
    EXPECT_FLOAT_EQ(xRamp.GetLevel(0.5f), 0.4f);
}

// The hit effect falls from 1 to 0 in one second. The first frame shows it at full strength with
// no time spent, and each later frame takes off 1/60; with the time scale applied, the second
// frame would lose only 1/240.
TEST_F(Tavik_Rumble_SystemTest, HUDRumbleStartsWithoutTimeThenPlaysRealTime) {
    Tavik_Timers::s_fGameTimeScale = 0.25f;  // slow motion does not slow rumble
    const int32_t iHandle =
        Tavik_Rumble_System::AddHUDRumble(2, HUD(Tavik_Rumble_System::TAVIK_STANDARD_RUMBLE_HIT, 1.0f, 1.0f, 1), false);
    ASSERT_GE(iHandle, 0);
    EXPECT_FLOAT_EQ(Frame(1), 1.0f);
    EXPECT_FLOAT_EQ(Frame(1), 1.0f - 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(Frame(1), 1.0f - 2.0f / 60.0f);
    // Player 2's rumble must not spill into slot 0. The array is read directly so that no further
    // frame passes.
    EXPECT_EQ(Tavik_Rumble_System::s_fCurrentMotorMagnitudes[0], 0.0f);
    // Two frames' worth of time has been played so far; sixty more bring it to 62/60 s, past the
    // end of the effect, so the rumble has to leave the list.
    for (int i = 0; i < 60; ++i) {
        Frame(1);
    }
    EXPECT_EQ(HUDCount(), 0u);
    EXPECT_EQ(Frame(1), 0.0f);
}

// Player numbers run from 1 to 4 and anything else returns -1. Player 4 then arrives in slot 3,
// which pins down the shift by one between the two ways of counting.
TEST_F(Tavik_Rumble_SystemTest, AddHUDRumbleTakesPlayerNumbersOneToFour) {
    const Tavik_HUDRumble_Template xTemplate = HUD(Constant(), 1.0f, 1.0f, 1);
    for (int32_t iPlayer : {0, 5, -1}) {
        EXPECT_EQ(Tavik_Rumble_System::AddHUDRumble(iPlayer, xTemplate, false), -1) << iPlayer;
    }
    const int32_t iHandle = Tavik_Rumble_System::AddHUDRumble(4, xTemplate, false);
    ASSERT_GE(iHandle, 0);
    EXPECT_EQ(Frame(3), 1.0f);
}

// Forty rumbles are alive at once, so the list has to grow while earlier handles are in use.
// Handles count up from 0 in an empty list.
TEST_F(Tavik_Rumble_SystemTest, PoolGrowsInBlocksWithStableHandles) {
    const Tavik_HUDRumble_Template xTemplate = HUD(Constant(), 0.01f, 1.0f, -1);
    std::vector<int32_t> handles;
    for (int i = 0; i < 40; ++i) {
        handles.push_back(Tavik_Rumble_System::AddHUDRumble(1, xTemplate, false));
    }
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(handles[i], i);
    }
    EXPECT_EQ(HUDCount(), 40u);
    // Every one of the forty still has to play after the growth: 40 × 0.01 = 0.4. The tolerance
    // covers the rounding of forty float additions.
    EXPECT_NEAR(Frame(0), 0.4f, 1e-5f);
}

// A rumble remembers whether it was started during a game pause. One started in play is silent and
// stands still until the game resumes, while one started in the pause keeps playing.
TEST_F(Tavik_Rumble_SystemTest, PausedGameFreezesRumblesStartedInPlayOnly) {
    Tavik_Platform_Rumble* const pxHit = Tavik_Rumble_System::TAVIK_STANDARD_RUMBLE_HIT;
    Tavik_Rumble_System::AddHUDRumble(1, HUD(pxHit, 1.0f, 1.0f, 1), false);
    Frame();
    EXPECT_FLOAT_EQ(Frame(), 1.0f - 1.0f / 60.0f);

    // The pause menu opens; a menu click starts a rumble for player 2 while paused.
    Tavik_Timers::s_bSystemPause = true;
    Tavik_Rumble_System::AddHUDRumble(2, HUD(pxHit, 1.0f, 1.0f, 1), false);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(Frame(0), 0.0f);
    }
    // Ten frames ran, but the first one spends no time, so 9/60 s has passed. Player 1's rumble
    // was frozen for the same ten frames.
    EXPECT_FLOAT_EQ(Tavik_Rumble_System::s_fCurrentMotorMagnitudes[1], 1.0f - 9.0f / 60.0f);

    // A time scale of zero is a pause as well.
    Tavik_Timers::s_bSystemPause = false;
    Tavik_Timers::s_fGameTimeScale = 0.0f;
    EXPECT_EQ(Frame(0), 0.0f);
    Tavik_Timers::s_fGameTimeScale = 1.0f;
    // Only this frame and the one before the pause have used up time, hence 2/60; the eleven
    // frozen frames in between cost the rumble nothing.
    EXPECT_FLOAT_EQ(Frame(0), 1.0f - 2.0f / 60.0f);
}

// The system's own flag is stricter than a game pause: Update plays nothing while it is set. The
// two paused frames use no time, so the next frame continues at 2/60 instead of 4/60.
TEST_F(Tavik_Rumble_SystemTest, SystemPauseFlagFreezesEverythingAndKeepsTheMotorsOff) {
    Tavik_Rumble_System::AddHUDRumble(1, HUD(Tavik_Rumble_System::TAVIK_STANDARD_RUMBLE_HIT, 1.0f, 1.0f, 1), false);
    Frame();
    Frame();
    Tavik_Rumble_System::s_bPaused = true;
    EXPECT_EQ(Frame(), 0.0f);
    EXPECT_EQ(Frame(), 0.0f);
    Tavik_Rumble_System::s_bPaused = false;
    EXPECT_FLOAT_EQ(Frame(), 1.0f - 2.0f / 60.0f);
}

// Puts one player in each zone of a rumble with outer radius 25 and inner radius 1: inside the
// inner radius, halfway across the ring, near the edge and exactly on the edge.
TEST_F(Tavik_Rumble_SystemTest, WorldRumbleFallsOffAcrossTheRing) {
    Tavik_Rumble_System::s_pfnProjectGetRumblerPosition = &RumblerPosition;
    const float afDistance[4] = {0.5f, 13.0f, 24.0f, 25.0f};
    for (uint32_t uSlot = 0; uSlot < 4; ++uSlot) {
        g_afRumblerX[uSlot] = afDistance[uSlot];
        g_abHasRumbler[uSlot] = true;
    }
    Tavik_Platform_Rumble* const pxConstant = Constant();
    Tavik_WorldRumble_Template xFull;
    // The last two arguments are the outer and the inner radius, in that order. Between them the
    // strength drops by (distance - 1) / 24, so at 13 it is 1 - 12/24 = 0.5 and at 24 it is 1 -
    // 23/24 = 1/24.
    xFull.Create(pxConstant, 1.0f, 0.0f, 1.0f, 1, 25.0f, 1.0f);
    Tavik_Rumble_System::AddWorldRumble(Tavik_Vector_3(0.0f, 0.0f, 0.0f), xFull, false);
    Frame();
    const float afExpected[4] = {1.0f, 0.5f, 1.0f / 24.0f, 0.0f};
    for (uint32_t uSlot = 0; uSlot < 4; ++uSlot) {
        EXPECT_NEAR(Tavik_Rumble_System::s_fCurrentMotorMagnitudes[uSlot], afExpected[uSlot], 1e-6f) << uSlot;
    }

    // A weaker rumble loses a whole unit across the ring: nothing reaches the player at 13.
    Tavik_Rumble_System::StopAllRumbling();
    Tavik_WorldRumble_Template xWeak;
    // The drop is subtracted, not multiplied: at 13 the result is 0.4 - 0.5, which is below zero
    // and counts as 0. Scaling the strength by the distance would have left 0.2.
    xWeak.Create(pxConstant, 0.4f, 0.0f, 1.0f, 1, 25.0f, 1.0f);
    Tavik_Rumble_System::AddWorldRumble(Tavik_Vector_3(0.0f, 0.0f, 0.0f), xWeak, false);
    Frame();
    EXPECT_FLOAT_EQ(Tavik_Rumble_System::s_fCurrentMotorMagnitudes[0], 0.4f);
    EXPECT_EQ(Tavik_Rumble_System::s_fCurrentMotorMagnitudes[1], 0.0f);
}

// A client entity that stands where it is put.
class StandingRumbler : public Tavik_Entity_Renderable {
public:
    void Render() override {}
};

struct RumblerDistanceCase {
    const char* name;
    // Measured from the rumble's centre along the z axis.
    float distance;
    float expected;  // the player's magnitude for a full-strength world rumble (radii 25 and 1)
};

// Rows print as their names, so that test listings and failures say which case it is.
void PrintTo(const RumblerDistanceCase& row, std::ostream* out) { *out << row.name; }

// Runs with the position hook left at null, so the system has to find the player's entity by its
// GUID. That needs the entity lists as well as the rumble fixture.
class Tavik_Rumble_RumblerEntity : public Tavik_Rumble_SystemTest,
                                   public ::testing::WithParamInterface<RumblerDistanceCase> {
protected:
    void SetUp() override {
        Tavik_Rumble_SystemTest::SetUp();
        // Read before Initialise, so that TearDown shuts the lists down only if this test was the
        // one to start them.
        m_bStartedLists = Tavik_ClassifiedList_System::s_pxClassifiedNodePool == nullptr;
        Tavik_ClassifiedList_System::Initialise();
    }
    // Undoes SetUp in reverse: first the entity lists, then the rumble system.
    void TearDown() override {
        if (m_bStartedLists) {
            Tavik_ClassifiedList_System::Shutdown();
        }
        Tavik_Rumble_SystemTest::TearDown();
    }
    bool m_bStartedLists = false;
};

TEST_P(Tavik_Rumble_RumblerEntity, WorldRumbleFindsThePlayersEntityAndFallsOff) {
    const RumblerDistanceCase& c = GetParam();
    constexpr uint32_t kRumblerGUID = 4321;
    // The next entity built takes this GUID. It is set back to kGuidNone straight after the
    // construction, so that entities created later do not claim the same one.
    Tavik_Entity_System::NextClientGuid = kRumblerGUID;
    StandingRumbler* const pxRumbler = new StandingRumbler;
    Tavik_Entity_System::NextClientGuid = Tavik_Entity::kGuidNone;
    ASSERT_EQ(pxRumbler->GetGuid(), kRumblerGUID);
    const Tavik_Vector_3 xCentre(10.0f, -2.0f, 5.0f);
    // The centre lies away from the origin on all three axes, so a distance taken from the origin
    // would fail: with 0.5 the entity is 0.5 from the centre but about 11.6 from the origin.
    pxRumbler->TeleportTo(Tavik_Vector_3(xCentre.x, xCentre.y, xCentre.z + c.distance), Tavik_Matrix_3x3());

    // Slot 2 is the entity's player; the other slots have no rumbler.
    for (uint32_t uSlot = 0; uSlot < 4; ++uSlot) {
        // Adding a player to a slot already in use replaces the GUID that the base SetUp gave it.
        Tavik_Rumble_System::AddPlayer(uSlot, uSlot == 2 ? kRumblerGUID : Tavik_Rumble_System::NO_RUMBLER);
    }
    Tavik_WorldRumble_Template xFull;
    xFull.Create(Constant(), 1.0f, 0.0f, 1.0f, 1, 25.0f, 1.0f);
    Tavik_Rumble_System::AddWorldRumble(xCentre, xFull, false);
    Frame();
    EXPECT_NEAR(Tavik_Rumble_System::s_fCurrentMotorMagnitudes[2], c.expected, 1e-5f);
    EXPECT_EQ(Tavik_Rumble_System::s_fCurrentMotorMagnitudes[0], 0.0f);

    // Once the entity is gone its player feels nothing.
    delete pxRumbler;
    // The constant rumble is still playing at this point, so the drop to 0 comes from the GUID no
    // longer finding an entity.
    Frame();
    EXPECT_EQ(Tavik_Rumble_System::s_fCurrentMotorMagnitudes[2], 0.0f);
}

// The names double as parts of the test names, where gtest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Distances, Tavik_Rumble_RumblerEntity,
                         ::testing::Values(RumblerDistanceCase{"InsideTheInnerRadius", 0.5f, 1.0f},
                                           RumblerDistanceCase{"HalfwayAcrossTheRing", 13.0f, 0.5f},
                                           RumblerDistanceCase{"NearTheOuterEdge", 24.0f, 1.0f / 24.0f},
                                           RumblerDistanceCase{"AtTheOuterRadius", 25.0f, 0.0f}),
                         [](const ::testing::TestParamInfo<RumblerDistanceCase>& info) {
                             return std::string(info.param.name);
                         });

// The hook is null and no entity has the players' GUIDs, so nobody can feel the rumble. It still
// has to use up its time and free its place.
TEST_F(Tavik_Rumble_SystemTest, WorldRumbleWithoutRumblersPlaysSilentlyAndEnds) {
    Tavik_WorldRumble_Template xTemplate;
    xTemplate.Create(Tavik_Rumble_System::TAVIK_STANDARD_RUMBLE_SINGLESHOT, 1.0f, 0.0f, 1.0f, 1, 25.0f, 1.0f);
    Tavik_Rumble_System::AddWorldRumble(Tavik_Vector_3(0.0f, 0.0f, 0.0f), xTemplate, false);
    // The single shot has rate 2.5 and so lasts 0.4 s, or 24 frames; thirty frames are enough to
    // see it end.
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(Frame(0), 0.0f);
    }
    EXPECT_EQ(Tavik_Rumble_System::s_pxWorldRumbleList->GetCount(), 0u);

    // World rumbles have no plays-while-paused: one started in a pause waits for the game.
    Tavik_Rumble_System::s_pfnProjectGetRumblerPosition = &RumblerPosition;
    g_abHasRumbler[0] = true;
    g_afRumblerX[0] = 0.0f;
    Tavik_Timers::s_bSystemPause = true;
    Tavik_Rumble_System::AddWorldRumble(Tavik_Vector_3(0.0f, 0.0f, 0.0f), xTemplate, false);
    EXPECT_EQ(Frame(0), 0.0f);
    Tavik_Timers::s_bSystemPause = false;
    // Full strength in the first frame after the pause shows that the waiting rumble had not lost
    // any of its 0.4 s.
    EXPECT_EQ(Frame(0), 1.0f);
}

// Player 1 gets 0.7 + 0.7 = 1.4, which is cut to 1. Player 2 gets 0.7 alone, so a multiplier of
// 0.5 gives 0.35.
TEST_F(Tavik_Rumble_SystemTest, SumsAreClampedAndScaledPerPlayer) {
    const Tavik_HUDRumble_Template xTemplate = HUD(Constant(), 0.7f, 1.0f, -1);
    Tavik_Rumble_System::AddHUDRumble(1, xTemplate, false);
    Tavik_Rumble_System::AddHUDRumble(1, xTemplate, false);
    Tavik_Rumble_System::AddHUDRumble(2, xTemplate, false);
    EXPECT_EQ(Frame(0), 1.0f);
    // Multipliers are addressed by slot from 0 to 3, unlike AddHUDRumble's player numbers: this
    // call changes player 2.
    Tavik_Rumble_System::SetPlayerRumbleMultiplier(1, 0.5f);
    Tavik_Rumble_System::SetPlayerRumbleMultiplier(4, 0.0f);  // ignored
    EXPECT_FLOAT_EQ(Frame(1), 0.35f);
    Tavik_Rumble_System::SetPlayerRumbleMultiplier(0, 0.0f);
    EXPECT_EQ(Frame(0), 0.0f);
    // The project hook can silence a single slot whatever its multiplier. Having no capture, the
    // lambda can serve as a plain function pointer.
    Tavik_Rumble_System::s_pfnProjectIsRumbleActive = [](uint32_t uSlot) { return uSlot != 1; };
    EXPECT_EQ(Frame(1), 0.0f);
}

// A multiplier of 0 mutes only the output. The 24-frame single shot still runs and leaves the
// list; otherwise switching rumble back on could bring up old effects.
TEST_F(Tavik_Rumble_SystemTest, SwitchedOffPlayerFeelsNothingWhileRumblesStillEnd) {
    Tavik_Rumble_System::SetPlayerRumbleMultiplier(0, 0.0f);
    Tavik_Rumble_System::AddHUDRumble(1, HUD(Tavik_Rumble_System::TAVIK_STANDARD_RUMBLE_SINGLESHOT, 1.0f, 1.0f, 1),
                                      false);
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(Frame(0), 0.0f);
        EXPECT_FALSE(console::pad::IsMotorOn(0));
    }
    EXPECT_EQ(HUDCount(), 0u);
}

// Three rumbles that must stay silent for different reasons. The held one and the one with zero
// plays keep their places in the list, while the one without an effect is dropped even though it
// asks for endless plays.
TEST_F(Tavik_Rumble_SystemTest, HeldZeroPlayAndEffectlessRumbles) {
    Tavik_Rumble_System::AddHUDRumble(1, HUD(Constant(), 1.0f, 1.0f, 1), true);   // held
    Tavik_Rumble_System::AddHUDRumble(1, HUD(Constant(), 1.0f, 1.0f, 0), false);  // plays nothing
    Tavik_Rumble_System::AddHUDRumble(1, HUD(nullptr, 1.0f, 1.0f, -1), false);    // no effect
    EXPECT_EQ(Frame(), 0.0f);
    EXPECT_EQ(Frame(), 0.0f);
    EXPECT_EQ(HUDCount(), 2u);  // the one without an effect ended in its first frame
    // StopAllRumbling has to work while the system is paused: it empties the list, held rumbles
    // included, and clears the pause flag.
    Tavik_Rumble_System::s_bPaused = true;
    Tavik_Rumble_System::StopAllRumbling();
    EXPECT_EQ(HUDCount(), 0u);
    EXPECT_FALSE(Tavik_Rumble_System::s_bPaused);
}

TEST_F(Tavik_Rumble_SystemTest, StepsChainAndCarryTheirOvershoot) {
    Tavik_Timers::s_fFrameTime = 0.05f;
    // 0.2 s off, 1/3 s full, 1 s off.
    Tavik_Rumble_System::AddHUDRumble(1, HUD(Tavik_Rumble_System::TAVIK_STANDARD_RUMBLE_HEARTBEAT, 1.0f, 1.0f, 1), false);
    std::vector<float> levels;
    // The limit of 40 frames ends the loop if the rumble is never freed. The test for an empty
    // vector makes sure that at least one frame is recorded.
    for (int i = 0; i < 40 && (levels.empty() || HUDCount() != 0); ++i) {
        levels.push_back(Frame());
    }
    // Frames at 0.0, 0.05, ...: off until 0.2, full until 0.533, off until 1.533, then ended.
    for (size_t i = 0; i < levels.size(); ++i) {
        const float t = 0.05f * static_cast<float>(i);
        // The small margin at 0.2 allows for rounding in the repeated 0.05 steps. The upper limit
        // needs none, as 0.5333 lies well between the frames at 0.50 and 0.55.
        const float expected = (t >= 0.2f - 1e-4f && t < 0.5333f) ? 1.0f : 0.0f;
        EXPECT_EQ(levels[i], expected) << "t=" << t;
    }
    // Frame i stands for i × 0.05 s, so 1.55 s is i = 31, the 32nd entry.
    EXPECT_EQ(levels.size(), 32u);  // freed in the frame at 1.55 s
}

TEST_F(Tavik_Rumble_SystemTest, RepeatedPlayStartsWithTheTimeReallyLeft) {
    Tavik_Timers::s_fFrameTime = 0.3f;
    // A half-second rise at rate 2, played twice: the frame that ends the first play at 0.5 s has
    // 0.1 s left, so the second play is 0.1 s in (level 0.2) at 0.6 s.
    Tavik_Platform_Rumble* const pxRise = MakeEffect({{RUMBLE_BASE_EFFECT_LINEAR, 0, 1.0f, 0.0f, 1.0f, 1}});
    Tavik_Rumble_System::AddHUDRumble(1, HUD(pxRise, 1.0f, 2.0f, 2), false);
    EXPECT_FLOAT_EQ(Frame(), 0.0f);
    EXPECT_FLOAT_EQ(Frame(), 0.6f);
    // Time left over has to be carried in seconds. At rate 2 the first play overshoots by 0.2 of
    // its length, which is 0.1 s; passing on the 0.2 as if it were seconds would give 0.4 here.
    EXPECT_NEAR(Frame(), 0.2f, 1e-5f);
    EXPECT_NEAR(Frame(), 0.8f, 1e-5f);
    EXPECT_EQ(HUDCount(), 1u);
    // This frame is at 1.2 s, past the end of the second play at 1.0 s.
    Frame();
    EXPECT_EQ(HUDCount(), 0u);
}

// The step's rate of 10 times the template's 8 gives 80 plays a second, so one frame covers about
// 1.33 of them. Restarting must leave no silent frame, and Update must come back although the
// plays have no end.
TEST_F(Tavik_Rumble_SystemTest, EndlessEffectShorterThanAFrameStillFinishesTheFrame) {
    // 1/80 s per play, played for ever, at 60 frames a second: each frame restarts it several times.
    Tavik_Platform_Rumble* const pxBlip = MakeEffect({{RUMBLE_BASE_EFFECT_FLAT, 0, 1.0f, 0.0f, 10.0f, 1}});
    Tavik_Rumble_System::AddHUDRumble(1, HUD(pxBlip, 1.0f, 8.0f, -1), false);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Frame(), 1.0f);
    }
    EXPECT_EQ(HUDCount(), 1u);
}

struct PulseCase {
    const char* name;
    float magnitude;
    // The expected motor state after each frame. Its length also decides how many frames the test
    // runs.
    std::vector<bool> motor;
};

void PrintTo(const PulseCase& row, std::ostream* out) { *out << row.name; }

class Tavik_Rumble_Pulses : public Tavik_Rumble_SystemTest, public ::testing::WithParamInterface<PulseCase> {};

// Each frame adds the magnitude to a sum; the motor runs in the frame where the sum goes above 1,
// and the sum then starts again from 0. Exactly 1 is not enough, so even full strength only runs
// the motor every second frame.
TEST_P(Tavik_Rumble_Pulses, AccumulatorRunsTheMotorWhenItPassesOne) {
    const PulseCase& c = GetParam();
    Tavik_Rumble_System::AddHUDRumble(1, HUD(Constant(), c.magnitude, 1.0f, -1), false);
    std::vector<bool> motor;
    for (size_t i = 0; i < c.motor.size(); ++i) {
        Frame();
        motor.push_back(console::pad::IsMotorOn(0));
    }
    EXPECT_EQ(motor, c.motor);
}

// Half goes 0.5, 1.0, 1.5, so the third frame is on. Light goes 0.3, 0.6, 0.9, 1.2, so the fourth
// is. Carrying the excess over 1 into the next round would bring Half's second pulse forward to
// frame five.
INSTANTIATE_TEST_SUITE_P(Cases, Tavik_Rumble_Pulses,
                         ::testing::Values(PulseCase{"Full", 1.0f, {false, true, false, true, false, true}},
                                           PulseCase{"Half", 0.5f, {false, false, true, false, false, true}},
                                           PulseCase{"Light", 0.3f, {false, false, false, true, false, false, false, true}},
                                           PulseCase{"Nothing", 0.0f, {false, false, false, false}}),
                         [](const ::testing::TestParamInfo<PulseCase>& info) { return std::string(info.param.name); });

TEST_F(Tavik_Rumble_SystemTest, PauseStopsTheMotorOnceAndResumesFromTheAccumulators) {
    Tavik_Rumble_System::AddHUDRumble(1, HUD(Constant(), 0.3f, 1.0f, -1), false);
    Frame();
    Frame();
    Frame();  // accumulator 0.9
    Tavik_Rumble_System::s_bPaused = true;
    Frame();
    Frame();
    EXPECT_FALSE(console::pad::IsMotorOn(0));
    Tavik_Rumble_System::s_bPaused = false;
    Frame();  // 1.2: on
    // The sum of 0.9 survived the two paused frames. Had the pause cleared it, this frame would
    // reach only 0.3 and the motor would stay off.
    EXPECT_TRUE(console::pad::IsMotorOn(0));

    // Paused while the motor is on: it goes off at once and stays off.
    const size_t uChanges = console::pad::GetMotorHistory().size();
    Tavik_Rumble_System::s_bPaused = true;
    Frame();
    EXPECT_FALSE(console::pad::IsMotorOn(0));
    Frame();
    // Two paused frames add a single entry to the motor history, so the stop is sent once and not
    // repeated in every frame of the pause.
    EXPECT_EQ(console::pad::GetMotorHistory().size(), uChanges + 1);
}

// The motor has to go off inside StopAllRumbling itself, as no Update follows. Two frames come
// first because a full-strength rumble pulses in its second frame.
TEST_F(Tavik_Rumble_SystemTest, StopAllRumblingSwitchesTheMotorsOff) {
    Tavik_Rumble_System::AddHUDRumble(1, HUD(Constant(), 1.0f, 1.0f, -1), false);
    Frame();
    Frame();
    // An ASSERT, since the check for a stopped motor would prove nothing if it had never run.
    ASSERT_TRUE(console::pad::IsMotorOn(0));
    Tavik_Rumble_System::StopAllRumbling();
    EXPECT_FALSE(console::pad::IsMotorOn(0));
    EXPECT_EQ(HUDCount(), 0u);
}

TEST_F(Tavik_Rumble_SystemTest, StandardEffectsAndInitialState) {
    EXPECT_TRUE(Tavik_Rumble_System::s_bInitialised);
    for (const Tavik_RumbleUser& xUser : Tavik_Rumble_System::s_axCurrentUsers) {
        EXPECT_EQ(xUser.m_fMultiplier, 1.0f);  // set by AddPlayer in the fixture
    }
    // The fixture has already added players, so the untouched state can be seen only after another
    // Shutdown and Initialise. This also creates the standard effects again, which the table below
    // needs.
    Tavik_Rumble_System::Shutdown();
    EXPECT_FALSE(Tavik_Rumble_System::s_bInitialised);
    EXPECT_EQ(Tavik_Rumble_System::TAVIK_STANDARD_RUMBLE_HIT, nullptr);
    Tavik_Rumble_System::Initialise();
    for (const Tavik_RumbleUser& xUser : Tavik_Rumble_System::s_axCurrentUsers) {
        EXPECT_EQ(xUser.m_uRumblerGUID, Tavik_Rumble_System::NO_RUMBLER);
        EXPECT_EQ(xUser.m_iControllerIndex, 0);
    }
    struct Case {
        Tavik_Platform_Rumble* effect;
        std::vector<float> rates;
    };
    // A step lasts 1/rate seconds, so the explosion's 2.5, 1 and 0.5 make 0.4 + 1 + 2 = 3.4 s. The
    // heartbeat's 5, 3 and 1 are the times that the chaining test above depends on.
    for (const Case& c : {Case{Tavik_Rumble_System::TAVIK_STANDARD_RUMBLE_HEARTBEAT, {5.0f, 3.0f, 1.0f}},
                          Case{Tavik_Rumble_System::TAVIK_STANDARD_RUMBLE_HIT, {1.0f}},
                          Case{Tavik_Rumble_System::TAVIK_STANDARD_RUMBLE_EXPLOSION, {2.5f, 1.0f, 0.5f}},
                          Case{Tavik_Rumble_System::TAVIK_STANDARD_RUMBLE_SINGLESHOT, {2.5f}}}) {
        ASSERT_NE(c.effect, nullptr);
        ASSERT_NE(c.effect->m_pxRumble, nullptr);
        EXPECT_EQ(c.effect->m_pxRumble->m_fRate, 1.0f);
        std::vector<float> rates;
        // Follows the chain from the first step, so the comparison covers the order and number of
        // the steps as well as their rates.
        for (const Tavik_Rumble_Step* pxStep = c.effect->m_pxRumble->m_pxFirstStep; pxStep != nullptr;
             pxStep = pxStep->m_pxNext) {
            rates.push_back(pxStep->m_fRate);
            EXPECT_EQ(pxStep->m_iRepeats, 1);
        }
        EXPECT_EQ(rates, c.rates);
    }
}

TEST_F(Tavik_Rumble_SystemTest, UnknownEffectHandlesAreRefused) {
    EXPECT_EQ(Tavik_Rumble::GetRumblePointer(-1), nullptr);
    EXPECT_EQ(Tavik_Rumble::GetRumblePointer(12345), nullptr);
    // There is no result to compare; the test passes if the call returns.
    Tavik_Rumble::AddRumbleStep(12345, RUMBLE_BASE_EFFECT_FLAT, 0, 1.0f, 0.0f, 1.0f, 1);  // nothing happens
}

}  // namespace Tavik_Rumble_System_test_scope
}  // namespace
