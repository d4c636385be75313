// The throw's aim arc over a level of real polygons: the flight limit of a horizontal throw, a wall that
// ends the arc where the simulated body touched it, the ribbon fading in over its first two units, the
// tolerance that spares a simulation, the shown time growing at two seconds a second, a throw whose limit
// is not above 0 still stepped once, and a throw along a velocity that is not a number showing nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "game/hud/KX_HUD_AimArc.h"
#include "tests/engine/physics/SweepTestSupport.h"

namespace {
namespace KX_HUD_AimArc_test_scope {

using sweep_test::MeshBuilder;

// Each test loads a level, gives the arc a start and a velocity, calls Update, and then reads the
// flight time, the shown time or the ribbon's points. Gravity acts towards positive y, so a
// negative y velocity throws upwards and a start at y = -1 lies above the origin.
class HUDAimArc : public sweep_test::SweepTest {
protected:
    // The timers are statics shared with other tests, so they are set again here. The growth test
    // raises s_fFrameTime to 0.1 and leaves it there, relying on this reset.
    void SetUp() override {
        SweepTest::SetUp();
        Tavik_Timers::s_fSmoothedFrameRate = 60.0f;
        Tavik_Timers::s_fFrameTime = 1.0f / 60.0f;
        Tavik_Timers::s_fGameTime = 1.0f / 60.0f;
    }
    // The arc can hold a simulated body, so it is destroyed while the base fixture is still set
    // up.
    void TearDown() override {
        m_pxArc.reset();
        SweepTest::TearDown();
    }
    // Makes the arc on the first call, as an active grenade arc, and hands back the same object
    // afterwards. The tests load their level before calling it. A later Reset is not undone here:
    // the test must activate the arc again itself.
    KX_HUD_AimArc& Arc() {
        if (m_pxArc == nullptr) {
            m_pxArc = std::make_unique<KX_HUD_AimArc>();
            m_pxArc->SetType(KX_HUD_AimArc::TYPE_GRENADE);
            m_pxArc->SetActive(true);
        }
        return *m_pxArc;
    }
    // The arc over a floor far below, with whatever else the builder holds.
    void Level(MeshBuilder builder = MeshBuilder()) { LoadLevel(builder.Floor(100.0f, 400.0f)); }
    float Gravity() const { return Tavik_Dynamics_System::s_fGravity; }

