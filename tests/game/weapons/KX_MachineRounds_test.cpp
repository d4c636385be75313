// The hell cannon's bolt and the NPC mortar's round: their lifetimes, the bolt's fall limit, the
// round's solved lob and their blasts.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Tavik_Maths.h"
#include "game/weapons/KX_ServerEntity_HellCannonBolt.h"
#include "game/weapons/KX_ServerEntity_NPCMortar.h"
#include "tests/game/weapons/MachineProjectileWorld.h"

namespace {
namespace KX_MachineRounds_test_scope {

using machine_world::kNobody;

// Some tests here overwrite the global gravity, so the fixture saves it once the world is up and
// puts it back before the world goes down. Without that, a row's gravity of 100 would leak into
// whichever test runs next.
class Rounds : public machine_world::World {
protected:
    void SetUp() override {
        World::SetUp();
        m_fSavedGravity = Tavik_Dynamics_System::s_fGravity;
    }
    void TearDown() override {
        Tavik_Dynamics_System::s_fGravity = m_fSavedGravity;
        World::TearDown();
    }
    float m_fSavedGravity = 0.0f;
};

TEST_F(Rounds, AHellCannonBoltExplodesInFireByFiveSecondsAtTheLatest) {
    auto* const bolt = Launch<KX_ServerEntity_HellCannonBolt>(0x803A, {0.0f, -10.0f, 0.0f}, {0.0f, 0.0f, 300.0f},
                                                              kNobody, {});
    ASSERT_NE(bolt, nullptr);
    EXPECT_TRUE(bolt->GetDynamicObject()->HasFlags(Tavik_Dynamic_Object::FLAG_GRAVITY));
    // 4.9 seconds of flight leave the bolt just short of its limit, and the 0.2 flown below bring
    // it to 5.1, so the explosion has to fall between the two checks.
    Fly(*bolt, 4.9f, 0.1f);
    EXPECT_FALSE(bolt->IsDestroyed());
    Fly(*bolt, 0.2f, 0.1f);
    EXPECT_TRUE(bolt->IsDestroyed());
    const std::vector<KX_Msg_ClientExplosion> blasts = machine_world::SentPayloads<KX_Msg_ClientExplosion>();
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_FLOAT_EQ(blasts[0].m_fRadius, 10.0f);
    EXPECT_FLOAT_EQ(blasts[0].m_fTotalDamage, 76.0f);
    EXPECT_EQ(blasts[0].m_ucBurning, 1);
}

TEST_F(Rounds, AHellCannonBoltExplodesOnlyOnceFallenMoreThanFiftyBelowHeightZero) {
    struct Row {
        const char* name;
        float height;
        bool explodes;
    };
    // Height grows downwards: 50.01 is just past the limit below zero and -200 is far up in the
    // air. The bolt starts at -100, so a limit counted from the launch would already blow up the
    // 49.99 row, which is 149.99 below its start.
    const Row rows[] = {{"JustPast", 50.01f, true}, {"JustShort", 49.99f, false}, {"High", -200.0f, false}};
    for (const Row& row : rows) {
        // Launched from high above: the limit does not follow the launch height.
        auto* const bolt = Launch<KX_ServerEntity_HellCannonBolt>(0x803A, {0.0f, -100.0f, 0.0f}, {}, kNobody, {});
        ASSERT_NE(bolt, nullptr);
        bolt->SetPosition({0.0f, row.height, 0.0f});
        bolt->Update();
        EXPECT_EQ(bolt->IsDestroyed(), row.explodes) << row.name;
    }
}

TEST_F(Rounds, ContactAndTimerInOneFrameExplodeOnce) {
    auto* const bolt = Launch<KX_ServerEntity_HellCannonBolt>(0x803A, {}, {}, kNobody, {});
    auto* const round = Launch<KX_ServerEntity_NPCMortar>(0x8048, {}, {}, kNobody, {0.0f, 0.0f, 10.0f});
    ASSERT_NE(bolt, nullptr);
    ASSERT_NE(round, nullptr);
    // Both ways of ending are called with no Update between them, as when contact and timer meet
    // in one frame. Four calls must leave two blasts, the bolt's 76 first and then the round's 50.
    bolt->ProcessImpact();
    bolt->TimerReachedZero();
    round->ProcessImpact();
    round->TimerReachedZero();
    EXPECT_EQ(ExplosionTotals(), std::vector<float>({76.0f, 50.0f}));
    EXPECT_TRUE(round->GetDynamicObject()->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE)) << "the round freezes";
}

// On level ground a speed v reaches d when v^2 >= g d: the gravities below put the first reaching speed
// of the search where each row expects it.
TEST_F(Rounds, TheMortarRoundSearchesItsSpeedFromHalfTheDistance) {
    struct Row {
        const char* name;
        float gravity;
        float distance;
        float speed;
        bool fortyFive;
    };
    // With g d = 360, half the distance is enough: 20 squared is 400. With 720, 25.625 squared
    // gives about 657 and 27.5 squared gives 756, the fourth even step of 1.875 up from 20. With
    // 4000, even 50 squared is only 2500, so the round leaves at 50 and 45 degrees. At distance
    // 120 the starting 60 is already above 50 and is used as it is, also at 45 degrees.
    const Row rows[] = {
        {"HalfTheDistanceReaches", 9.0f, 40.0f, 20.0f, false},
        {"FourStepsUp", 18.0f, 40.0f, 27.5f, false},
        {"CeilingStillShort", 100.0f, 40.0f, 50.0f, true},
        {"AboveTheCeilingNoSearch", 40.0f, 120.0f, 60.0f, true},
    };
    for (const Row& row : rows) {
        Tavik_Dynamics_System::s_fGravity = row.gravity;
        const Tavik_Vector_3 velocity = KX_ServerEntity_NPCMortar::SolveLob({0.0f, 0.0f, 0.0f}, {row.distance, 0.0f, 0.0f});
        EXPECT_NEAR(velocity.Length(), row.speed, 1.0e-3f) << row.name;
        EXPECT_GT(velocity.x, 0.0f) << row.name;
        EXPECT_LT(velocity.y, 0.0f) << row.name << ": upwards";
        if (row.fortyFive) {
            // Equal upward and forward parts mean 45 degrees, the angle of longest reach on level
            // ground, which is used when no searched speed gets there.
            EXPECT_NEAR(-velocity.y, velocity.x, 1.0e-3f) << row.name;
        }
    }
}

TEST_F(Rounds, TheMortarRoundLeavesOnItsLobWhateverVelocityItWasGiven) {
    Tavik_Dynamics_System::s_fGravity = 9.0f;
    auto* const round = Launch<KX_ServerEntity_NPCMortar>(0x8048, {0.0f, 0.0f, 0.0f}, {}, kNobody, {0.0f, 0.0f, 40.0f});
    ASSERT_NE(round, nullptr);
    const Tavik_Vector_3 impulse = round->GetDynamicObject()->GetLinImpulse();
    // Gravity 9 and distance 40 repeat the first row of the search, hence 20, although the launch
    // velocity passed in was zero.
    EXPECT_NEAR(impulse.Length(), 20.0f, 1.0e-3f);
    EXPECT_GT(impulse.z, 0.0f);
    EXPECT_NEAR(impulse.x, 0.0f, 1.0e-5f);
    EXPECT_TRUE(round->GetDynamicObject()->HasFlags(Tavik_Dynamic_Object::FLAG_IGNORE_OBJECTS));

    // Straight above: a vertical lob.
    auto* const straightUp =
        Launch<KX_ServerEntity_NPCMortar>(0x8048, {0.0f, 0.0f, 0.0f}, {}, kNobody, {0.0f, -20.0f, 0.0f});
    ASSERT_NE(straightUp, nullptr);
    const Tavik_Vector_3 up = straightUp->GetDynamicObject()->GetLinImpulse();
    // A target straight above leaves no horizontal direction to normalise. A NaN from dividing by
    // that zero length would fail these near checks as well.
    EXPECT_NEAR(up.x, 0.0f, 1.0e-5f);
    EXPECT_NEAR(up.z, 0.0f, 1.0e-5f);
    EXPECT_LT(up.y, 0.0f);
}

}  // namespace KX_MachineRounds_test_scope
}  // namespace