    std::unique_ptr<KX_HUD_AimArc> m_pxArc;
    // Filled by BuildPoints. Only the entries below the count it returns belong to the current
    // arc.
    KX_HUD_AimArc::Point m_axPoints[KX_HUD_AimArc::kMaxPoints];
};

TEST_F(HUDAimArc, AHorizontalThrowIsSimulatedForOneSecondAndShownAtOnce) {
    Level();
    // With no vertical speed the limit 1 - 2 v / g comes to exactly 1 second, whatever gravity is.
    Arc().SetLaunchParameters(Tavik_Vector_3(0.0f, -1.0f, 0.0f), Tavik_Vector_3(5.0f, 0.0f, 0.0f));
    Arc().Update();
    EXPECT_FALSE(Arc().IsDirty());
    EXPECT_FLOAT_EQ(Arc().GetFlightTime(), 1.0f);
    EXPECT_FLOAT_EQ(Arc().GetShownTime(), 1.0f) << "switched on: the whole arc at once";
    const uint32_t count = Arc().BuildPoints(m_axPoints);
    ASSERT_GE(count, 2u);
    EXPECT_NEAR(m_axPoints[count - 1].m_xPosition.x, 5.0f, 0.1f) << "the body's place after a second";
    // An exact comparison: the last point is the body's own final position, not one worked out
    // separately.
    EXPECT_EQ(m_axPoints[count - 1].m_xPosition.y, Arc().GetBody()->GetPosition().y);
    EXPECT_NEAR(m_axPoints[count - 1].m_xPosition.y, -1.0f + 0.5f * Gravity(), 0.6f) << "stepped, not the formula";
}

TEST_F(HUDAimArc, AWallTwoUnitsAheadEndsTheArcWhereTheBodyTouchedIt) {
    Level(MeshBuilder().WallFacingMinusX(2.0f, 50.0f, 50.0f));
    Arc().SetLaunchParameters(Tavik_Vector_3(0.0f, -5.0f, 0.0f), Tavik_Vector_3(10.0f, -2.0f, 0.0f));
    Arc().Update();
    // The grenade's box reaches 0.1 ahead of its centre, so it meets the wall after (2 - 0.1) / 10
    // = 0.19 seconds. Without the wall the upward throw would fly for more than a second.
    EXPECT_LT(Arc().GetFlightTime(), 0.25f);
    EXPECT_GT(Arc().GetFlightTime(), 0.15f);
    const uint32_t count = Arc().BuildPoints(m_axPoints);
    ASSERT_GE(count, 2u);
    const Tavik_Vector_3& end = m_axPoints[count - 1].m_xPosition;
    const Tavik_Vector_3 body = Arc().GetBody()->GetPosition();
    EXPECT_EQ(end.x, body.x);
    EXPECT_EQ(end.y, body.y);
    EXPECT_LE(end.x, 2.0f - 0.1f + 0.01f) << "the grenade's box stops at the wall";
    EXPECT_GT(end.x, 1.7f);
}

TEST_F(HUDAimArc, TheRibbonFadesInOverItsFirstTwoUnits) {
    Level();
    Arc().SetLaunchParameters(Tavik_Vector_3(0.0f, -1.0f, 0.0f), Tavik_Vector_3(6.0f, -3.0f, 0.0f));
    Arc().Update();
    const uint32_t count = Arc().BuildPoints(m_axPoints);
    ASSERT_GT(count, 10u);
    EXPECT_EQ(m_axPoints[0].m_ucAlpha, 0);
    float length = 0.0f;
    for (uint32_t index = 1; index < count; ++index) {
        length += (m_axPoints[index].m_xPosition - m_axPoints[index - 1].m_xPosition).Length();
        // The fade is half the length run so far, capped at 1, and alpha is its square. At 1.5
        // units that is 0.75 squared, 0.5625, and 255 times it truncates to 143.
        const float fade = std::min(0.5f * length, 1.0f);
        EXPECT_EQ(m_axPoints[index].m_ucAlpha, static_cast<uint8_t>(255.0f * fade * fade)) << index;
        if (length < 1.0f) {
            EXPECT_LE(m_axPoints[index].m_ucAlpha, 63) << "a = 0.5 at one unit: trunc(63.75)";
        }
        if (length >= 2.0f) {
            EXPECT_EQ(m_axPoints[index].m_ucAlpha, 255);
        }
        // The texture coordinate falls by one for each unit along the ribbon, so the texture does
        // not stretch with the spacing of the points.
        EXPECT_NEAR(m_axPoints[index].m_fV, m_axPoints[0].m_fV - length, 1.0e-3f);
    }
    EXPECT_GT(length, 2.0f);
    EXPECT_EQ(Arc().GetSideVector().y, 0.0f);
    EXPECT_NEAR(Arc().GetSideVector().Length(), KX_HUD_AimArc::kHalfWidth, 1.0e-5f);
}

TEST_F(HUDAimArc, AThrowAlongAVelocityThatIsNotANumberShowsNothing) {
    Level();
    Arc().SetLaunchParameters(Tavik_Vector_3(0.0f, -1.0f, 0.0f),
                              Tavik_Vector_3(std::numeric_limits<float>::quiet_NaN(), -3.0f, 0.0f));
    Arc().Update();
    // The count is deliberately left unchecked: an arc without points passes too, but a point that
    // is given must be fully transparent.
    const uint32_t count = Arc().BuildPoints(m_axPoints);
    for (uint32_t index = 0; index < count; ++index) {
        EXPECT_EQ(m_axPoints[index].m_ucAlpha, 0) << index;
    }
}

TEST_F(HUDAimArc, MovesWithinTheToleranceDoNotSimulateAgain) {
    Level();
    const Tavik_Vector_3 start(0.0f, -1.0f, 0.0f);
    const Tavik_Vector_3 velocity(5.0f, -4.0f, 1.0f);
    Arc().SetLaunchParameters(start, velocity);
    Arc().Update();
    ASSERT_FALSE(Arc().IsDirty());
    Arc().SetLaunchParameters(start + Tavik_Vector_3(0.009f, 0.0f, 0.0f), velocity + Tavik_Vector_3(0.0f, 0.009f, 0.0f));
    EXPECT_FALSE(Arc().IsDirty()) << "less than 0.01 units both";
    // This velocity is 0.02 from the simulated one and 0.011 from the one just offered, so it
    // passes the 0.01 tolerance whichever of the two the arc compares it with.
    Arc().SetLaunchParameters(start, velocity + Tavik_Vector_3(0.0f, 0.02f, 0.0f));
    EXPECT_TRUE(Arc().IsDirty());
}

TEST_F(HUDAimArc, ALongerArcGrowsAtTwoSecondsOfFlightASecondAndAShorterOneSnaps) {
    Level();
    const Tavik_Vector_3 start(0.0f, -1.0f, 0.0f);
    Arc().SetLaunchParameters(start, Tavik_Vector_3(3.0f, 0.0f, 0.0f));
    Arc().Update();
    ASSERT_FLOAT_EQ(Arc().GetShownTime(), 1.0f);
    // A second more of flight: half a second of gravity's speed thrown upwards.
    Arc().SetLaunchParameters(start, Tavik_Vector_3(3.0f, -0.5f * Gravity(), 0.0f));
    // At two seconds of flight a second, a frame of 0.1 adds 0.2. Four updates take the shown time
    // from 1.0 to 1.8, and the fifth reaches the full 2.0.
    Tavik_Timers::s_fFrameTime = 0.1f;
    for (int frame = 0; frame < 4; ++frame) {
        Arc().Update();
    }
    EXPECT_NEAR(Arc().GetFlightTime(), 2.0f, 0.02f);
    EXPECT_NEAR(Arc().GetShownTime(), 1.8f, 1.0e-4f);
    Arc().Update();
    EXPECT_NEAR(Arc().GetShownTime(), Arc().GetFlightTime(), 1.0e-4f) << "in half a second";

    // The limit drops back from 2 seconds to 1, and a single update must bring the shown time down
    // with it.
    Arc().SetLaunchParameters(start, Tavik_Vector_3(3.0f, 0.0f, 0.0f));
    Arc().Update();
    EXPECT_FLOAT_EQ(Arc().GetShownTime(), 1.0f) << "a shorter arc snaps";
}

TEST_F(HUDAimArc, AThrowWithNoTimeToFlyIsStillSteppedOnce) {
    Level();
    // Thrown down faster than half of gravity: the limit 1 - 2 v / g is below 0.
    Arc().SetLaunchParameters(Tavik_Vector_3(0.0f, -1.0f, 0.0f), Tavik_Vector_3(1.0f, Gravity(), 0.0f));
    Arc().Update();
    // A downward speed equal to gravity gives 1 - 2 = -1. The body is still moved once, and the
    // negative limit is reported as the flight time.
    EXPECT_EQ(Arc().GetSimulationMoves(), 1u);
    EXPECT_FLOAT_EQ(Arc().GetFlightTime(), -1.0f);
    // Only one point is left, and a ribbon needs two to have any length.
    EXPECT_EQ(Arc().BuildPoints(m_axPoints), 1u) << "nothing visible";
}

TEST_F(HUDAimArc, AThrowStraightUpHasNoWidthAndResetGivesTheBodyBack) {
    Level();
    Arc().SetLaunchParameters(Tavik_Vector_3(0.0f, -1.0f, 0.0f), Tavik_Vector_3(0.0f, -5.0f, 0.0f));
    // A vertical throw has no horizontal direction to set the ribbon's width across, so the side
    // vector must be zero rather than the result of normalising nothing.
    EXPECT_EQ(Arc().GetSideVector().LengthSquared(), 0.0f);
    ASSERT_NE(Arc().GetBody(), nullptr);
    // Reset both switches the arc off and lets go of its body, so the next activation has to make
    // a new one and mark the arc for simulation again.
    Arc().Reset();
    EXPECT_FALSE(Arc().IsActive());
    EXPECT_EQ(Arc().GetBody(), nullptr);
    Arc().SetActive(true);
    EXPECT_NE(Arc().GetBody(), nullptr) << "made again on the next activation";
    EXPECT_TRUE(Arc().IsDirty());
}

}  // namespace KX_HUD_AimArc_test_scope
}  // namespace
